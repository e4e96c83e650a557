// The subtitle, transcript and speaker half of PlayerModel.
#include "PlayerModel.h"

#include "model/SubtitleTrack.h"

#include <QCoreApplication>
#include <QLoggingCategory>

namespace pelko {

Q_LOGGING_CATEGORY(lcPlayerSubtitles, "pelko.player.subtitles")

void PlayerModel::select(const SubtitleSelection &selection)
{
    if (m_selection != selection) {
        m_selection = selection;
        emit selectionChanged();
    }
    // Runs for an equal selection too, so selecting again rebuilds the timelines.
    recompose();
}

void PlayerModel::recompose()
{
    m_timeline = SubtitleTimeline(ItemSubtitles::compose(m_selection.primary, m_selection.secondary, *m_item, m_cues, m_speakers));
    SubtitleSelection transcriptSelection = m_selection;
    // With subtitles off the transcript falls back to the default selection, while m_timeline
    // stays composed from the user's choice.
    if (m_selection.primary) {
        m_transcriptTimeline = m_timeline;
    } else {
        transcriptSelection = defaultTranscriptSelection();
        m_transcriptTimeline = SubtitleTimeline(ItemSubtitles::compose(
            transcriptSelection.primary, transcriptSelection.secondary, *m_item, m_cues, m_speakers));
    }
    if (m_transcriptSelection != transcriptSelection) {
        m_transcriptSelection = transcriptSelection;
        emit transcriptSelectionChanged();
    }
    if (m_transcript != m_transcriptTimeline.cues()) {
        m_transcript = m_transcriptTimeline.cues();
        emit transcriptChanged();
    }
    // The old index points into the old list. Clearing it with a signal makes listeners look again
    // even when the new row has the same number; updateCurrentCue() then sets the row anew.
    if (m_transcriptIndex) {
        m_transcriptIndex.reset();
        emit transcriptIndexChanged();
    }
    updateCurrentCue();
}

SubtitleSelection PlayerModel::defaultTranscriptSelection() const
{
    const QList<SubtitleTrack> others = m_item->nonOriginalTracks();
    const bool hasOriginal = m_item->originalTrack().has_value();
    SubtitleSelection selection;
    // The last of the other tracks leads, with the original beneath it: tracks a and b plus an
    // original give b over the original. An original by itself leads alone, and no tracks give an
    // empty selection.
    if (!others.isEmpty()) {
        selection.primary = others.last().id();
        if (hasOriginal)
            selection.secondary = QStringLiteral("original");
    } else if (hasOriginal) {
        selection.primary = QStringLiteral("original");
    }
    return selection;
}

void PlayerModel::updateCurrentCue()
{
    const std::optional<ComposedCue> cue = m_timeline.cue(m_currentTime);
    if (cue != m_currentCue) {
        m_currentCue = cue;
        emit currentCueChanged();
    }
    // Looked up apart from the cue, because the transcript may be composed from another selection
    // than the subtitles on screen.
    const std::optional<qsizetype> index = m_transcriptTimeline.cueIndex(m_currentTime);
    if (index != m_transcriptIndex) {
        m_transcriptIndex = index;
        emit transcriptIndexChanged();
    }
}

void PlayerModel::reloadSubtitles()
{
    m_cues = ItemSubtitles::loadCues(*m_item);
    // Comes before recompose(), which puts the speaker names into the cues.
    setSpeakers(ItemSubtitles::loadSpeakers(*m_item));
    const bool hasOriginal = m_item->originalTrack().has_value();
    // Only a newly recognised original turns subtitles on: a user who switched them off
    // keeps them off when some other track changes.
    if (!m_selection.primary && hasOriginal && !m_hadOriginalTrack) {
        m_selection = SubtitleSelection{QStringLiteral("original"), std::nullopt};
        emit selectionChanged();
    }
    // Updated only after the test above. If the original goes away this turns false, and its
    // return counts as new.
    m_hadOriginalTrack = hasOriginal;
    recompose();
}

void PlayerModel::setSpeakers(std::optional<SpeakerMap> speakers)
{
    if (m_speakers == speakers)
        return;
    m_speakers = std::move(speakers);
    emit speakersChanged();
}

void PlayerModel::renameSpeaker(qint64 speaker, const QString &name)
{
    if (!m_speakers)
        return;
    // Works on a copy so that setSpeakers() can compare it with the current names and signal a
    // real change. The key is the number as text, so speaker 2 is stored under "2"; a blank name
    // removes the entry.
    SpeakerMap copy = *m_speakers;
    const QString key = QString::number(speaker);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        copy.names.remove(key);
    else
        copy.names.insert(key, trimmed);
    setSpeakers(std::move(copy));
    writeSpeakers();
}

void PlayerModel::retrySpeakerSave()
{
    if (m_speakers && !m_speakerSaveError.isEmpty())
        writeSpeakers();
}

// Both callers check that m_speakers is set, since it is used here without a test. After a failed
// write the new names stay in memory and the error text is kept for the view; a successful write
// clears it.
void PlayerModel::writeSpeakers()
{
    try {
        m_speakers->save(m_item->folderPath());
        setSpeakerSaveError({});
    } catch (const std::exception &error) {
        qCWarning(lcPlayerSubtitles) << "speaker names not written:" << error.what();
        setSpeakerSaveError(QCoreApplication::translate("Player", "说话人名字没能保存：%1").arg(QString::fromUtf8(error.what())));
    }
}

void PlayerModel::setSpeakerSaveError(const QString &message)
{
    // A retry that fails with the same message sends no new signal.
    if (m_speakerSaveError == message)
        return;
    m_speakerSaveError = message;
    emit speakerSaveErrorChanged();
}

} // namespace pelko
