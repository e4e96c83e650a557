#include "CompareSideModel.h"
#include "LineBreakComparison.h"
#include "LineBreakDemoClock.h"
#include "SmartLineBreaksExplainer.h"
#include "settings/SettingsFixture.h"
#include "support/ContextMarkingTranslator.h"

#include <gtest/gtest.h>

using namespace pelko;
namespace C = pelko::LineBreakComparison;

namespace {

TEST(LineBreakDemo, TheClockLoopsEverySeventeenSecondsAndStandsStillAtThirtySix)
{
    const std::tuple<double, bool, double> cases[] = {
        {0, false, 30},      {2.5, false, 32.5},   {16.999, false, 46.999}, {17, false, 30},
        {35.5, false, 31.5}, {-1, false, 29},      // the remainder keeps the dividend's sign
        {0, true, 36},       {12.3, true, 36},
    };
    for (const auto &[elapsed, still, time] : cases)
        EXPECT_NEAR(C::demoTime(elapsed, still), time, 1e-9) << elapsed << " still " << still;
}

TEST(LineBreakDemo, EachSideShowsTheCueContainingTheTime)
{
    // Start inclusive, end exclusive; gaps show nothing.
    const std::tuple<double, int, int> cases[] = {
        {30.0, 0, 0},  {32.0, 0, -1}, {32.5, 0, -1}, {33.24, 0, 1}, {34.56, 0, 2},
        {36.0, 0, 2},  {45.9, 0, 5},  {46.0, -1, 5}, {46.5, -1, 5}, {47.0, -1, -1},
    };
    for (const auto &[time, left, right] : cases) {
        EXPECT_EQ(int(C::activeCue(C::withoutBreaks(), time).value_or(-1)), left) << time;
        EXPECT_EQ(int(C::activeCue(C::withBreaks(), time).value_or(-1)), right) << time;
    }
}

TEST(LineBreakDemo, StripBlocksMapTheClipOntoTheTrackWithAGapBetweenShortCues)
{
    const double w = 268;
    const QList<CueBlock> left = C::cueBlocks(C::withoutBreaks(), 32.5, w);
    ASSERT_EQ(left.size(), 1);
    EXPECT_DOUBLE_EQ(left[0].x, 0);
    EXPECT_DOUBLE_EQ(left[0].width, w * 16 / 17); // one cue: no gap
    EXPECT_TRUE(left[0].active);

    const QList<CueBlock> right = C::cueBlocks(C::withBreaks(), 32.5, w);
    ASSERT_EQ(right.size(), 6);
    for (qsizetype i = 0; i < right.size(); ++i) {
        const ComparisonCue &cue = C::withBreaks().cues[i];
        EXPECT_NEAR(right[i].x, w * (cue.start - 30) / 17, 1e-9);
        EXPECT_NEAR(right[i].x + right[i].width, w * (cue.end - 30) / 17 - 1.5, 1e-9);
        EXPECT_FALSE(right[i].active); // 32.5 falls between the first two cues
    }
    EXPECT_DOUBLE_EQ(C::trackX(36, w), w * 6 / 17);
    // A cue too short to show keeps 2 points.
    CompareExample tiny{true, {{30, 30.05, {}, {}}, {31, 32, {}, {}}}, {}};
    EXPECT_DOUBLE_EQ(C::cueBlocks(tiny, 30, w)[0].width, 2);
}

TEST(LineBreakDemo, ASideShowsItsTagCaptionAndCueOrNothing)
{
    CompareSideModel right;
    right.setIsOn(true);
    right.setTime(32.5);
    EXPECT_EQ(right.subtitle(), QString());
    EXPECT_EQ(right.source(), QString());
    EXPECT_EQ(right.blockOpacity(0, right.activeIndex()), 0.35);
    EXPECT_EQ(right.tagText(), QStringLiteral("开启智能断句"));
    EXPECT_EQ(right.caption(), QStringLiteral("6 条字幕，每条 1–4 秒，跟着说话切换"));
    right.setTime(34.56);
    EXPECT_EQ(right.subtitle(), QStringLiteral("我是说，你从小就特别聪明，比如参加数学奥赛。"));
    EXPECT_EQ(right.blockOpacity(2, right.activeIndex()), 1.0);

    CompareSideModel left;
    left.setTime(46.5);
    EXPECT_EQ(left.subtitle(), QString());
    EXPECT_EQ(left.tagText(), QStringLiteral("关闭"));
    EXPECT_EQ(left.caption(), QStringLiteral("1 条字幕，一直挂 16 秒"));
    left.setTime(36);
    EXPECT_TRUE(left.subtitle().startsWith(QStringLiteral("16 岁的年轻人。")));
    EXPECT_TRUE(left.source().startsWith(QStringLiteral("16 year olds")));
    EXPECT_DOUBLE_EQ(left.playheadX(), 268.0 * 6 / 17);
}

TEST(LineBreakDemo, ReducedMotionHoldsTheDemoAndLettingGoResumesFromCreation)
{
    double elapsed = 1;
    LineBreakDemoClock clock([&] { return elapsed; });
    EXPECT_DOUBLE_EQ(clock.time(), 31);
    clock.setReduceMotion(true);
    EXPECT_FALSE(clock.playing());
    elapsed = 5;
    clock.advance();
    EXPECT_DOUBLE_EQ(clock.time(), 36);
    elapsed = 20;
    clock.setReduceMotion(false);
    EXPECT_DOUBLE_EQ(clock.time(), 33);
}

class ExplainerTest : public pelko::test::SettingsTest {
protected:
    AppSettings settings{*defaults, keychain, &usage};
    SmartLineBreaksExplainer explainer;
};

TEST_F(ExplainerTest, ButtonsFollowTheSettingAndOnlyTheirOwnActionsWriteIt)
{
    settings.setSmartLineBreaks(false);
    explainer.setSettings(&settings);
    EXPECT_EQ(explainer.firstButtonTitle(), QStringLiteral("暂不开启"));
    EXPECT_EQ(explainer.secondButtonTitle(), QStringLiteral("开启智能断句"));
    EXPECT_TRUE(explainer.firstAnswersEscape());
    explainer.chooseFirst(); // "暂不开启" leaves it off
    EXPECT_FALSE(settings.smartLineBreaks());

    int swaps = 0;
    QObject::connect(&explainer, &SmartLineBreaksExplainer::settingChanged, [&] { ++swaps; });
    settings.setSmartLineBreaks(true); // from another window
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(explainer.firstButtonTitle(), QStringLiteral("关闭智能断句"));
    EXPECT_EQ(explainer.secondButtonTitle(), QStringLiteral("完成"));
    EXPECT_FALSE(explainer.firstAnswersEscape());
    explainer.chooseSecond(); // "完成" changes nothing
    EXPECT_TRUE(settings.smartLineBreaks());
    explainer.chooseFirst();
    EXPECT_FALSE(settings.smartLineBreaks());
    explainer.chooseSecond();
    EXPECT_TRUE(settings.smartLineBreaks());
    EXPECT_EQ(explainer.benefitLabels().size(), explainer.benefitLines().size());
}

TEST_F(ExplainerTest, ItsTextsComeFromTheDownloadsTable)
{
    const test::ContextMarkingTranslator translator;
    explainer.setSettings(&settings);
    const QString texts[] = {explainer.firstButtonTitle(), explainer.secondButtonTitle(), SmartLineBreaksExplainer::title(),
                             SmartLineBreaksExplainer::lead(), SmartLineBreaksExplainer::benefitLabels().first(),
                             SmartLineBreaksExplainer::benefitLines().last()};
    for (const QString &text : texts)
        EXPECT_TRUE(text.startsWith("[Downloads]")) << text.toStdString();
    EXPECT_TRUE(SmartLineBreaksExplainer::howItWorks().contains("[Downloads]"));
    EXPECT_EQ(SmartLineBreaksExplainer::windowTitle(), test::ContextMarkingTranslator::marked("App", "智能断句"));
}

} // namespace
