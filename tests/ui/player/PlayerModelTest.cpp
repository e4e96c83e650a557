/*
 * Runs the player model against a fake engine and checks how stored positions, seeks, speeds,
 * shuttle steps and stream changes turn into engine calls and back into the model's state.
 * Commands go from the model to the engine, which records seeks and rates. Time comes back only
 * when a test calls report, advance or finishLoading, so nothing depends on a real clock. The
 * fixture connects both to a media item and counts saves and display requests. Loading has to
 * finish before the engine's times count.
 */
#include "PlayerModel.h"

#include "FakePlaybackEngine.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::FakePlaybackEngine;

namespace {

// A model with its engine and the things it writes to. The save callback holds this object and the
// display recorder points at one of its members, so a Fixture must stay where it was built.
struct Fixture {
    explicit Fixture(double storedDuration = 100, double position = 0, float speed = 1)
    {
        item = MediaItem::create(QUuid::createUuid(), "F", std::nullopt,
                                 QUrl::fromLocalFile(test::TestEnvironment::makeFolder("film")), QDateTime());
        // Duration and position are stored before the model exists, so they are in place whenever
        // the model reads them.
        item->setDuration(storedDuration);
        item->setPlaybackPosition(position);
        auto made = std::make_unique<FakePlaybackEngine>();
        // Ownership moves into the model below. The plain pointer kept here lets tests steer the
        // engine and is valid only as long as the model lives.
        engine = made.get();
        // A stored duration of 0 stands for an unknown length, which the engine reports as NAN.
        engine->itemLength = storedDuration > 0 ? storedDuration : NAN;
        model = std::make_unique<PlayerModel>(item, std::move(made), PlaybackSource{QUrl("file:///f.mp4"), {}},
                                              SubtitleSelection{}, speed, [this] { ++saves; },
                                              std::make_unique<test::RecordingDisplayAwake>(&display));
        // Loading finishes only after the model is complete, so the model is there to react to it.
        engine->finishLoading();
    }

