#include "TranscriptColumnModel.h"

namespace pelko {

TranscriptColumnModel::TranscriptColumnModel(QObject *parent) : QObject(parent)
{
    connect(&m_work, &FilmSubtitleWork::changed, this, &TranscriptColumnModel::refresh);
    refresh();
}

void TranscriptColumnModel::setStudio(StudioModel *studio)
{
    if (m_studio == studio)
        return;
    if (m_studio) {
        disconnect(m_studio, nullptr, this, nullptr);
        disconnect(&m_studio->item(), nullptr, this, nullptr);
    }
    m_studio = studio;
    if (m_studio) {
        for (auto signal : {&StudioModel::inPointChanged, &StudioModel::outPointChanged, &StudioModel::selectedLinesChanged})
            connect(m_studio, signal, this, &TranscriptColumnModel::rangeChanged);
        connect(&m_studio->item(), &MediaItem::subtitleTracksChanged, this, &TranscriptColumnModel::refresh);
        connect(&m_studio->item(), &MediaItem::titleChanged, this, &TranscriptColumnModel::refresh);
    }
    m_work.watch(m_work.pipeline(), m_studio ? m_studio->item().id() : QUuid());
    emit servicesChanged();
    emit rangeChanged();
}

void TranscriptColumnModel::setPlayer(PlayerModel *player)
{
    if (m_player == player)
        return;
    if (m_player)
        disconnect(m_player, nullptr, this, nullptr);
    m_player = player;
    if (m_player)
        connect(m_player, &PlayerModel::transcriptChanged, this, &TranscriptColumnModel::refresh);
    emit servicesChanged();
    refresh();
}

void TranscriptColumnModel::setPipeline(PipelineCoordinator *pipeline)
{
    if (m_work.pipeline() == pipeline)
        return;
    m_work.watch(pipeline, m_studio ? m_studio->item().id() : QUuid());
    emit servicesChanged();
}

void TranscriptColumnModel::setIsStage(bool isStage)
{
    if (m_isStage == isStage)
        return;
    m_isStage = isStage;
    emit servicesChanged();
    refresh();
}

void TranscriptColumnModel::refresh()
{
    TranscriptColumn::Inputs in;
    in.transcriptLines = m_player ? m_player->transcript().size() : 0;
    in.isStage = m_isStage;
    in.hasSubtitleTracks = m_studio && !m_studio->item().subtitleTracks().isEmpty();
    in.work = m_work.work();
    const std::optional<SubtitleWork> failed = TranscriptColumn::recognitionWork(in.work, false);
    m_failedJob = failed && failed->phase == SubtitleWork::Phase::Failed ? failed->job : nullptr;
    TranscriptColumn::State next = TranscriptColumn::state(in);
    const QString title = m_studio ? m_studio->item().title() : QString();
    if (next == m_state && title == m_filmTitle)
        return;
    m_state = std::move(next);
    m_filmTitle = title;
    emit changed();
}

bool TranscriptColumnModel::showsMakeClip() const
{
    return m_studio && m_studio->currentRange();
}

QString TranscriptColumnModel::makeClipTitle() const
{
    if (!m_studio)
        return {};
    const std::optional<StudioModel::LineRange> lines = m_studio->selectedLines();
    return TranscriptColumn::makeClipTitle(lines ? std::optional(lines->last - lines->first + 1) : std::nullopt);
}

QString TranscriptColumnModel::makeClipRange() const
{
    const auto range = m_studio ? m_studio->currentRange() : std::nullopt;
    return range ? TranscriptColumn::makeClipRange(range->first, range->second) : QString();
}

void TranscriptColumnModel::makeClip()
{
    if (m_studio)
        m_studio->makeClip();
}

void TranscriptColumnModel::retry()
{
    if (m_work.pipeline() && m_failedJob)
        m_work.pipeline()->retry(m_failedJob);
}

} // namespace pelko
