/*
 * Holds a list of maps and turns each new list into single row changes matched by id. update()
 * first removes the rows whose ids are gone, then walks the new list in order, inserting, moving
 * or replacing, with each step announced to the views.
 */
#include "KeyedRows.h"

#include <QSet>

namespace pelko {

KeyedRows::KeyedRows(QByteArray rowRoleName, QObject *parent)
    : QAbstractListModel(parent), m_rowRoleName(std::move(rowRoleName))
{
}

int KeyedRows::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant KeyedRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == RowRole)
        return m_rows[index.row()];
    if (role == IdRole)
        return idOf(m_rows[index.row()]);
    return {};
}

QHash<int, QByteArray> KeyedRows::roleNames() const
{
    return {{RowRole, m_rowRoleName}, {IdRole, m_rowRoleName + "ID"}};
}

QString KeyedRows::idOf(const QVariant &row)
{
    return row.toMap().value(QStringLiteral("id")).toString();
}

int KeyedRows::indexOf(const QString &id, int from) const
{
    for (int i = from; i < m_rows.size(); ++i) {
        if (idOf(m_rows[i]) == id)
            return i;
    }
    return -1;
}

void KeyedRows::update(const QVariantList &rows)
{
    QSet<QString> wanted;
    for (const QVariant &row : rows)
        wanted.insert(idOf(row));
    // Backwards, so a removal does not shift the rows still to be checked.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        if (!wanted.contains(idOf(m_rows[i]))) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Rows before i already match the new list, so the search starts at i and a move only goes
    // upwards. From a, b, c to c, a, d: b is removed, c moves from 1 to 0, a stays and d is
    // inserted at 2.
    for (int i = 0; i < rows.size(); ++i) {
        const QString id = idOf(rows[i]);
        const int at = indexOf(id, i);
        if (at < 0) {
            beginInsertRows({}, i, i);
            m_rows.insert(i, rows[i]);
            endInsertRows();
            continue;
        }
        if (at != i) {
            beginMoveRows({}, at, at, {}, i);
            m_rows.move(at, i);
            endMoveRows();
        }
        if (m_rows[i] != rows[i]) {
            m_rows[i] = rows[i];
            // The id is what matched the row, so only the map's role has changed.
            emit dataChanged(index(i), index(i), {RowRole});
        }
    }
}

} // namespace pelko
