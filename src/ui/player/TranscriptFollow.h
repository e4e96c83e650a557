#pragma once

#include <optional>

namespace pelko {

// How the transcript list keeps the current row in view: the current row's centre stands
// 35 % of the way down the visible area, gliding to a neighbouring row, jumping otherwise,
// and leaving alone a list the pointer rests on.
namespace TranscriptFollow {

inline constexpr double anchor = 0.35;

enum class Scroll { None, Jump, Glide };

Scroll onIndexChange(std::optional<long long> from, std::optional<long long> to, bool hovering);

// The content offset that puts a row (top y, height) at the anchor of a view of
// `viewHeight`, clamped to the content.
double contentY(double rowY, double rowHeight, double viewHeight, double contentHeight);

} // namespace TranscriptFollow
} // namespace pelko
