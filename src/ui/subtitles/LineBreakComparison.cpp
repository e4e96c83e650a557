/*
 * Holds the demo's two scripted examples and the arithmetic that places them in time and on a
 * strip. demoTime() loops the elapsed seconds through the clip, activeCue() finds the cue for that
 * time, and cueBlocks() maps all cues through trackX(). Cue times are clip seconds starting at 30,
 * and the lookup relies on each range being half-open.
 */
#include "LineBreakComparison.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelko::LineBreakComparison {

CompareExample withoutBreaks()
{
    // The cue ends at 46 while the clip runs to 47, so this side shows nothing in the last second.
    return {false,
            {{30.0, 46.0,
              QStringLiteral("16 岁的年轻人。我们来聊聊你的故事吧。你从小就非常聪明，比如参加数学奥林匹克。带我们回到那个时期的 Jexa "
                             "吧，你当时是什么感觉？在想什么？是什么驱使你走上这条路？"),
              QStringLiteral("16 year olds in this audience, you know. Let's jump to your story. I mean, you came up always "
                             "really smart, like Math Olympiad. Like, jump us to, you know, the Jexa of that time. Like, what "
                             "were you feeling? What were you thinking? And what drove you down this road?")}},
            QCoreApplication::translate("Downloads", "1 条字幕，一直挂 16 秒")};
}

CompareExample withBreaks()
{
    // From 32.0 to 33.24 no cue is active. The later cues touch: at 34.56 the third one is active,
    // because an end is exclusive.
    return {true,
            {
                {30.0, 32.0, QStringLiteral("在场的观众里还有 16 岁的年轻人。"),
                 QStringLiteral("there's some 16 year olds in this audience, you know.")},
                {33.24, 34.56, QStringLiteral("我们来聊聊你的故事吧。"), QStringLiteral("Let's jump to your story.")},
                {34.56, 39.0, QStringLiteral("我是说，你从小就特别聪明，比如参加数学奥赛。"),
                 QStringLiteral("I mean, you came up always really smart, like Math Olympiad.")},
                {39.0, 42.48, QStringLiteral("带我们回到那个时候的 Jexa 吧。"),
                 QStringLiteral("Like, jump us to, you know, the Jexa of that time.")},
                {42.48, 44.24, QStringLiteral("你当时是什么感觉？在想什么？"),
                 QStringLiteral("Like, what were you feeling? What were you thinking?")},
                {44.24, 47.0, QStringLiteral("是什么驱使你走上这条路？"), QStringLiteral("And what drove you down this road?")},
            },
            QCoreApplication::translate("Downloads", "6 条字幕，每条 1–4 秒，跟着说话切换")};
}

const CompareExample &example(bool isOn)
{
    // Both examples are built once and live until the program ends, so returned references stay
    // valid. Their captions keep the translation found at that first build.
    static const CompareExample off = withoutBreaks();
    static const CompareExample on = withBreaks();
    return isOn ? on : off;
}

double demoTime(double elapsedSeconds, bool reduceMotion)
{
    if (reduceMotion)
        return stillTime;
    // After 40 seconds the remainder is 6, giving 36. The result stays below 47 for non-negative
    // input, so the loop restarts at 30.
    return clipStart + std::fmod(elapsedSeconds, clipLength);
}

std::optional<qsizetype> activeCue(const CompareExample &example, double time)
{
    for (qsizetype i = 0; i < example.cues.size(); ++i) {
        if (example.cues[i].start <= time && time < example.cues[i].end)
            return i;
    }
    return std::nullopt;
}

double trackX(double seconds, double width)
{
    // Not clamped: a time before 30 gives a negative x, and one after 47 lies beyond the width.
    return width * (seconds - clipStart) / clipLength;
}

QList<CueBlock> cueBlocks(const CompareExample &example, double time, double width)
{
    const double gap = example.cues.size() >= 2 ? 1.5 : 0.0;
    const std::optional<qsizetype> active = activeCue(example, time);
    QList<CueBlock> blocks;
    for (qsizetype i = 0; i < example.cues.size(); ++i) {
        const double from = trackX(example.cues[i].start, width);
        const double to = trackX(example.cues[i].end, width);
        // At width 268 the cue from 33.24 to 34.56 spans about 20.8, so its block is 19.3 wide
        // after the gap. The minimum of 2 keeps a block visible on a narrow strip. Comparing an
        // empty optional with i is false, so no block is active between cues.
        blocks.append({from, std::max(to - from - gap, 2.0), active == i});
    }
    return blocks;
}

} // namespace pelko::LineBreakComparison
