/*
 * Turns a video into subtitle cues with speakers by running the recognition helper and reworking
 * the turns it returns. transcribe() hands the audio work to TranscriberFrame with a callback that
 * starts the helper on the samples. Once the output is back, processTurns() settles the language,
 * splits each turn into cues and trims overlaps. That last step is static and needs no process, so
 * it works on any list of turns.
 */
#include "speech/MossTranscriber.h"

#include "speech/LanguageCodes.h"
#include "speech/RecognitionProcess.h"
#include "speech/SpeechConstants.h"
#include "speech/SubtitleSegmenter.h"
#include "speech/TextBoundaries.h"
#include "speech/TranscriberFrame.h"
#include "speech/WhisperError.h"

#include "public/compact_lang_det.h"

#include <QFileInfo>
#include <QSet>

namespace pelko {

std::optional<QString> MossTranscriber::detectLanguage(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Text without letters, such as digits alone, gives the detector nothing to judge.
    if (SubtitleSegmenter::letters(text).isEmpty())
        return std::nullopt;
    bool reliable = false;
    // The third argument tells CLD2 that the text is plain, not HTML. The reliability flag is
    // filled in but does not affect the answer.
    const CLD2::Language language = CLD2::DetectLanguage(bytes.constData(), int(bytes.size()), true, &reliable);
    if (language == CLD2::UNKNOWN_LANGUAGE || language == CLD2::TG_UNKNOWN_LANGUAGE)
        return std::nullopt;
    if (language == CLD2::CHINESE || language == CLD2::CHINESE_T)
        return QStringLiteral("zh");
    const QString code = LanguageCodes::primaryLanguage(QString::fromLatin1(CLD2::LanguageCode(language)));
    // These codes stand for "no known language" and must not pass as a real one.
    if (code.isEmpty() || code == QLatin1String("un") || code == QLatin1String("und") || code == QLatin1String("xx"))
        return std::nullopt;
    return code;
}

// Keeps the cues in the order of the turns, so the trimming below expects turns sorted by start,
// as MossEngine::run returns them.
TranscriptionResult MossTranscriber::processTurns(const QList<Turn> &turns, const QString &language)
{
    TranscriptionResult result;
    if (language == QLatin1String("auto")) {
        QStringList texts;
        for (const Turn &turn : turns)
            texts.append(turn.text);
        result.language = detectLanguage(texts.join(QLatin1Char(' ')));
    } else {
        result.language = language;
    }

    QList<qint64> speakers;
    for (const Turn &turn : turns) {
        // The model times whole turns only, so the characters go in as pieces without times of
        // their own.
        TimedSegment segment{turn.start, turn.end, {}};
        for (const QString &character : TextBoundaries::characters(turn.text))
            segment.pieces.append({character, std::nullopt});
        QList<SubtitleCue> lines = SubtitleSegmenter::segment({segment}, result.language);
        // A turn the segmenter makes nothing of is kept whole, so no turn is lost.
        if (lines.isEmpty())
            lines = {SubtitleCue{0, turn.start, turn.end, turn.text}};
        for (SubtitleCue &line : lines) {
            line.id = result.cues.size() + 1;
            result.cues.append(line);
            // Stays parallel to result.cues: one entry per cue, at the same index.
            speakers.append(turn.speaker);
        }
    }
    for (qsizetype k = 0; k + 1 < result.cues.size(); ++k) {
        SubtitleCue &cue = result.cues[k];
        const double nextStart = result.cues[k + 1].start;
        // A cue of 0–5 s before one that starts at 4 s ends at 4 s. If both start at 0 s, the
        // first keeps the minimum length and a short overlap remains.
        if (cue.end > nextStart)
            cue.end = std::max(nextStart, cue.start + SpeechConstants::minimumCueLength);
    }
    QSet<qint64> distinct;
    for (const qint64 speaker : speakers)
        if (speaker >= 1)
            distinct.insert(speaker);
    // Speakers are reported only when there are at least two to tell apart; unlabelled turns (0)
    // do not count as one.
    if (distinct.size() >= 2)
        result.speakers = speakers;
    return result;
}

Task<TranscriptionResult> MossTranscriber::transcribe(QString video, double duration, TranscriptionProgress progress,
                                                      CancelToken token) const
{
    // Copied before the first suspension: the transcriber may be gone afterwards.
    const QString spoken = language;
    const QString library = libraryPath;
    const QString helper = helperPath;
    const QStringList arguments{QStringLiteral("moss"), QStringLiteral("--model"), model, QStringLiteral("--library"), library};
    TranscriberFrame::Input frame{ffmpeg, std::move(video), duration, progress, std::move(token), true};
    // The library itself is opened by the helper only.
    if (library.isEmpty() || !QFileInfo(library).isFile())
        throw WhisperError::mossUnavailable();
    std::function<Task<RecognitionOutput>(const QString &, CancelToken)> engine = [helper, arguments](const QString &audio,
                                                                                                     CancelToken token) {
        // The empty callback means that progress lines from the helper are dropped.
        return RecognitionProcess::run(helper, arguments + QStringList{QStringLiteral("--samples"), audio}, {}, std::move(token));
    };
    const RecognitionOutput output = co_await TranscriberFrame::run<RecognitionOutput>(std::move(frame), std::move(engine));
    if (progress)
        progress(1.0);
    co_return processTurns(output.turns, spoken);
}

} // namespace pelko
