#pragma once

#include "model/SubtitleTrack.h"

#include <QList>

#include <optional>

namespace pelko::EmbeddedOriginal {

// A local film whose file brought its own subtitles has its words already: the embedded track
// stands as the film's original, so that a translation starts from it and no recognition is
// needed. Of several embedded tracks, the one the file marks as its default, else the first.
// `defaults` says, per track, whether the file marked it; tracks read before the mark was kept
// pass none.
std::optional<qsizetype> chosenTrack(const QList<SubtitleTrack> &tracks, const QList<bool> &defaults = {});

// For a film read from its record: when it has no original, is no download (no source
// address) and holds embedded tracks, the first of them becomes the original. True when the
// tracks changed.
bool promote(QList<SubtitleTrack> &tracks, bool hasSourceURL);

} // namespace pelko::EmbeddedOriginal
