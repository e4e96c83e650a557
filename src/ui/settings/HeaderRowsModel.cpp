/*
 * Feeds a list of custom headers to views and picks the smallest update when a new list arrives.
 * show compares the new rows with the held ones by id and either resets the model or replaces the
 * rows that differ. The problem text is never stored: data works it out from the header at each
 * request.
 */
#include "HeaderRowsModel.h"

#include "ProviderFormRules.h"

namespace pelko {

int HeaderRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant HeaderRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_headers.size())
        return {};
    const CustomHeader &header = m_headers[index.row()];
    switch (role) {
    case IdRole: return header.id.toString(QUuid::WithoutBraces);
    case NameRole: return header.name;
    case ValueRole: return header.value;
    case ProblemRole: return ProviderFormRules::headerProblem(header);
    default: return {};
    }
}

QHash<int, QByteArray> HeaderRowsModel::roleNames() const
{
    return {{IdRole, "headerID"}, {NameRole, "name"}, {ValueRole, "value"}, {ProblemRole, "problem"}};
}

void HeaderRowsModel::show(const QList<CustomHeader> &headers)
{
    // The size test must come first, since this form of std::equal would read past m_headers when
    // the new list is longer. Ids are compared by position, so a mere reorder also resets.
    const bool sameRows = headers.size() == m_headers.size()
        && std::equal(headers.begin(), headers.end(), m_headers.begin(),
                      [](const CustomHeader &a, const CustomHeader &b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        m_headers = headers;
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < headers.size(); ++row) {
        if (headers[row] == m_headers[row])
            continue;
        m_headers[row] = headers[row];
        // No roles are named, so views reread them all, including the problem text derived from
        // the edited name or value.
        emit dataChanged(index(int(row)), index(int(row)));
    }
}

} // namespace pelko
