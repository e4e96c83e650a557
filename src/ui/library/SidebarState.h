#pragma once

#include "model/MediaItem.h"
#include "model/MediaSource.h"
#include "pipeline/PipelineCoordinator.h"
#include "shell/SidebarItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The sources that have at least one film, in the fixed source order (never film order).
QList<MediaSource> presentSources(const QList<MediaItem::Ptr> &items);

// One member of the sidebar's list: a section heading or a row.
struct SidebarEntry {
    enum class Kind { Heading, Row };
    Kind kind = Kind::Row;
    QString title;
    QString icon;      // icon name of the views' icon set; empty for a heading
    int count = 0;     // shown when 1 or more
    bool isSelected = false;
    bool isFirstHeading = false;
    std::optional<SidebarItem> item; // what clicking the row stores
    friend bool operator==(const SidebarEntry &, const SidebarEntry &) = default;
};

// The row the arrows reach from the selected one, `step` rows on (−1 up, +1 down), headings
// skipped; the selected row itself at either end, the first row when none is selected, −1 for
// a list without rows.
int neighbourRow(const QList<SidebarEntry> &entries, int step);

// The whole list for a selection (none counts as all films), the film count and the sources.
QList<SidebarEntry> sidebarEntries(const std::optional<SidebarItem> &selection, int filmCount,
                                   const QList<MediaSource> &sources);

// The footer of jobs under way: empty texts and invisible when no job is unfinished.
struct ActivityFooterState {
    bool isVisible = false;
    QString speedText; // "↓ 1.5 MB/s"; empty when the unfinished jobs report no speed
    QString countText; // "2 个进行中"
    friend bool operator==(const ActivityFooterState &, const ActivityFooterState &) = default;
};

bool isUnfinished(PipelineJob::State state);
int unfinishedJobCount(const QList<PipelineCoordinator::JobPointer> &jobs);
ActivityFooterState activityFooter(const QList<PipelineCoordinator::JobPointer> &jobs);

} // namespace pelko
