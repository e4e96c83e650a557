/*
 * Gathers the player's transcript, the film's tracks and the pipeline's work into inputs, lets
 * `TranscriptColumn::state` decide, and signals only when the result or the film's title differs.
 * The make-clip getters do not use that stored state; they ask the studio on each read.
 */
#include "TranscriptColumnModel.h"

namespace pelko {

TranscriptColumnModel::TranscriptColumnModel(QObject *parent) : StudioFilmBinding(parent)
{
    connect(this, &StudioFilmBinding::inputsChanged, this, &TranscriptColumnModel::refresh);
    refresh();
}

void TranscriptColumnModel::setIsStage(bool isStage)
{
    if (m_isStage == isStage)
        return;
    m_isStage = isStage;
    emit isStageChanged();
    refresh();
}

void TranscriptColumnModel::refresh()
{
    TranscriptColumn::Inputs in;
    in.transcriptLines = player() ? player()->transcript().size() : 0;
    in.isStage = m_isStage;
    in.hasSubtitleTracks = studio() && !studio()->item().subtitleTracks().isEmpty();
    in.work = work();
    // Passes false even on the stage, so a failed entry can be found there too. The job is stored
    // before the early return below, so `retry` gets the latest one even when nothing visible
    // changed.
    const std::optional<SubtitleWork> failed = TranscriptColumn::recognitionWork(in.work, false);
    m_failedJob = failed && failed->phase == SubtitleWork::Phase::Failed ? failed->job : nullptr;
    TranscriptColumn::State next = TranscriptColumn::state(in);
    const QString title = studio() ? studio()->item().title() : QString();
    if (next == m_state && title == m_filmTitle)
        return;
    m_state = std::move(next);
    m_filmTitle = title;
    emit changed();
}

bool TranscriptColumnModel::showsMakeClip() const
{
    return studio() && studio()->currentRange();
}

QString TranscriptColumnModel::makeClipTitle() const
{
    if (!studio())
        return {};
    const std::optional<StudioModel::LineRange> lines = studio()->selectedLines();
    return TranscriptColumn::makeClipTitle(lines ? std::optional(lines->last - lines->first + 1) : std::nullopt);
}

QString TranscriptColumnModel::makeClipRange() const
{
    const auto range = studio() ? studio()->currentRange() : std::nullopt;
    return range ? TranscriptColumn::makeClipRange(range->first, range->second) : QString();
}

void TranscriptColumnModel::makeClip()
{
    if (studio())
        studio()->makeClip();
}

void TranscriptColumnModel::retry()
{
    if (pipeline() && m_failedJob)
        pipeline()->retry(m_failedJob);
}

} // namespace pelko
