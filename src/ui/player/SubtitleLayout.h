#pragma once

#include "model/ComposedCue.h"
#include "model/SubtitleChoices.h"
#include "model/SubtitleStyle.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

namespace pelko {

// The geometry of subtitles over a picture: the overlay's line sizes, weights, colours and
// spacing, where its block sits, and where the player's stage puts it. Pure functions.
namespace SubtitleLayout {

inline constexpr double referenceSize = 62; // translation size of the default style

// Height of one reference line as a fraction of the stage height.
double sizeScale(SubtitleSize size);

struct Line {
    QString text;
    double pointSize = 0;
    QFont::Weight weight = QFont::Normal;
    QColor color;
    QString fontFamily;
    bool operator==(const Line &) const = default;
};

struct Block {
    std::optional<Line> first;
    std::optional<Line> second;
    double spacing = 0;        // between the lines
    double bottomDistance = 0; // from the bottom edge to the block
    double maxWidth = 0;
    bool boxBackground = false;
    bool tagBelow = false;     // a drag hint goes under the block
};

// The overlay over an area of `width` × `height`: `style` absent draws the built-in look.
Block overlay(const std::optional<ComposedCue> &cue, double width, double height, double scale,
              std::optional<double> bottomInset, const std::optional<SubtitleStyle> &style);

// The player's scale for a style: the stage's scale times the style's translation size over 62.
double effectiveScale(double stageScale, const SubtitleStyle &style);

struct Stage {
    double width = 0;
    double height = 0;
    bool theater = false;
    bool chromeVisible = true;
    std::optional<std::pair<double, double>> videoSize; // 16:9 until the probe answers
};

// Distance from the stage's bottom edge to the bottom of the subtitle block: at the style's
// margin inside the fitted picture, never higher than 98 % of it, and clear of the controls.
double subtitleBottomInset(const Stage &stage, double scale, const SubtitleStyle &style);

} // namespace SubtitleLayout
} // namespace pelko
