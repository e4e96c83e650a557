/*
 * Decides what the transcript column shows, in order of precedence: existing lines win over any
 * work, then the stage and the side column each judge the recognition entry that `recognitionWork`
 * picks for them.
 */
#include "TranscriptColumnState.h"

#include "StudioListTexts.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelko::TranscriptColumn {
namespace {

bool isUnderWay(SubtitleWork::Phase phase)
{
    return phase == SubtitleWork::Phase::Running || phase == SubtitleWork::Phase::Blocked
           || phase == SubtitleWork::Phase::Waiting;
}

} // namespace

std::optional<SubtitleWork> recognitionWork(const QList<SubtitleWork> &work, bool isStage)
{
    for (const SubtitleWork &entry : work) {
        // An entry with a language code is not recognition and is passed over, whatever its phase.
        if (entry.languageCode)
            continue;
        if (!isStage || isUnderWay(entry.phase))
            return entry;
    }
    return std::nullopt;
}

double clampedFraction(double fraction)
{
    // `std::clamp` would let NaN through, and converting it to int in `percentText` is undefined.
    if (std::isnan(fraction))
        return 0;
    return std::clamp(fraction, 0.0, 1.0);
}

QString percentText(double fraction)
{
    // Rounding down keeps 0.999 at "99%", so "100%" appears only for a full fraction.
    return QString::number(int(std::floor(clampedFraction(fraction) * 100))) + QLatin1Char('%');
}

State state(const Inputs &in)
{
    State s;
    // Set before the early returns, so it holds for each content. Work of any kind or phase is
    // enough, even without tracks.
    s.showsTrackSwitcher = in.hasSubtitleTracks || !in.work.isEmpty();
    s.showsCopyButton = in.transcriptLines > 0;
    if (in.transcriptLines > 0) {
        s.content = Content::Lines;
        return s;
    }
    // For the stage an entry found here is already under way, so its branch tests only for
    // presence; the side column must still look at the phase.
    const std::optional<SubtitleWork> work = recognitionWork(in.work, in.isStage);
    const bool knownFraction = work && work->phase == SubtitleWork::Phase::Running && work->progress;
    if (in.isStage) {
        if (work) {
            s.content = Content::StageWorking;
            if (knownFraction)
                s.percent = percentText(*work->progress);
        } else {
            s.content = in.hasSubtitleTracks ? Content::StageCover : Content::StageRecognize;
        }
        return s;
    }
    if (work && isUnderWay(work->phase)) {
        s.content = Content::Progress;
        s.progress = knownFraction ? clampedFraction(*work->progress) : 0;
        s.progressOpacity = knownFraction ? 1 : 0.35;
    } else if (work && work->phase == SubtitleWork::Phase::Failed) {
        s.content = Content::Failure;
        s.failureTitle = work->status;
    } else {
        // Reached without a recognition entry, or with one that is neither under way nor failed.
        s.content = Content::Prompt;
    }
    return s;
}

QString makeClipTitle(std::optional<qsizetype> selectedLineCount)
{
    return selectedLineCount ? QCoreApplication::translate("Studio", "已选 %1 句").arg(*selectedLineCount)
                             : QCoreApplication::translate("Studio", "入点到出点");
}

QString makeClipRange(double in, double out)
{
    return StudioListTexts::rangeLine(in, out);
}

} // namespace pelko::TranscriptColumn
