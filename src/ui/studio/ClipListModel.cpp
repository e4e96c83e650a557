/*
 * Presents a film's clips as list rows for QML and carries out the inspector's actions on them.
 * Changes go out through the studio and come back as signals: clipsChanged resets the rows, a new
 * selection refreshes only the selected role, and the other film signals announce the derived
 * texts again. Rename and deletion go by clip id rather than by row, since a reset can move rows.
 */
#include "ClipListModel.h"

#include "StudioListTexts.h"

#include <QCoreApplication>

#include <algorithm>

namespace pelko {
namespace {

const QString clipsTab = QStringLiteral("clips");
const QString styleTab = QStringLiteral("style");

} // namespace

ClipListModel::ClipListModel(QObject *parent) : QAbstractListModel(parent) {}

ClipListModel::~ClipListModel() = default;

void ClipListModel::setStudio(StudioModel *studio)
{
    if (m_studio == studio)
        return;
    // The studio and its film were both connected, so both must be disconnected, or the old film
    // would go on resetting this list.
    if (m_studio) {
        disconnect(m_studio, nullptr, this, nullptr);
        disconnect(&m_studio->item(), nullptr, this, nullptr);
    }
    m_studio = studio;
    // An open rename and the deletion that can be undone belong to the old studio, so neither
    // survives the switch.
    m_rename.cancel();
    m_deletion.reset();
    if (m_studio) {
        m_deletion = std::make_unique<ClipDeletion>(*m_studio);
        MediaItem &item = m_studio->item();
        connect(&item, &MediaItem::clipsChanged, this, &ClipListModel::reset);
        connect(&item, &MediaItem::clipSuggestionsChanged, this, &ClipListModel::listChanged);
        connect(&item, &MediaItem::videoFileNameChanged, this, &ClipListModel::listChanged);
        connect(&item, &MediaItem::linkedVideoPathChanged, this, &ClipListModel::listChanged);
        connect(m_studio, &StudioModel::selectedClipIDChanged, this, &ClipListModel::selectionChanged);
        connect(m_studio, &StudioModel::inspectorTabChanged, this, &ClipListModel::tabChanged);
    }
    emit studioChanged();
    emit tabChanged();
    emit renameChanged();
    emit deletionChanged();
    reset();
}

QString ClipListModel::tab() const
{
    return m_studio && m_studio->inspectorTab() == StudioModel::InspectorTab::Style ? styleTab : clipsTab;
}

void ClipListModel::setTab(const QString &tab)
{
    // An unknown name is ignored. tabChanged is not emitted here but follows from the studio's
    // inspectorTabChanged.
    if (m_studio && (tab == clipsTab || tab == styleTab))
        m_studio->setInspectorTab(tab == styleTab ? StudioModel::InspectorTab::Style : StudioModel::InspectorTab::Clips);
}

QStringList ClipListModel::tabOptions() const
{
    return {clipsTab, styleTab};
}

QStringList ClipListModel::tabTitles() const
{
    return {QCoreApplication::translate("Studio", "片段"), QCoreApplication::translate("Studio", "字幕样式")};
}

bool ClipListModel::hasSuggestions() const
{
    return m_studio && !m_studio->item().clipSuggestions().isEmpty();
}

QString ClipListModel::note() const
{
    return m_studio ? StudioListTexts::clipsNote(m_studio->item().clips()) : QString();
}

QString ClipListModel::emptyTitle() const
{
    return StudioListTexts::emptyTitle();
}

QString ClipListModel::emptyHint() const
{
    return StudioListTexts::emptyHint(m_studio && m_studio->item().isAudioOnly());
}

int ClipListModel::renamingRow() const
{
    if (!m_studio || !m_rename.isEditing())
        return -1;
    const QList<Clip> &clips = m_studio->item().clips();
    // Looked up by id on each call, so the field follows its clip when rows shift, and the answer
    // is -1 once the clip is gone.
    const auto found = std::find_if(clips.cbegin(), clips.cend(), [this](const Clip &c) { return c.id == m_renaming; });
    return found == clips.cend() ? -1 : int(found - clips.cbegin());
}

void ClipListModel::setDraft(const QString &text)
{
    // Equal text emits nothing, which ends the round trip when a field both shows and writes the
    // draft.
    if (!m_rename.isEditing() || text == m_rename.draft())
        return;
    m_rename.setDraft(text);
    emit renameChanged();
}

void ClipListModel::reset()
{
    beginResetModel();
    // The count is cached so that rowCount() changes only between begin and end, as Qt's model
    // contract asks, although the film's list has already changed by then.
    m_rows = m_studio ? int(m_studio->item().clips().size()) : 0;
    endResetModel();
    emit listChanged();
    emit renameChanged();
}

void ClipListModel::selectionChanged()
{
    if (m_rows > 0)
        emit dataChanged(index(0), index(m_rows - 1), {SelectedRole});
}

std::optional<Clip> ClipListModel::clipAt(int row) const
{
    // Checks the film's current list, not m_rows, so a row that has gone stale before the reset
    // gives nothing.
    if (!m_studio || row < 0 || row >= m_studio->item().clips().size())
        return std::nullopt;
    return m_studio->item().clips().at(row);
}

int ClipListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant ClipListModel::data(const QModelIndex &index, int role) const
{
    const std::optional<Clip> clip = index.isValid() ? clipAt(index.row()) : std::nullopt;
    if (!clip)
        return {};
    switch (role) {
    case TitleRole:
        return clip->title;
    case TimesRole:
        return StudioListTexts::rangeLine(clip->start, clip->end);
    case StartRole:
        return clip->start;
    case EndRole:
        return clip->end;
    case SelectedRole:
        return m_studio->selectedClipID() == clip->id;
    default:
        return {};
    }
}

QHash<int, QByteArray> ClipListModel::roleNames() const
{
    return {{TitleRole, "title"}, {TimesRole, "times"}, {StartRole, "start"}, {EndRole, "end"},
            {SelectedRole, "selected"}};
}

void ClipListModel::select(int row)
{
    const std::optional<Clip> clip = clipAt(row);
    if (!clip)
        return;
    m_studio->setSelectedClipID(clip->id);
    m_studio->setSelectedSuggestionID(std::nullopt);
    m_studio->player().seek(clip->start);
}

void ClipListModel::startRename(int row)
{
    const std::optional<Clip> clip = clipAt(row);
    if (!clip)
        return;
    // A draft still open on another row is overwritten here, not saved.
    m_rename.start(clip->title);
    m_renaming = clip->id;
    emit renameChanged();
}

bool ClipListModel::commitRename()
{
    // The rename ends before the studio is told, so a second commit, set off by the field losing
    // focus meanwhile, finds none running and returns false.
    const std::optional<QString> title = m_rename.commit();
    if (!title)
        return false;
    emit renameChanged();
    if (m_studio) {
        const QList<Clip> &clips = m_studio->item().clips();
        const auto found = std::find_if(clips.cbegin(), clips.cend(), [this](const Clip &c) { return c.id == m_renaming; });
        // The clip may have gone while its title was edited; the draft is then dropped, yet the
        // result is still true because a rename did end.
        if (found != clips.cend())
            m_studio->renameClip(*found, *title);
    }
    return true;
}

bool ClipListModel::cancelRename()
{
    if (!m_rename.cancel())
        return false;
    emit renameChanged();
    return true;
}

void ClipListModel::remove(int row)
{
    const std::optional<Clip> clip = clipAt(row);
    if (!clip || !m_deletion)
        return;
    // m_renaming keeps its id after a rename ends, so this can match an ended one, where cancel()
    // changes nothing.
    if (m_renaming == clip->id)
        m_rename.cancel();
    m_deletion->remove(clip->id);
    emit deletionChanged();
}

void ClipListModel::undoRemove()
{
    if (!m_deletion)
        return;
    m_deletion->undo();
    emit deletionChanged();
}

} // namespace pelko
