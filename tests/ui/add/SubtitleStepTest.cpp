/*
 * Checks that the two subtitle rows act as check boxes over one stored plan with three values.
 * Each case first reads the selection from a plan, then toggles each row through the real
 * settings. Translation cannot stand without transcription, so clearing transcription on
 * Translated gives None, while clearing translation falls back to Original.
 */
#include "SubtitleStep.h"

#include "WorkflowFixture.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::SubtitleStep;
using Plan = DownloadSubtitlePlan;

namespace {

struct PlanCase {
    Plan before;
    bool transcription;
    bool translation;
    Plan afterTranscription;
    Plan afterTranslation;
};
class SubtitlePlanRows : public ::testing::TestWithParam<PlanCase> {};

// Clicks go through the real settings, which store the plan at once.
TEST_P(SubtitlePlanRows, ActAsTwoCheckBoxesOverOnePlan)
{
    const PlanCase &c = GetParam();
    test::WorkflowFixture fixture;
    AppSettings &settings = fixture.pipeline.settings;
    EXPECT_EQ(transcriptionSelected(c.before), c.transcription);
    EXPECT_EQ(translationSelected(c.before), c.translation);

    settings.setDownloadSubtitlePlan(c.before);
    toggleTranscription(settings);
    EXPECT_EQ(settings.downloadSubtitlePlan(), c.afterTranscription);
    // Puts the starting plan back, because the first toggle has already changed it and both
    // expectations start from the same plan.
    settings.setDownloadSubtitlePlan(c.before);
    toggleTranslation(settings);
    EXPECT_EQ(settings.downloadSubtitlePlan(), c.afterTranslation);
    skip(settings);
    EXPECT_EQ(settings.downloadSubtitlePlan(), Plan::None);
}

INSTANTIATE_TEST_SUITE_P(Plans, SubtitlePlanRows, ::testing::Values(
    PlanCase{Plan::None, false, false, Plan::Original, Plan::Translated},
    PlanCase{Plan::Original, true, false, Plan::None, Plan::Translated},
    PlanCase{Plan::Translated, true, true, Plan::None, Plan::Original}));

} // namespace
