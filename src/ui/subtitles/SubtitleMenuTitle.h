#pragma once

#include "model/ItemSubtitles.h"
#include "model/MediaItem.h"
#include "model/SubtitleSelection.h"
#include "pipeline/SubtitleWork.h"

#include <QList>
#include <QString>

namespace pelko {

// The subtitle button's title: the first work in progress ("原声 42%", "日语 等待中"), else the
// track shown ("原声", "中文 · 双语"), else "字幕".
QString subtitleMenuTitle(const QList<SubtitleWork> &works, const SubtitleSelection &selection, const MediaItem &item);

// What the player shows of a selection: a line whose track gave no cues (its file missing or
// unreadable) shows nothing, and a second line that did load moves up to the first.
SubtitleSelection shownSelection(const SubtitleSelection &selection, const MediaItem &item,
                                 const ItemSubtitles::LoadedCues &loaded);

// The orange badge: some work of the film is blocked or has failed.
bool subtitleMenuNeedsAttention(const QList<SubtitleWork> &works);

} // namespace pelko
