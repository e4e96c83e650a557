#include "TrackSwitcherModel.h"

namespace pelko {

TrackSwitcherModel::TrackSwitcherModel(QObject *parent) : QObject(parent)
{
    connect(&m_work, &FilmSubtitleWork::changed, this, &TrackSwitcherModel::refresh);
    m_state = TrackSwitcher::state({});
}

void TrackSwitcherModel::setStudio(StudioModel *studio)
{
    if (m_studio == studio)
        return;
    if (m_studio)
        disconnect(&m_studio->item(), nullptr, this, nullptr);
    m_studio = studio;
    if (m_studio)
        connect(&m_studio->item(), &MediaItem::subtitleTracksChanged, this, &TrackSwitcherModel::refresh);
    m_work.watch(m_work.pipeline(), m_studio ? m_studio->item().id() : QUuid());
    emit servicesChanged();
}

void TrackSwitcherModel::setPlayer(PlayerModel *player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player)
        connect(m_player, &PlayerModel::transcriptSelectionChanged, this, &TrackSwitcherModel::refresh);
    emit servicesChanged();
    refresh();
}

void TrackSwitcherModel::setPipeline(PipelineCoordinator *pipeline)
{
    if (m_work.pipeline() == pipeline)
        return;
    m_work.watch(pipeline, m_studio ? m_studio->item().id() : QUuid());
    emit servicesChanged();
}

void TrackSwitcherModel::refresh()
{
    TrackSwitcher::Inputs in;
    if (m_studio && m_player) {
        const SubtitleSelection &selection = m_player->transcriptSelection();
        if (selection.primary)
            in.primary = m_studio->item().track(*selection.primary);
        if (selection.secondary)
            in.secondary = m_studio->item().track(*selection.secondary);
    }
    in.work = m_work.work();
    TrackSwitcher::State next = TrackSwitcher::state(in);
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit changed();
}

} // namespace pelko
