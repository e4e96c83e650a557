/*
 * Derives what a subtitle button shows from the film's works and the selected tracks. Unfinished
 * work takes precedence over the selection in the title, while the badge looks at the works alone.
 * The title function takes the selection as given, so a caller that wants only tracks with cues
 * passes it through shownSelection() first.
 */
#include "SubtitleMenuTitle.h"

#include "SourceTrackStatus.h"
#include "model/SubtitleLanguage.h"

#include <QCoreApplication>

namespace pelko {

namespace {

QString player(const char *text, const char *comment = nullptr)
{
    return QCoreApplication::translate("Player", text, comment);
}

QString originalAudio() { return player("原声", "Original audio track"); }

} // namespace

QString subtitleMenuTitle(const QList<SubtitleWork> &works, const SubtitleSelection &selection, const MediaItem &item)
{
    using Phase = SubtitleWork::Phase;
    for (const SubtitleWork &work : works) {
        if (work.phase != Phase::Running && work.phase != Phase::Blocked && work.phase != Phase::Waiting)
            continue;
        const QString name = work.languageCode ? SubtitleLanguage::forCode(*work.languageCode).shortName : originalAudio();
        // A running work with progress 0.427 reads "原声 42%"; a running one without progress falls
        // through and reads as waiting.
        if (work.phase == Phase::Running && work.progress)
            return name + QLatin1Char(' ') + QString::number(percentOf(*work.progress)) + QLatin1Char('%');
        return player("%1 等待中").arg(name);
    }
    if (!selection.primary)
        return player("字幕");
    // The selection may name a track the film does not have; the title then falls back to the
    // plain word.
    const std::optional<SubtitleTrack> track = item.track(*selection.primary);
    if (!track)
        return player("字幕");
    const QString name = *selection.primary == SubtitleTrack::originalID() || track->isOriginal
        ? originalAudio()
        : SubtitleLanguage::forCode(track->languageCode).shortName;
    return selection.secondary ? player("%1 · 双语").arg(name) : name;
}

SubtitleSelection shownSelection(const SubtitleSelection &selection, const MediaItem &item,
                                 const ItemSubtitles::LoadedCues &loaded)
{
    const auto shows = [&](const std::optional<QString> &id) {
        return id && !ItemSubtitles::cues(id, item, loaded).isEmpty();
    };
    SubtitleSelection shown;
    if (shows(selection.primary))
        shown.primary = selection.primary;
    if (shows(selection.secondary))
        (shown.primary ? shown.secondary : shown.primary) = selection.secondary;
    return shown;
}

bool subtitleMenuNeedsAttention(const QList<SubtitleWork> &works)
{
    // Failed works count here although the title loop passes over them, so the button can show a
    // track's name and the badge together.
    return std::any_of(works.begin(), works.end(), [](const SubtitleWork &work) {
        return work.phase == SubtitleWork::Phase::Blocked || work.phase == SubtitleWork::Phase::Failed;
    });
}

} // namespace pelko