    MediaItem::Ptr item;
    FakePlaybackEngine *engine = nullptr;
    std::unique_ptr<PlayerModel> model;
    int saves = 0;
    QList<QString> display;
};

struct ResumeCase {
    double position;
    double duration;
    double expected;
};
class PlayerModelResume : public ::testing::TestWithParam<ResumeCase> {};

// A position is resumed when it lies beyond 5 seconds and leaves enough film: 5.1 of 10.2 resumes,
// while 5.1 of 10 leaves only 4.9 and starts at 0. With an unknown duration the check against the
// end is dropped, so 500 is kept.
TEST_P(PlayerModelResume, StartsFromTheStoredPositionOnlyWhenResumable)
{
    const ResumeCase c = GetParam();
    Fixture f(c.duration, c.position);
    EXPECT_DOUBLE_EQ(f.model->currentTime(), c.expected);
    if (c.expected > 0) {
        ASSERT_FALSE(f.engine->seeks.isEmpty());
        // The model's time alone would not show that the engine moved, so its first recorded seek
        // is checked too.
        EXPECT_DOUBLE_EQ(f.engine->seeks.first(), c.expected);
    }
}
INSTANTIATE_TEST_SUITE_P(Positions, PlayerModelResume, ::testing::Values(
    ResumeCase{5.0, 100, 0}, ResumeCase{5.1, 100, 5.1}, ResumeCase{5.1, 10.2, 5.1}, ResumeCase{5.1, 10.0, 0},
    ResumeCase{94, 100, 94}, ResumeCase{96, 100, 0}, ResumeCase{500, 0, 500}));

struct ToggleCase {
    double beforeEnd;
    double expectedStart;
};
class PlayerModelToggleAtEnd : public ::testing::TestWithParam<ToggleCase> {};

// The limit itself counts as the end: 0.5 seconds before it restarts at 0, while 0.6 seconds
// before it plays on from 59.4.
TEST_P(PlayerModelToggleAtEnd, RestartsOnlyWithinHalfASecondOfTheEnd)
{
    Fixture f(60);
    f.model->seek(60 - GetParam().beforeEnd);
    f.model->togglePlayPause();
    EXPECT_NEAR(f.model->currentTime(), GetParam().expectedStart, 1e-9);
    EXPECT_TRUE(f.model->isPlaying());
    EXPECT_EQ(f.engine->currentRate, 1);
}
INSTANTIATE_TEST_SUITE_P(NearTheEnd, PlayerModelToggleAtEnd,
                         ::testing::Values(ToggleCase{0.4, 0}, ToggleCase{0.5, 0}, ToggleCase{0.6, 59.4}));

struct SaveCase {
    double duration;
    double stoppedAt;
    double saved;
};
class PlayerModelSave : public ::testing::TestWithParam<SaveCase> {};

// With 100 seconds, stopping at 96 leaves 4 and stores 0, so the next start is from the beginning.
// There is no lower limit when saving: 3 is stored as 3, although resuming would ignore it. An
// unknown duration stores the position unchanged.
TEST_P(PlayerModelSave, StopSavesThePositionExceptInTheLastFiveSeconds)
{
    const SaveCase c = GetParam();
    Fixture f(c.duration);
    f.engine->itemLength = NAN; // keep the stored duration
    f.model->seek(c.stoppedAt);
    // Loading and seeking may already have saved, so the count restarts here and the 1 below
    // belongs to stop alone.
    f.saves = 0;
    f.model->stop();
    EXPECT_DOUBLE_EQ(f.item->playbackPosition(), c.saved);
    EXPECT_TRUE(f.item->lastPlayedAt().has_value());
    EXPECT_EQ(f.saves, 1);
}
INSTANTIATE_TEST_SUITE_P(Positions, PlayerModelSave, ::testing::Values(
    SaveCase{100, 96, 0}, SaveCase{100, 94, 94}, SaveCase{0, 99, 99}, SaveCase{100, 3, 3}));

// NAN in landed is a marker that the position must not change, since no real position can have
// that value.
struct SeekCase {
    double duration;
    double target;
    double landed;
};
class PlayerModelSeek : public ::testing::TestWithParam<SeekCase> {};

TEST_P(PlayerModelSeek, ClampsToTheFilmAndIgnoresTargetsThatAreNotFinite)
{
    const SeekCase c = GetParam();
    Fixture f(c.duration);
    // Moves away from 0 first, so that an ignored target can be told from one clamped to the
    // start.
    f.model->seek(1);
    const double before = f.model->currentTime();
    f.model->seek(c.target);
    // Infinity is ignored rather than clamped to 60. With an unknown duration there is no upper
    // limit, so 100 is reached.
    EXPECT_DOUBLE_EQ(f.model->currentTime(), std::isnan(c.landed) ? before : c.landed);
}
INSTANTIATE_TEST_SUITE_P(Targets, PlayerModelSeek, ::testing::Values(
    SeekCase{60, -3, 0}, SeekCase{60, 75, 60}, SeekCase{0, 100, 100}, SeekCase{60, NAN, NAN},
    SeekCase{60, INFINITY, NAN}, SeekCase{60, -INFINITY, NAN}));

TEST(PlayerModel, ShuttleGoesOneTwoFourFourAndStepsBackWithoutReversePlay)
{
    Fixture f(100, 0, 1.5f);
    f.model->play();
    EXPECT_EQ(f.engine->currentRate, 1.5);
    QList<double> rates;
    // From 1.5 the presses go to 2, then 4, then stay at 4. The shuttle rate is separate from the
    // chosen speed, which is still 1.5 afterwards.
    for (int press = 0; press < 3; ++press) {
        f.model->shuttle(true);
        rates << f.engine->currentRate;
    }
    EXPECT_EQ(rates, (QList<double>{2, 4, 4}));
    EXPECT_TRUE(f.model->isShuttling());
    EXPECT_FLOAT_EQ(f.model->speed(), 1.5f);

    f.model->seek(10);
    // An engine that cannot play backwards gets a pause and one frame back instead, 1/24 of a
    // second in the fake.
    f.model->shuttle(false);
    EXPECT_EQ(f.engine->currentRate, 0);
    EXPECT_FALSE(f.model->isPlaying());
    EXPECT_NEAR(f.model->currentTime(), 10 - 1 / 24.0, 1e-9);

    // With reverse play available the same call runs backwards at −1 and then −2. A forward press
    // from there goes straight to 1 rather than slowing down step by step.
    f.engine->reverse = true;
    f.model->shuttle(false);
    EXPECT_EQ(f.engine->currentRate, -1);
    f.model->shuttle(false);
    EXPECT_EQ(f.engine->currentRate, -2);
    f.model->shuttle(true);
    EXPECT_EQ(f.engine->currentRate, 1);
}

TEST(PlayerModel, ApplySpeedChangesTheRunningRateOnlyWhenPlayingAtTheOldSpeed)
{
    Fixture paused;
    paused.model->applySpeed(1.5f);
    EXPECT_EQ(paused.engine->currentRate, 0);
    // The new speed is handed over as the default rate even while paused, without starting
    // playback. The next play uses it.
    EXPECT_EQ(paused.engine->defaultRate, 1.5);
    paused.model->play();
    EXPECT_EQ(paused.engine->currentRate, 1.5);

    Fixture playing;
    playing.model->play();
    playing.model->applySpeed(1.25f);
    EXPECT_EQ(playing.engine->currentRate, 1.25);
    EXPECT_FLOAT_EQ(playing.model->rate(), 1.25f);

    Fixture shuttling;
    shuttling.model->play();
    shuttling.model->shuttle(true); // 1 → 2
    // The running rate of 2 comes from the shuttle and not from the speed, so it is left alone.
    // Only the default changes.
    shuttling.model->applySpeed(0.5f);
    EXPECT_EQ(shuttling.engine->currentRate, 2);
    EXPECT_EQ(shuttling.engine->defaultRate, 0.5);
}

TEST(PlayerModel, StepTakesTheTimeTheEngineReportsAfterTheStep)
{
    Fixture f;
    f.model->seek(3);
    f.model->play();
    // A step also pauses. The two steps add up: one frame forward and two back end one frame
    // before 3.
    f.model->step(1);
    EXPECT_NEAR(f.model->currentTime(), 3 + 1 / 24.0, 1e-9);
    EXPECT_FALSE(f.model->isPlaying());
    f.model->step(-2);
    EXPECT_NEAR(f.model->currentTime(), 3 - 1 / 24.0, 1e-9);

    // Without an item the engine has no frame to step to, so the time must stay as it was.
    f.engine->item = false;
    f.model->step(5);
    EXPECT_NEAR(f.model->currentTime(), 3 - 1 / 24.0, 1e-9);
}

TEST(PlayerModel, WaitingForAStreamReadsAsPlayingAndHoldsTheDisplayAwake)
{
    Fixture f;
    // From here on play only records the wish to play: the model says it is playing while the
    // engine stays at 0. The display request follows the model's view, so the screen stays on
    // during the wait.
    f.model->setWaitsForStream(true);
    f.model->play();
    EXPECT_TRUE(f.model->isPlaying());
    EXPECT_TRUE(f.model->isWaitingForStream());
    EXPECT_EQ(f.engine->currentRate, 0);
    EXPECT_EQ(f.display, (QList<QString>{"begin Playing video"}));

    f.model->pause();
    EXPECT_FALSE(f.model->isPlaying());
    EXPECT_EQ(f.display, (QList<QString>{"begin Playing video", "end"}));

    // The stream opens while waiting: the new source plays on from the play head.
    f.model->seek(20);
    f.model->togglePlayPause();
    EXPECT_TRUE(f.model->isWaitingForStream());
    // A toggle during the wait withdraws the wish to play, just as it would pause a running film.
    f.model->togglePlayPause();
    EXPECT_FALSE(f.model->isWaitingForStream());
    f.model->play();
    // The wait is lifted before the source is replaced. The pending play is then carried out on
    // the new source.
    f.model->setWaitsForStream(false);
    f.model->replaceSource(PlaybackSource{QUrl("http://127.0.0.1/stream.m3u8"), {}});
    EXPECT_EQ(f.engine->seeks.last(), 20);
    EXPECT_EQ(f.engine->currentRate, 1);
    EXPECT_FALSE(f.model->isWaitingForStream());
    EXPECT_TRUE(f.model->isPlaying());
}

TEST(PlayerModel, ASwapWhilePausedDoesNotStartPlayback)
{
    Fixture f;
    // Waiting can only interrupt a film that plays, so the call has no effect on a paused one.
    // Otherwise the swap below would start playback.
    f.model->setWaitingForStream(true);
    EXPECT_FALSE(f.model->isWaitingForStream());
    f.model->replaceSource(PlaybackSource{QUrl("http://127.0.0.1/stream.m3u8"), {}});
    EXPECT_EQ(f.engine->currentRate, 0);
    EXPECT_FALSE(f.model->isPlaying());

    // Renewal pauses a playing film in its waiting state; the end of the wait resumes it.
    f.engine->finishLoading();
    f.model->play();
    f.model->setWaitingForStream(true);
    EXPECT_TRUE(f.model->isWaitingForStream());
    EXPECT_TRUE(f.model->isPlaying());
    EXPECT_EQ(f.engine->currentRate, 0);
    f.model->setWaitingForStream(false);
    EXPECT_EQ(f.engine->currentRate, 1);
}

TEST(PlayerModel, SavesEveryFiveSecondsButNeverThePlayHeadOfASourceStillLoading)
{
    Fixture f(100, 40);
    // Position 40 was resumed during loading, and the interval of five seconds counts from this
    // save.
    EXPECT_EQ(f.saves, 1); // the first report after a resume saves the same place
    f.model->play();
    f.saves = 0;
    // 49 steps of 0.1 make 4.9 seconds, just under the interval. The 0.21 after the loop brings it
    // to 5.11 and triggers exactly one save.
    for (int i = 0; i < 49; ++i)
        f.engine->advance(0.1);
    EXPECT_EQ(f.saves, 0);
    f.engine->advance(0.21);
    EXPECT_EQ(f.saves, 1);
    EXPECT_NEAR(f.item->playbackPosition(), 45.11, 1e-6);

    // An item swap: the engine reports 0 until the new source has loaded.
    f.model->replaceSource(PlaybackSource{QUrl("http://127.0.0.1/stream.m3u8"), {}});
    f.engine->report();
    // Taking over these early reports would replace the play head, and later the stored position,
    // with a time near 0.
    f.engine->advance(0.1);
    EXPECT_NEAR(f.model->currentTime(), 45.11, 1e-6);
    EXPECT_NEAR(f.item->playbackPosition(), 45.11, 1e-6);
    f.engine->finishLoading();
    EXPECT_NEAR(f.model->currentTime(), 45.11, 1e-6);
}

TEST(PlayerModel, TicksTakeTheItemsDurationAndNotifyOnlyOnChange)
{
    // Starts without any length, so the first one the engine reports is a real change. Five ticks
    // with the same length must then notify once.
    Fixture f(0);
    QSignalSpy durations(f.model.get(), &PlayerModel::durationChanged);
    QSignalSpy playing(f.model.get(), &PlayerModel::isPlayingChanged);
    f.engine->itemLength = 12.5;
    f.model->play();
    for (int i = 0; i < 5; ++i)
        f.engine->advance(0.1);
    EXPECT_DOUBLE_EQ(f.model->duration(), 12.5);
    EXPECT_EQ(durations.count(), 1);
    EXPECT_EQ(playing.count(), 1);
    // A length that becomes unknown again does not erase the known one, and a time that is not a
    // number is skipped in the same way below.
    f.engine->itemLength = NAN;
    f.engine->advance(0.1);
    EXPECT_DOUBLE_EQ(f.model->duration(), 12.5);
    f.engine->time = NAN;
    f.engine->report();
    EXPECT_NEAR(f.model->currentTime(), 0.6, 1e-9);
}

TEST(PlayerModel, StopTwicePausesAndSavesAgainAndFollowsTheEngineNoMore)
{
    Fixture f;
    f.model->play();
    f.engine->advance(1);
    f.saves = 0;
    f.model->stop();
    // The second stop is not a no-op: it saves again, which brings the count to 2.
    f.model->stop();
    EXPECT_EQ(f.saves, 2);
    EXPECT_FALSE(f.model->isPlaying());
    EXPECT_EQ(f.display.last(), "end");
    // The engine still reports after the stop, but the model no longer listens and stays at 1.
    f.engine->time = 30;
    f.engine->report();
    EXPECT_DOUBLE_EQ(f.model->currentTime(), 1);
}

} // namespace
