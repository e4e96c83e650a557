/*
 * Gathers the change signals of a studio, its film, a player and the film's pipeline work into
 * three signals. Each setter ignores an unchanged object, drops the old object's connections,
 * makes the new ones and then announces the change. The pipeline itself is kept only inside
 * `m_work`.
 */
#include "StudioFilmBinding.h"

namespace pelko {

StudioFilmBinding::StudioFilmBinding(QObject *parent) : QObject(parent)
{
    connect(&m_work, &FilmSubtitleWork::changed, this, &StudioFilmBinding::inputsChanged);
}

void StudioFilmBinding::setStudio(StudioModel *studio)
{
    if (m_studio == studio)
        return;
    if (m_studio) {
        disconnect(m_studio, nullptr, this, nullptr);
        // The film is a sender of its own, so its connections have to be dropped separately from
        // the studio's.
        disconnect(&m_studio->item(), nullptr, this, nullptr);
    }
    m_studio = studio;
    if (m_studio) {
        for (auto signal : {&StudioModel::inPointChanged, &StudioModel::outPointChanged, &StudioModel::selectedLinesChanged})
            connect(m_studio, signal, this, &StudioFilmBinding::marksChanged);
        for (auto signal : {&MediaItem::subtitleTracksChanged, &MediaItem::titleChanged})
            connect(&m_studio->item(), signal, this, &StudioFilmBinding::inputsChanged);
    }
    // The work is looked up by pipeline and film id together; a new studio keeps the pipeline and
    // changes only the id, which is null without a studio.
    m_work.watch(m_work.pipeline(), m_studio ? m_studio->item().id() : QUuid());
    emit servicesChanged();
    emit marksChanged();
}

void StudioFilmBinding::setPlayer(PlayerModel *player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player) {
        for (auto signal : {&PlayerModel::transcriptChanged, &PlayerModel::transcriptSelectionChanged})
            connect(m_player, signal, this, &StudioFilmBinding::inputsChanged);
    }
    emit servicesChanged();
    emit inputsChanged();
}

void StudioFilmBinding::setPipeline(PipelineCoordinator *pipeline)
{
    if (m_work.pipeline() == pipeline)
        return;
    m_work.watch(pipeline, m_studio ? m_studio->item().id() : QUuid());
    emit servicesChanged();
}

} // namespace pelko
