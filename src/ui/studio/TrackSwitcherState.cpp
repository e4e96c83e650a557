/*
 * Derives the switcher's texts and progress line from plain inputs. The track names are settled
 * first; the rest is filled in only when `shownWork` finds an entry, so otherwise the status stays
 * empty and the progress values keep their zero defaults.
 */
#include "TrackSwitcherState.h"

#include "TranscriptColumnState.h"

#include "model/SubtitleLanguage.h"

#include <QCoreApplication>

#include <cmath>

namespace pelko::TrackSwitcher {

std::optional<SubtitleWork> shownWork(const QList<SubtitleWork> &work)
{
    for (const SubtitleWork &entry : work) {
        if (entry.phase == SubtitleWork::Phase::Running || entry.phase == SubtitleWork::Phase::Blocked
            || entry.phase == SubtitleWork::Phase::Waiting)
            return entry;
    }
    return std::nullopt;
}

State state(const Inputs &in)
{
    State s;
    if (in.primary) {
        s.badge = SubtitleLanguage::forCode(in.primary->languageCode).badge;
        s.name = in.primary->displayName();
    } else {
        s.badge = QStringLiteral("–");
        s.name = QCoreApplication::translate("Studio", "选择字幕");
    }
    if (in.secondary)
        s.secondName = SubtitleLanguage::forCode(in.secondary->languageCode).name;

    const std::optional<SubtitleWork> work = shownWork(in.work);
    if (!work)
        return s;
    s.showsProgress = true;
    s.status = work->languageCode ? SubtitleLanguage::forCode(*work->languageCode).name
                                  : QCoreApplication::translate("Studio", "原文");
    // Running at 0.427 appends "42%" and gives a width of 0.427 at full opacity. Blocked or
    // waiting work, or running work without a fraction, gets a fixed short, dim bar instead.
    if (work->phase == SubtitleWork::Phase::Running && work->progress) {
        s.status += QLatin1Char(' ') + TranscriptColumn::percentText(*work->progress);
        s.progressWidth = TranscriptColumn::clampedFraction(*work->progress);
        s.progressOpacity = 1;
    } else {
        s.progressWidth = 0.15;
        s.progressOpacity = 0.5;
    }
    return s;
}

} // namespace pelko::TrackSwitcher
