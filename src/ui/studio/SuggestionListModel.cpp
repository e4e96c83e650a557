/*
 * Presents the clip suggestions of the studio's item as list rows and passes row actions on to the
 * studio. The suggestions are not copied: data() reads the item's current list, while m_rows holds
 * the count from the last reset. A changed list resets the whole model, whereas a changed
 * selection refreshes one role.
 */
#include "SuggestionListModel.h"

#include "StudioListTexts.h"

#include "player/ClipFrameLoader.h"
#include "studio/StudioModel.h"

namespace pelko {

void SuggestionListModel::setStudio(StudioModel *studio)
{
    if (m_studio == studio)
        return;
    if (m_studio) {
        disconnect(m_studio, nullptr, this, nullptr);
        // The signals come from two senders, the studio and its item, so both must be released.
        disconnect(&m_studio->item(), nullptr, this, nullptr);
    }
    m_studio = studio;
    if (m_studio) {
        connect(&m_studio->item(), &MediaItem::clipSuggestionsChanged, this, &SuggestionListModel::reset);
        connect(m_studio, &StudioModel::selectedSuggestionIDChanged, this, &SuggestionListModel::selectionChanged);
    }
    emit studioChanged();
    reset();
}

void SuggestionListModel::reset()
{
    beginResetModel();
    // The count changes only between the begin and end calls, so views never see it move outside a
    // reset.
    m_rows = m_studio ? int(m_studio->item().clipSuggestions().size()) : 0;
    endResetModel();
    emit countChanged();
}

void SuggestionListModel::selectionChanged()
{
    // Neither the old nor the new selected row is known here, so the role is refreshed on all
    // rows. An empty list has no last row to name.
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {SelectedRole});
}

QString SuggestionListModel::note() const
{
    return m_studio ? StudioListTexts::suggestionsNote(m_studio->item().clipSuggestions()) : QString();
}

int SuggestionListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : m_rows;
}

QVariant SuggestionListModel::data(const QModelIndex &index, int role) const
{
    // Checked against the live list rather than m_rows, as the list may already be shorter when a
    // view asks before the reset.
    if (!m_studio || !index.isValid() || index.row() >= m_studio->item().clipSuggestions().size())
        return {};
    const ClipSuggestion &s = m_studio->item().clipSuggestions().at(index.row());
    switch (role) {
    case NumberRole:
        return int(s.number);
    case TitleRole:
        return s.title;
    case ReasonRole:
        return s.reason;
    case TimesRole:
        return StudioListTexts::rangeLine(s.start, s.end);
    case StartRole:
        return s.start;
    case EndRole:
        return s.end;
    case SelectedRole:
        return m_studio->selectedSuggestionID() == s.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> SuggestionListModel::roleNames() const
{
    return {{NumberRole, "number"}, {TitleRole, "title"}, {ReasonRole, "reason"}, {TimesRole, "times"},
            {StartRole, "start"},   {EndRole, "end"},     {SelectedRole, "selected"}};
}

void SuggestionListModel::select(int row)
{
    // A row out of range, such as -1 for no row, is ignored; accept() and dismiss() do the same.
    if (m_studio && row >= 0 && row < m_studio->item().clipSuggestions().size())
        m_studio->selectSuggestion(m_studio->item().clipSuggestions().at(row), true);
}

void SuggestionListModel::accept(int row)
{
    if (m_studio && row >= 0 && row < m_studio->item().clipSuggestions().size())
        m_studio->acceptSuggestion(m_studio->item().clipSuggestions().at(row));
}

void SuggestionListModel::dismiss(int row)
{
    if (m_studio && row >= 0 && row < m_studio->item().clipSuggestions().size())
        m_studio->dismissSuggestion(m_studio->item().clipSuggestions().at(row));
}

void SuggestionListModel::acceptAll()
{
    if (m_studio)
        m_studio->acceptAllSuggestions();
}

// Leaves the distance rule to ClipFrameLoader, so the list holds no threshold of its own.
bool SuggestionListModel::coverWanted(double top, double bottom, double viewTop, double viewBottom)
{
    return ClipFrameLoader::nearSight(top, bottom, viewTop, viewBottom);
}

} // namespace pelko
