/*
 * Lays a selection role over the transcript rows of an inner list model, which is the proxy's
 * source. Row data, the current line and the count come from that list, while the selection is
 * asked of the studio on each read and never stored here. A click goes to the studio, and its
 * selection signal comes back as a data change of the rows.
 */
#include "StudioLinesModel.h"

namespace pelko {

StudioLinesModel::StudioLinesModel(QObject *parent) : QIdentityProxyModel(parent)
{
    setSourceModel(&m_lines);
    connect(&m_lines, &TranscriptListModel::currentIndexChanged, this, &StudioLinesModel::currentIndexChanged);
    connect(&m_lines, &TranscriptListModel::countChanged, this, &StudioLinesModel::countChanged);
}

void StudioLinesModel::setStudio(StudioModel *studio)
{
    if (m_studio == studio)
        return;
    if (m_studio)
        disconnect(m_studio, nullptr, this, nullptr);
    m_studio = studio;
    if (m_studio)
        connect(m_studio, &StudioModel::selectedLinesChanged, this, &StudioLinesModel::selectionChanged);
    emit studioChanged();
    selectionChanged();
}

void StudioLinesModel::setPlayer(PlayerModel *player)
{
    if (m_player == player)
        return;
    m_player = player;
    m_lines.setPlayer(player);
    emit playerChanged();
}

void StudioLinesModel::selectionChanged()
{
    // All rows are reported, since a moved range clears some and marks others; an empty list has
    // no valid index to report.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {SelectedRole});
}

QVariant StudioLinesModel::data(const QModelIndex &index, int role) const
{
    if (role != SelectedRole)
        return QIdentityProxyModel::data(index, role);
    const std::optional<StudioModel::LineRange> lines = m_studio ? m_studio->selectedLines() : std::nullopt;
    // Both ends belong to the range: first 2 and last 4 mark rows 2, 3 and 4.
    return lines && index.row() >= lines->first && index.row() <= lines->last;
}

QHash<int, QByteArray> StudioLinesModel::roleNames() const
{
    QHash<int, QByteArray> names = m_lines.roleNames();
    names.insert(SelectedRole, "selected");
    return names;
}

void StudioLinesModel::select(int row, bool extend)
{
    if (m_studio && row >= 0 && row < rowCount())
        m_studio->selectLine(row, extend);
}

} // namespace pelko
