/*
 * Checks the gauge that shows a job's progress as up to three sections: download, listen and
 * translate. ExposureMarks::marks() folds the job's stages into these sections, each with a state
 * and a fill from 0 to 1. The colour and needle functions then work from such a mark, so their
 * tests build marks by hand and need no job.
 */
#include "ExposureMarks.h"
#include "JobShapes.h"

#include "common/Darkroom.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pelko;
using namespace pelko::test;
using State = JobStage::State;

namespace {

// One expected section; fill is the lit share of that section, not of the whole job.
struct MarkExpectation {
    const char *id;
    State state;
    double fill;
};

struct GaugeCase {
    const char *what;
    // One letter per stage, in the order given: p pending, a active, d done, f failed, s skipped.
    std::string stages; // parse video audio process transcribe translate
    std::optional<double> progress;
    std::vector<MarkExpectation> marks;
};

class ExposureGauge : public ::testing::TestWithParam<GaugeCase> {};

TEST_P(ExposureGauge, SectionsAndFills)
{
    const GaugeCase &c = GetParam();
    PipelineJob job(QStringLiteral("link"), roadSteps());
    shapeStages(job, c.stages);
    job.setProgress(c.progress);
    const QList<ExposureMarks::Mark> marks = ExposureMarks::marks(job);
    // Stops the test on a wrong count, as the loop below indexes both lists by the same position.
    ASSERT_EQ(size_t(marks.size()), c.marks.size()) << c.what;
    for (size_t i = 0; i < c.marks.size(); ++i) {
        EXPECT_EQ(marks[qsizetype(i)].id, QString::fromLatin1(c.marks[i].id)) << c.what;
        EXPECT_EQ(marks[qsizetype(i)].state, c.marks[i].state) << c.what << " " << c.marks[i].id;
        // Fills come from weighted floating-point sums, so they are compared with a small
        // tolerance.
        EXPECT_NEAR(marks[qsizetype(i)].fill, c.marks[i].fill, 1e-9) << c.what << " " << c.marks[i].id;
    }
}

// The progress belongs to the running stage, not to its section: half of the video stage lights
// the download section to 0.425, as its four stages are weighted. A failed stage keeps that share.
// A skipped translation drops its section, so two marks remain, and a NaN progress gives a fill of
// 0.
INSTANTIATE_TEST_SUITE_P(Stages, ExposureGauge, ::testing::Values(
    GaugeCase{"nothing started", "pppppp", {}, {{"download", State::Pending, 0}, {"listen", State::Pending, 0}, {"translate", State::Pending, 0}}},
    GaugeCase{"downloading the video", "dapppp", 0.5, {{"download", State::Active, 0.425}, {"listen", State::Pending, 0}, {"translate", State::Pending, 0}}},
    GaugeCase{"a failed video stage lights to its weighted share", "dfpppp", 0.5, {{"download", State::Failed, 0.425}, {"listen", State::Pending, 0}, {"translate", State::Pending, 0}}},
    GaugeCase{"download done, listening", "ddddap", 0.3, {{"download", State::Done, 1}, {"listen", State::Active, 0.3}, {"translate", State::Pending, 0}}},
    GaugeCase{"skipped translation leaves no section", "ddddas", 0.6, {{"download", State::Done, 1}, {"listen", State::Active, 0.6}}},
    GaugeCase{"a progress that is no number lights nothing", "ddddap", std::nan(""), {{"download", State::Done, 1}, {"listen", State::Active, 0}, {"translate", State::Pending, 0}}},
    GaugeCase{"translating", "ddddda", 0.25, {{"download", State::Done, 1}, {"listen", State::Done, 1}, {"translate", State::Active, 0.25}}}));

TEST(ExposureGauge, AJobWithoutDownloadHasNoDownloadSection)
{
    // Built with a transcription step alone, so the job has one stage and one letter shapes it.
    PipelineJob job(QStringLiteral("film"), {steps::Transcribe{QStringLiteral("en"), {}, {}}}, QUuid::createUuid());
    shapeStages(job, "a");
    const QList<ExposureMarks::Mark> marks = ExposureMarks::marks(job);
    ASSERT_EQ(marks.size(), 1);
    EXPECT_EQ(marks.first().id, QStringLiteral("listen"));
    EXPECT_EQ(marks.first().title, QStringLiteral("语音识别"));
    // The needle shows for an active section even though no progress was set on this job.
    EXPECT_TRUE(marks.first().showsNeedle());
}

TEST(ExposureGauge, ColoursFollowStateAndPause)
{
    const ExposureMarks::Mark active{"listen", "语音识别", State::Active, 0.3};
    const ExposureMarks::Mark failed{"download", "下载", State::Failed, 0.4};
    const ExposureMarks::Mark done{"download", "下载", State::Done, 1};
    const ExposureMarks::Mark pending{"translate", "翻译", State::Pending, 0};
    EXPECT_EQ(ExposureMarks::sectionColor(active, false), Darkroom::amber());
    // Pausing greys out an active section, but a failed one stays coral, so the failure remains
    // visible.
    EXPECT_EQ(ExposureMarks::sectionColor(active, true), Darkroom::textSecondary());
    EXPECT_EQ(ExposureMarks::sectionColor(failed, true), Darkroom::coral());
    EXPECT_EQ(ExposureMarks::titleColor(active, false), Darkroom::amber());
    EXPECT_EQ(ExposureMarks::titleColor(active, true), Darkroom::textSecondary());
    EXPECT_EQ(ExposureMarks::titleColor(done, false), Darkroom::textSecondary());
    EXPECT_EQ(ExposureMarks::titleColor(failed, false), Darkroom::coral());
    EXPECT_EQ(ExposureMarks::titleColor(pending, false), Darkroom::textFaint());
    EXPECT_FALSE(done.showsNeedle());
    EXPECT_FALSE(pending.showsNeedle());
}

TEST(ExposureGauge, TicksAndNeedle)
{
    // Ticks stand 4 apart from 0 and must lie before the end: a width of 4 gets just the one at 0,
    // while 12.5 also gets 4, 8 and 12. A NaN width still yields the tick at 0.
    EXPECT_EQ(ExposureMarks::tickPositions(3), QList<double>{0});
    EXPECT_EQ(ExposureMarks::tickPositions(4), QList<double>{0});
    EXPECT_EQ(ExposureMarks::tickPositions(12.5), (QList<double>{0, 4, 8, 12}));
    EXPECT_EQ(ExposureMarks::tickPositions(std::nan("")), QList<double>{0});
    const ExposureMarks::Mark start{"listen", "语音识别", State::Active, 0};
    const ExposureMarks::Mark half{"listen", "语音识别", State::Active, 0.5};
    // The position is fill * width - 3.5, where 3.5 is half the needle's width; at half of 100
    // this gives 50 - 3.5 = 46.5.
    EXPECT_DOUBLE_EQ(ExposureMarks::needleX(start, 100), -3.5); // centred on the track's left edge
    EXPECT_DOUBLE_EQ(ExposureMarks::needleX(half, 100), 46.5);
}

} // namespace
