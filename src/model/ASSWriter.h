#pragma once

#include "model/ComposedCue.h"
#include "model/SubtitleStyle.h"

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

namespace pelko {

// An ASS (v4.00+) document of already-arranged composed cues: one "Default" style with the
// translation line's look, inline override blocks for the other line. Never fails. Players pick
// fonts by name, so the document names the fonts this system renders the style's fonts with.
QString makeASSDocument(const QList<ComposedCue> &cues, const SubtitleStyle &style,
                        const std::optional<QSizeF> &videoSize = std::nullopt);

// "&H00BBGGRR" of a colour text, `fallback` (0xRRGGBB) when it does not read.
QString assColor(const QString &color, quint32 fallback);
// "{\fn…\fs…\c&H…&\b0|1}", with the font this system renders the line's font with.
QString assOverrideTag(const SubtitleStyle::Line &line);
// "H:MM:SS.cc", negative times as 0.
QString assTime(double seconds);
// Backslash and braces to their full-width forms, line breaks to "\N".
QString assEscape(const QString &text);

} // namespace pelko
