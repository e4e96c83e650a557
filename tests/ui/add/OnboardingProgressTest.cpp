/*
 * Pins the onboarding's step indicator at two levels. A table feeds the three steps through
 * markers() and accessibleLabel(), and a second test converts raw integers and drives
 * OnboardingProgressModel with them. Raw values count from 0 while the numbers on screen count
 * from 1, so raw 1 is the step shown as 2.
 */
#include "OnboardingProgress.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::OnboardingSteps;
using Kind = Marker::Kind;

namespace {

struct ProgressCase {
    OnboardingStep current;
    QList<Marker> markers;
    const char *label;
};
class OnboardingIndicator : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(OnboardingIndicator, TicksDoneStepsAndNumbersTheRest)
{
    const ProgressCase &c = GetParam();
    EXPECT_EQ(markers(c.current), c.markers);
    EXPECT_EQ(accessibleLabel(c.current), QString::fromUtf8(c.label));
}

INSTANTIATE_TEST_SUITE_P(Steps, OnboardingIndicator, ::testing::Values(
    ProgressCase{OnboardingStep::library,
                 {{Kind::current, "1", "资料库"}, {Kind::upcoming, "2", "字幕"}, {Kind::upcoming, "3", "组件"}},
                 "第 1 步，共 3 步：资料库"},
    ProgressCase{OnboardingStep::subtitles,
                 {{Kind::done, "✓", "资料库"}, {Kind::current, "2", "字幕"}, {Kind::upcoming, "3", "组件"}},
                 "第 2 步，共 3 步：字幕"},
    ProgressCase{OnboardingStep::components,
                 {{Kind::done, "✓", "资料库"}, {Kind::done, "✓", "字幕"}, {Kind::current, "3", "组件"}},
                 "第 3 步，共 3 步：组件"}));

TEST(OnboardingIndicator, RawValuesOutsideTheStepsAreNoStep)
{
    EXPECT_EQ(fromRawValue(1), OnboardingStep::subtitles);
    EXPECT_EQ(fromRawValue(3), std::nullopt);
    EXPECT_EQ(fromRawValue(-1), std::nullopt);

    OnboardingProgressModel model;
    QSignalSpy changed(&model, &OnboardingProgressModel::currentChanged);
    // Only the first call may signal: the second repeats the stored value, and 7 is no step, so it
    // is dropped and the model stays at 2.
    model.setCurrent(2);
    model.setCurrent(2);
    model.setCurrent(7);
    EXPECT_EQ(model.current(), 2);
    EXPECT_EQ(changed.size(), 1);
    // With raw step 2 current, the last of the three markers carries the mark.
    EXPECT_EQ(model.markers().at(2).toMap().value("kind"), QStringLiteral("current"));
}

} // namespace
