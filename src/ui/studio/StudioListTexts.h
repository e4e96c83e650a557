#pragma once

#include "model/Clip.h"
#include "model/ClipSuggestion.h"

#include <QList>
#include <QString>

namespace pelko::StudioListTexts {

// "1:05 – 1:35 · 0:30": start, end and length (never below 0) of a stretch of the film.
QString rangeLine(double start, double end);
// The suggestion list's header note: "3 段 · 共 1:35".
QString suggestionsNote(const QList<ClipSuggestion> &suggestions);
// The clip list's heading note: "3 个 · 共 1:35"; a clip ending before its start counts 0 s.
QString clipsNote(const QList<Clip> &clips);
// The clip tab without clips or suggestions.
QString emptyTitle();
QString emptyHint(bool isAudioOnly);

} // namespace pelko::StudioListTexts
