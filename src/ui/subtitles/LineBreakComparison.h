#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The smart-line-breaks demo: the same seventeen seconds of speech (0:30 to 0:47) subtitled
// as one long cue and as six short ones, and what each side shows at a demo time.
struct ComparisonCue {
    double start = 0; // seconds of the clip, inclusive
    double end = 0;   // exclusive
    QString subtitle; // the Chinese line shown
    QString source;   // the English line spoken

    bool operator==(const ComparisonCue &) const = default;
};

struct CompareExample {
    bool isOn = false; // the side with smart line breaks
    QList<ComparisonCue> cues;
    QString caption;
};

// A cue's block on the strip under a side's picture.
struct CueBlock {
    double x = 0;
    double width = 0;
    bool active = false;

    bool operator==(const CueBlock &) const = default;
};

namespace LineBreakComparison {

inline constexpr double clipStart = 30;
inline constexpr double clipLength = 17;
inline constexpr double clipEnd = clipStart + clipLength;
// Where the demo stands when motion is reduced: both sides show a cue.
inline constexpr double stillTime = 36;

CompareExample withoutBreaks();
CompareExample withBreaks();
const CompareExample &example(bool isOn);

// 30 + (elapsed mod 17), the remainder keeping the sign of the dividend; 36 when still.
double demoTime(double elapsedSeconds, bool reduceMotion);
// The first cue with start ≤ t < end.
std::optional<qsizetype> activeCue(const CompareExample &example, double time);
// x(s) = width × (s − 30) ÷ 17.
double trackX(double seconds, double width);
// One block per cue: from x(start), max(x(end) − x(start) − gap, 2) wide, the gap 1.5 between
// two or more cues and 0 for one.
QList<CueBlock> cueBlocks(const CompareExample &example, double time, double width);

} // namespace LineBreakComparison

} // namespace pelko
