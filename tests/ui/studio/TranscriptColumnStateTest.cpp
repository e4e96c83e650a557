#include "TranscriptColumnState.h"

#include <gtest/gtest.h>

#include <limits>

namespace pelko::test {
namespace {

using namespace TranscriptColumn;
using Phase = SubtitleWork::Phase;

SubtitleWork recognition(Phase phase, std::optional<double> progress = std::nullopt, const QString &status = {})
{
    SubtitleWork work;
    work.phase = phase;
    work.progress = progress;
    work.status = status;
    return work;
}

SubtitleWork translation(Phase phase)
{
    SubtitleWork work = recognition(phase, 0.5);
    work.languageCode = QStringLiteral("en");
    return work;
}

TEST(TranscriptColumnState, Percentages)
{
    struct Case {
        double fraction;
        const char *text;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<Case> cases = {
        {0.427, "42%"}, {0, "0%"}, {0.999, "99%"}, {1, "100%"}, {1.7, "100%"},
        {-0.2, "0%"},   {nan, "0%"}, {inf, "100%"}, {-inf, "0%"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(percentText(c.fraction), QString::fromUtf8(c.text)) << c.fraction;
}

TEST(TranscriptColumnState, ContentOfEachPresentation)
{
    struct Case {
        const char *name;
        Inputs in;
        Content content;
        QString percent;
    };
    const QList<Case> cases = {
        {"lines win", {3, false, false, {recognition(Phase::Failed)}}, Content::Lines, {}},
        {"side running", {0, false, false, {recognition(Phase::Running, 0.4)}}, Content::Progress, {}},
        {"side blocked", {0, false, false, {recognition(Phase::Blocked)}}, Content::Progress, {}},
        {"side failed", {0, false, false, {recognition(Phase::Failed, {}, QStringLiteral("模型没装好"))}},
         Content::Failure, {}},
        {"side nothing", {0, false, false, {}}, Content::Prompt, {}},
        {"side cancelled", {0, false, false, {recognition(Phase::Cancelled)}}, Content::Prompt, {}},
        {"side translation only", {0, false, false, {translation(Phase::Running)}}, Content::Prompt, {}},
        {"side takes the first whatever its phase",
         {0, false, false, {recognition(Phase::NotStarted), recognition(Phase::Running, 0.5)}}, Content::Prompt, {}},
        {"stage takes the first under way",
         {0, true, false, {recognition(Phase::Failed), recognition(Phase::Running, 0.427)}}, Content::StageWorking,
         QStringLiteral("42%")},
        {"stage running without a fraction", {0, true, false, {recognition(Phase::Running)}}, Content::StageWorking, {}},
        {"stage waiting", {0, true, false, {recognition(Phase::Waiting, 0.3)}}, Content::StageWorking, {}},
        {"stage failed, no tracks", {0, true, false, {recognition(Phase::Failed)}}, Content::StageRecognize, {}},
        {"stage with tracks", {0, true, true, {}}, Content::StageCover, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const State s = state(c.in);
        EXPECT_EQ(s.content, c.content);
        EXPECT_EQ(s.percent, c.percent);
    }
}

TEST(TranscriptColumnState, ProgressBarAndHeader)
{
    State s = state({0, false, false, {recognition(Phase::Running, 1.4)}});
    EXPECT_DOUBLE_EQ(s.progress, 1);
    EXPECT_DOUBLE_EQ(s.progressOpacity, 1);
    s = state({0, false, false, {recognition(Phase::Running, std::numeric_limits<double>::quiet_NaN())}});
    EXPECT_DOUBLE_EQ(s.progress, 0);
    s = state({0, false, false, {recognition(Phase::Running)}});
    EXPECT_DOUBLE_EQ(s.progress, 0);
    EXPECT_DOUBLE_EQ(s.progressOpacity, 0.35);

    EXPECT_EQ(state({0, false, false, {recognition(Phase::Failed, {}, QStringLiteral("模型没装好"))}}).failureTitle,
              QStringLiteral("模型没装好"));

    EXPECT_FALSE(state({0, false, false, {}}).showsTrackSwitcher);
    EXPECT_TRUE(state({0, false, false, {translation(Phase::Waiting)}}).showsTrackSwitcher);
    EXPECT_TRUE(state({0, false, true, {}}).showsTrackSwitcher);
    EXPECT_FALSE(state({0, false, true, {}}).showsCopyButton);
    EXPECT_TRUE(state({1, false, false, {}}).showsCopyButton);
}

TEST(TranscriptColumnState, MakeClipBar)
{
    EXPECT_EQ(makeClipTitle(3), QStringLiteral("已选 3 句"));
    EXPECT_EQ(makeClipTitle(std::nullopt), QStringLiteral("入点到出点"));
    EXPECT_EQ(makeClipRange(65, 80.4), QStringLiteral("1:05 – 1:20 · 0:15"));
}

} // namespace
} // namespace pelko::test
