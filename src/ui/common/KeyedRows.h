#pragma once

#include <QAbstractListModel>
#include <QVariantList>

namespace pelko {

// Rows of maps as a list model keyed by each row's "id": an update removes, moves, inserts and
// changes rows one by one instead of resetting, so a row's delegate lives on while only its
// values change (a list can animate a row that leaves or moves; a button in a row is not
// rebuilt under the pointer). Each row is one map, under the role given (e.g. "job"), its id
// under that name with "ID" (e.g. "jobID"). Main thread.
class KeyedRows : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { RowRole = Qt::UserRole + 1, IdRole };

    explicit KeyedRows(QByteArray rowRoleName, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Brings the list to `rows` (maps with an "id"), in their order.
    void update(const QVariantList &rows);

private:
    static QString idOf(const QVariant &row);
    int indexOf(const QString &id, int from) const;

    QByteArray m_rowRoleName;
    QVariantList m_rows;
};

} // namespace pelko
