/*
 * Checks how a pipeline job is reduced to one phase with an optional progress, and what that phase
 * then offers for display. The first table shapes a job's stages by letters, sets its state,
 * progress and film, and reads the phase back. The other tests build phases directly to check
 * percent text, titles, fill level, tint and equality, with emphasis on NaN, infinity and values
 * outside 0 to 1.
 */
#include "DevelopingPhase.h"
#include "JobShapes.h"

#include "common/Darkroom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pelko;
using namespace pelko::test;
using Kind = DevelopingPhase::Kind;

namespace {

// Each letter of stages sets one stage in the order given: p pending, a active, d done, f failed,
// s skipped. An empty progress means the job reports none.
struct PhaseCase {
    const char *what;
    std::string stages; // parse video audio process transcribe translate
    std::optional<double> progress;
    bool hasFilm;
    PipelineJob::State state;
    Kind kind;
    double phaseProgress;
};

class DevelopingPhaseOfJob : public ::testing::TestWithParam<PhaseCase> {};

TEST_P(DevelopingPhaseOfJob, FollowsTheCurrentStage)
{
    const PhaseCase &c = GetParam();
    PipelineJob job(QStringLiteral("link"), roadSteps());
    shapeStages(job, c.stages);
    job.setState(c.state);
    job.setProgress(c.progress);
    // Having a film means only that the job carries a media ID; a random one will do, as nothing
    // here looks it up.
    if (c.hasFilm)
        job.setMediaID(QUuid::createUuid());
    const DevelopingPhase phase = DevelopingPhase::forJob(&job);
    EXPECT_EQ(phase.kind, c.kind) << c.what;
    // Kinds without progress are compared by kind alone, so the 0 in their rows is a filler and
    // not an expectation.
    if (phase.hasProgress())
        EXPECT_NEAR(phase.progress, c.phaseProgress, 1e-9) << c.what;
}

const auto running = PipelineJob::State::Running;

// A download joins two stages into one fraction: video at 0.5 gives 0.5 × 0.85 = 0.425, and audio
// at 0.5 gives 0.85 + 0.5 × 0.12 = 0.91. A progress of 7 is clamped to 1 first, hence 0.85. A
// failed stage stays the current one ahead of pending stages. With no current stage, the film
// decides between Processing and Reading, and a completed job is Finished even with an active
// stage.
INSTANTIATE_TEST_SUITE_P(Stages, DevelopingPhaseOfJob, ::testing::Values(
    PhaseCase{"link still being read", "pppppp", {}, false, PipelineJob::State::Queued, Kind::Reading, 0},
    PhaseCase{"parse active with a film", "appppp", {}, true, running, Kind::Processing, 0},
    PhaseCase{"video weighs 0.85 of the download", "dapppp", 0.5, false, running, Kind::Downloading, 0.425},
    PhaseCase{"audio after video", "ddappp", 0.5, false, running, Kind::Downloading, 0.91},
    PhaseCase{"progress beyond 1 is clamped in the weighting", "dapppp", 7.0, false, running, Kind::Downloading, 0.85},
    PhaseCase{"merging", "dddapp", 0.2, true, running, Kind::Processing, 0},
    PhaseCase{"recognition", "ddddap", 0.3, true, running, Kind::Listening, 0.3},
    PhaseCase{"recognition without progress", "ddddap", {}, true, running, Kind::Listening, 0},
    PhaseCase{"failed recognition before pending translation", "ddddfp", 0.6, true, PipelineJob::State::Failed,
              Kind::Listening, 0.6},
    PhaseCase{"translation", "ddddda", 0.8, true, running, Kind::Translating, 0.8},
    PhaseCase{"every stage done, film made", "dddddd", {}, true, running, Kind::Processing, 0},
    PhaseCase{"every stage done, no film yet", "dddddd", {}, false, running, Kind::Reading, 0},
    PhaseCase{"skipped stages count as nothing current", "ddddss", {}, true, running, Kind::Processing, 0},
    PhaseCase{"completed whatever the stages say", "dapppp", 0.5, true, PipelineJob::State::Completed, Kind::Finished, 0}));

TEST(DevelopingPhase, FinishedWithoutJobForVideoDownloadsAndRenders)
{
    EXPECT_EQ(DevelopingPhase::forJob(nullptr).kind, Kind::Finished);

    // The job is running with its first stage active and already belongs to a film. A video fetch
    // or a render works on a film that is already there, so its cover must not go back to a
    // developing look.
    PipelineJob fetch(QStringLiteral("film"), {steps::DownloadVideo{downloadOf(QStringLiteral("https://youtu.be/abcdefgh"))}},
                      QUuid::createUuid());
    shapeStages(fetch, "app");
    fetch.setState(PipelineJob::State::Running);
    EXPECT_EQ(DevelopingPhase::forJob(&fetch).kind, Kind::Finished);

    PipelineJob render(QStringLiteral("film"), {steps::Render{}}, QUuid::createUuid());
    shapeStages(render, "a");
    render.setState(PipelineJob::State::Running);
    EXPECT_EQ(DevelopingPhase::forJob(&render).kind, Kind::Finished);
}

struct PercentCase {
    double progress;
    const char *text;
};
class DevelopingPhasePercent : public ::testing::TestWithParam<PercentCase> {};

TEST_P(DevelopingPhasePercent, TruncatesAFiniteClampedFraction)
{
    const DevelopingPhase phase = DevelopingPhase::of(Kind::Listening, GetParam().progress);
    EXPECT_EQ(phase.percentText(), QString::fromUtf8(GetParam().text)) << GetParam().progress;
}

// The percentage is cut off and not rounded, so 0.999 stays at 99% and 100% appears only at the
// end. Finite values are clamped, 1.7 to 100% and −0.4 to 0%, but infinity is treated like NaN and
// gives 0%.
INSTANTIATE_TEST_SUITE_P(Values, DevelopingPhasePercent, ::testing::Values(
    PercentCase{0, "0%"}, PercentCase{0.999, "99%"}, PercentCase{1, "100%"}, PercentCase{0.2999, "29%"},
    PercentCase{1.7, "100%"}, PercentCase{-0.4, "0%"}, PercentCase{std::numeric_limits<double>::quiet_NaN(), "0%"},
    PercentCase{std::numeric_limits<double>::infinity(), "0%"}));

TEST(DevelopingPhase, TitlesLevelsAndTints)
{
    EXPECT_EQ(DevelopingPhase::of(Kind::Downloading).title(), QStringLiteral("下载"));
    EXPECT_EQ(DevelopingPhase::of(Kind::Listening).title(), QStringLiteral("语音识别"));
    EXPECT_EQ(DevelopingPhase::of(Kind::Translating).title(), QStringLiteral("翻译"));
    EXPECT_FALSE(DevelopingPhase::of(Kind::Processing).title());

    EXPECT_DOUBLE_EQ(DevelopingPhase::of(Kind::Processing).level(), 1);
    EXPECT_DOUBLE_EQ(DevelopingPhase::of(Kind::Reading).level(), 0);
    EXPECT_DOUBLE_EQ(DevelopingPhase::of(Kind::Finished).level(), 0);
    EXPECT_DOUBLE_EQ(DevelopingPhase::of(Kind::Translating, 0.4).level(), 0.4);
    // The shader is never handed a value it cannot draw.
    EXPECT_DOUBLE_EQ(DevelopingPhase::of(Kind::Downloading, std::nan("")).level(), 0);

    const QColor blue = QColor::fromRgb(0x8C, 0xB3, 0xFF);
    const QColor pink = QColor::fromRgb(0xFF, 0x8C, 0x99);
    // rgb() gives an opaque value, so these comparisons leave the alpha of the tint out.
    EXPECT_EQ(DevelopingPhase::of(Kind::Downloading, 0.5).glowTint().rgb(), blue.rgb());
    EXPECT_EQ(DevelopingPhase::of(Kind::Reading).glowTint().rgb(), blue.rgb());
    EXPECT_EQ(DevelopingPhase::of(Kind::Processing).glowTint().rgb(), blue.rgb());
    EXPECT_EQ(DevelopingPhase::of(Kind::Listening, 0.5).glowTint().rgb(), Darkroom::amber().rgb());
    EXPECT_EQ(DevelopingPhase::of(Kind::Translating, 0.5).glowTint().rgb(), pink.rgb());
    EXPECT_EQ(DevelopingPhase::of(Kind::Finished).glowTint().rgb(), pink.rgb());
}

TEST(DevelopingPhase, EqualityComparesProgressOnlyWhereThereIsOne)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(DevelopingPhase::of(Kind::Downloading, 0.5), DevelopingPhase::of(Kind::Downloading, 0.5));
    EXPECT_NE(DevelopingPhase::of(Kind::Downloading, 0.5), DevelopingPhase::of(Kind::Downloading, 0.6));
    EXPECT_NE(DevelopingPhase::of(Kind::Downloading, 0.5), DevelopingPhase::of(Kind::Listening, 0.5));
    // NaN never equals itself, so two such phases differ where progress counts. Reading ignores
    // its progress, which makes NaN and 0.3 equal there.
    EXPECT_NE(DevelopingPhase::of(Kind::Listening, nan), DevelopingPhase::of(Kind::Listening, nan));
    EXPECT_EQ(DevelopingPhase::of(Kind::Reading, nan), DevelopingPhase::of(Kind::Reading, 0.3));
}

} // namespace
