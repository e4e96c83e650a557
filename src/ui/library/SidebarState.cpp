/*
 * Computes the sidebar's list, the row reached by the arrows and the activity footer from values
 * passed in, keeping no state of its own. presentSources supplies the sources that sidebarEntries
 * turns into rows, and neighbourRow walks the resulting list. The footer and the job count share
 * isUnfinished, so they agree on which jobs are under way.
 */
#include "SidebarState.h"

#include "common/TextFormat.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelko {

namespace {

QString appText(const char *text)
{
    return QCoreApplication::translate("App", text);
}

QString sourceIcon(MediaSource source)
{
    switch (source) {
    case MediaSource::YouTube: return QStringLiteral("source-youtube");
    case MediaSource::Bilibili: return QStringLiteral("source-bilibili");
    case MediaSource::X: return QStringLiteral("source-x");
    case MediaSource::Web: return QStringLiteral("globe");
    case MediaSource::Local: return QStringLiteral("internaldrive");
    }
    // Reached only by a value outside the listed sources; the row then has no icon.
    return {};
}

struct PaneRow {
    SettingsPane pane;
    const char *title;
    const char *icon;
};

// The order here is the order of the rows. The titles are translation keys, looked up in the
// "Settings" context each time the list is built.
const PaneRow paneRows[] = {
    {SettingsPane::General, "通用", "gearshape"},
    {SettingsPane::Speech, "语音识别", "waveform"},
    {SettingsPane::AiProviders, "AI 服务", "sparkles"},
    {SettingsPane::Translation, "翻译", "character.bubble"},
};

SidebarEntry heading(const QString &title, bool first = false)
{
    SidebarEntry entry;
    entry.kind = SidebarEntry::Kind::Heading;
    entry.title = title;
    entry.isFirstHeading = first;
    return entry;
}

SidebarEntry row(const QString &title, const QString &icon, const SidebarItem &item, const SidebarItem &selection,
                 int count = 0)
{
    SidebarEntry entry;
    entry.title = title;
    entry.icon = icon;
    entry.count = count;
    entry.item = item;
    entry.isSelected = item == selection;
    return entry;
}

} // namespace

QList<MediaSource> presentSources(const QList<MediaItem::Ptr> &items)
{
    QList<MediaSource> present;
    // Looping over the sources rather than the films gives the fixed order and lists each source
    // once, however many films share it.
    for (MediaSource source : allCases<MediaSource>()) {
        if (std::any_of(items.begin(), items.end(), [&](const MediaItem::Ptr &item) { return item->source() == source; }))
            present.append(source);
    }
    return present;
}

int neighbourRow(const QList<SidebarEntry> &entries, int step)
{
    // A row without an item cannot be selected, so it is skipped just like a heading.
    const auto isRow = [&](qsizetype at) { return entries[at].kind == SidebarEntry::Kind::Row && entries[at].item; };
    qsizetype selected = -1;
    for (qsizetype at = 0; at < entries.size(); ++at) {
        if (isRow(at) && entries[at].isSelected)
            selected = at;
    }
    // The step plays no part here: with nothing selected, up and down both reach the first row.
    if (selected < 0) {
        for (qsizetype at = 0; at < entries.size(); ++at) {
            if (isRow(at))
                return int(at);
        }
        return -1;
    }
    // The walk crosses headings, but the result moves only when it lands on a row. If 2 is
    // selected and 3 is a heading, a step of +1 passes 3 and returns 4. From row 1 below the
    // heading at 0, a step of −1 runs off the list and returns 1. A step larger than the rows left
    // stops at the last one reached.
    qsizetype reached = selected;
    for (qsizetype at = selected, left = qAbs(step); left > 0;) {
        at += step < 0 ? -1 : 1;
        if (at < 0 || at >= entries.size())
            break;
        if (isRow(at)) {
            reached = at;
            --left;
        }
    }
    return int(reached);
}

QList<SidebarEntry> sidebarEntries(const std::optional<SidebarItem> &selection, int filmCount,
                                   const QList<MediaSource> &sources)
{
    const SidebarItem selected = selection.value_or(SidebarItem::library());
    QList<SidebarEntry> entries;
    entries.append(heading(appText("影片"), true));
    entries.append(row(appText("全部影片"), QStringLiteral("film.stack"), SidebarItem::library(), selected, filmCount));
    entries.append(row(appText("浏览"), QStringLiteral("globe"), SidebarItem::browser(), selected));
    // Without sources the heading is left out too, so no empty section appears.
    if (!sources.isEmpty()) {
        entries.append(heading(appText("来源")));
        // Source rows pass no count, so theirs stays 0 and is not shown.
        for (MediaSource source : sources)
            entries.append(row(MediaSources::displayName(source), sourceIcon(source),
                               SidebarItem::library(LibraryScope::from(source)), selected));
    }
    entries.append(heading(appText("设置")));
    for (const PaneRow &pane : paneRows)
        entries.append(row(QCoreApplication::translate("Settings", pane.title), QString::fromLatin1(pane.icon),
                           SidebarItem::settings(pane.pane), selected));
    return entries;
}

// States are listed one by one, so one added to the enum counts as finished until it is named
// here.
bool isUnfinished(PipelineJob::State state)
{
    return state == PipelineJob::State::Queued || state == PipelineJob::State::Running ||
           state == PipelineJob::State::WaitingForSetup;
}

int unfinishedJobCount(const QList<PipelineCoordinator::JobPointer> &jobs)
{
    return int(std::count_if(jobs.begin(), jobs.end(), [](const auto &job) { return isUnfinished(job->state()); }));
}

ActivityFooterState activityFooter(const QList<PipelineCoordinator::JobPointer> &jobs)
{
    ActivityFooterState footer;
    int active = 0;
    double speed = 0;
    for (const auto &job : jobs) {
        if (!isUnfinished(job->state()))
            continue;
        ++active;
        // A job that reports no speed adds nothing to the sum but still counts as active.
        speed += job->speed().value_or(0);
    }
    if (active == 0)
        return footer;
    footer.isVisible = true;
    // The sum is truncated, not each speed: three jobs at 0.4 give 1.2, hence 1. A total below one
    // byte per second leaves the speed text empty while the count still shows.
    const auto bytes = static_cast<std::int64_t>(std::trunc(speed));
    if (bytes > 0)
        footer.speedText = QStringLiteral("↓ ") + formatByteCount(bytes) + QStringLiteral("/s");
    // QString::arg does not know the "%lld" in the translation key, so the number is put in by
    // replacement.
    footer.countText = appText("%lld 个进行中").replace(QLatin1String("%lld"), QString::number(active));
    return footer;
}

} // namespace pelko
