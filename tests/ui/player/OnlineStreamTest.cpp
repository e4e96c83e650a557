// The online stream controller driving a player model over the fake engine.
#include "PlayerModel.h"

#include "FakePlaybackEngine.h"
#include "async/Sleep.h"
#include "online/OnlineStream.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::FakePlaybackEngine;

namespace {

// Follows an OnlineStream from attach through resolving an address to playing it, retrying, giving
// up or renewing it. StreamFixture joins a film with local sound, a PlayerModel over a fake engine
// and a loopback site, and its resolver fails or succeeds by a script. Tests set the script, call
// makeStream and then attach, which starts the work; results arrive through the event loop, by a
// status signal or settle. This recorder keeps the usage events so that they can be compared as
// text.
struct RecordingUsage {
    QStringList events;
};

// The engine pointer is borrowed from the model, which owns it. The stream is declared after the
// model it is attached to and so is destroyed before it.
struct StreamFixture {
    explicit StreamFixture(bool removed = false)
    {
        const QString folder = test::TestEnvironment::makeFolder("film");
        item = MediaItem::create(QUuid::createUuid(), "F", QString("https://www.bilibili.com/video/BV1"),
                                 QUrl::fromLocalFile(folder), QDateTime());
        // The local file is sound alone. Its name must be set before videoURL() is dereferenced
        // below.
        item->setVideoFileName(QString("audio.m4a"));
        item->setDuration(100);
        if (removed)
            item->setOnlineIssue(OnlineIssue::Removed);
        auto made = std::make_unique<FakePlaybackEngine>();
        engine = made.get();
        model = std::make_unique<PlayerModel>(item, std::move(made), PlaybackSource{*item->videoURL(), {}},
                                              SubtitleSelection{}, 1.0f, [] {}, nullptr);
        // The fake is told when a load is done, so the local sound is ready before any stream is
        // attached.
        engine->finishLoading();
        site.route("/v.mp4", test::HttpResponse::file("no index in here"));
    }

    void makeStream()
    {
        // Apart from the constructor, so that a test can prepare the script first. The lambdas
        // read failures and expires at each resolution, so later changes count as well.
        stream = std::make_unique<OnlineStream>(
            item, 720,
            [this](QString, int, CancelToken token) -> Task<StreamSource> {
                // yt-dlp answers from another process, never within the call that asks: a
                // resolution that ended there would come before the test looks.
                co_await sleepFor(std::chrono::milliseconds(0), token);
                // Counted before the lookup, so the first resolution reads entry 0. Only an entry
                // with text throws; past the end of the list each resolution succeeds.
                ++resolutions;
                if (resolutions <= failures.size() && !failures[resolutions - 1].isEmpty())
                    throw AppError("不行", failures[resolutions - 1]);
                StreamSource source;
                source.video = {site.url("/v.mp4"), "avc1", {}};
                source.expires = expires;
                co_return source;
            },
            [this](OnlineIssue) { ++issues; },
            [](const std::exception &error) { return static_cast<const AppError &>(error).reasonCode(); },
            [this](const QString &event, const QVariantMap &properties) {
                // Event and reason become one string, such as "online_stream_failed network",
                // which the failure table lists.
                usage.events << event + " " + properties.value("reason").toString();
            },
            OnlineStream::Retry{3, 5, 10});
    }

    // Settles queued work and retry timers.
    void settle(int ms = 200)
    {
        // Runs the event loop for the given time. The spy waits a second longer than the timer, so
        // the timer is what normally ends it.
        QTimer timer;
        timer.setSingleShot(true);
        QSignalSpy done(&timer, &QTimer::timeout);
        timer.start(ms);
        done.wait(ms + 1000);
    }

    test::LoopbackServer site;
    MediaItem::Ptr item;
    FakePlaybackEngine *engine = nullptr;
    std::unique_ptr<PlayerModel> model;
    std::unique_ptr<OnlineStream> stream;
    RecordingUsage usage;
    QStringList failures;
    // A day ahead, so no renewal falls due unless a test brings the time closer.
    QDateTime expires = QDateTime::currentDateTimeUtc().addDays(1);
    int resolutions = 0;
    int issues = 0;
};

TEST(OnlineStream, ARemovedFilmStartsUnavailableAndResolvesNothing)
{
    StreamFixture f(true);
    f.makeStream();
    f.stream->attach(f.model.get());
    // Gives a resolution that should not happen the time to show itself in the count.
    f.settle(50);
    EXPECT_EQ(f.stream->status(), OnlineStream::Status::Unavailable);
    EXPECT_EQ(f.resolutions, 0);
    EXPECT_FALSE(f.model->waitsForStream());
    EXPECT_EQ(f.stream->siteName(), "B 站");
}

TEST(OnlineStream, APlayWhileConnectingWaitsAndTheStreamPlaysOnFromThePlayHead)
{
    StreamFixture f;
    // The remote file has no index: without a separate audio track it plays directly.
    f.makeStream();
    // Set before attaching, so the stream has to take over the play head from the local sound.
    f.model->seek(30);
    f.stream->attach(f.model.get());
    EXPECT_TRUE(f.model->waitsForStream());
    // The wish to play is kept while the rate stays at 0; the stream's arrival turns it into a
    // rate of 1 with no second play.
    f.model->play();
    EXPECT_TRUE(f.model->isWaitingForStream());
    EXPECT_EQ(f.engine->currentRate, 0);
    // Made after attach has returned, so the first signal it sees is the one for the finished
    // connection.
    QSignalSpy status(f.stream.get(), &OnlineStream::statusChanged);
    ASSERT_TRUE(status.wait(10000));
    EXPECT_EQ(f.stream->status(), OnlineStream::Status::Live);
    EXPECT_TRUE(f.stream->isOnStream());
    EXPECT_EQ(f.engine->loads.last().url, f.site.url("/v.mp4"));
    EXPECT_EQ(f.engine->seeks.last(), 30);
    EXPECT_EQ(f.engine->currentRate, 1);
    EXPECT_FALSE(f.model->waitsForStream());
    f.stream->stop();
}

// One row: what each resolution in turn answers, then the status, the counts and the events
// expected at the end.
struct FailureCase {
    const char *name;
    QStringList failures;
    OnlineStream::Status status;
    int resolutions;
    int issues;
    QStringList events;
};
class OnlineStreamFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(OnlineStreamFailures, BackOffConfirmRemovalsAndFallBackToTheLocalSound)
{
    const FailureCase &c = GetParam();
    StreamFixture f;
    f.failures = c.failures;
    f.makeStream();
    f.stream->attach(f.model.get());
    f.model->play();
    // Long enough for all the retries, whose delays the fixture keeps short.
    f.settle(300);
    EXPECT_EQ(f.stream->status(), c.status) << c.name;
    EXPECT_EQ(f.resolutions, c.resolutions) << c.name;
    EXPECT_EQ(f.issues, c.issues) << c.name;
    EXPECT_EQ(f.usage.events, c.events) << c.name;
    // Rows that end on the stream skip this part, as there the waiting ends by the stream itself.
    if (OnlineStream::isFailure(c.status)) {
        // Never on the stream: the waiting ends and the local sound plays.
        EXPECT_FALSE(f.model->isWaitingForStream()) << c.name;
        EXPECT_EQ(f.engine->currentRate, 1) << c.name;
    }
    f.stream->stop();
}
// A missing sign-in is not retried, while other errors and a lost network stop after 3
// resolutions, so the fourth entry of "always failing" is never read. A removal is believed only
// when a second resolution repeats it; then one issue is reported. A row that recovers leaves no
// usage event.
INSTANTIATE_TEST_SUITE_P(Reasons, OnlineStreamFailures, ::testing::Values(
    FailureCase{"sign-in", {"login_required"}, OnlineStream::Status::NeedsSignIn, 1, 0, {"online_stream_failed login_required"}},
    FailureCase{"transient then fine", {"other: x 0", ""}, OnlineStream::Status::Live, 2, 0, {}},
    FailureCase{"always failing", {"other: x 0", "other: x 0", "other: x 0", "other: x 0"}, OnlineStream::Status::Failed, 3, 0,
                {"online_stream_failed other: x 0"}},
    FailureCase{"network", {"network", "network", "network"}, OnlineStream::Status::Offline, 3, 0, {"online_stream_failed network"}},
    FailureCase{"removal confirmed", {"video_unavailable", "video_unavailable"}, OnlineStream::Status::Unavailable, 2, 1,
                {"online_stream_failed video_unavailable"}},
    FailureCase{"removal not confirmed", {"video_unavailable", ""}, OnlineStream::Status::Live, 2, 0, {}}));

TEST(OnlineStream, RenewsALiveStreamBeforeItsAddressExpiresOnlyWhilePlaying)
{
    StreamFixture f;
    // Close enough to expiry to be renewed, so the pause alone explains why the count stays at 1.
    f.expires = QDateTime::currentDateTimeUtc().addSecs(30);
    f.makeStream();
    f.stream->attach(f.model.get());
    QSignalSpy status(f.stream.get(), &OnlineStream::statusChanged);
    ASSERT_TRUE(status.wait(10000));
    ASSERT_EQ(f.stream->status(), OnlineStream::Status::Live);
    f.engine->finishLoading();
    f.settle(50);
    EXPECT_EQ(f.resolutions, 1); // paused: not renewed

    // Changed before the renewal so that the new address lasts; the live stream still carries the
    // 30 s one.
    f.expires = QDateTime::currentDateTimeUtc().addDays(1);
    f.model->play();
    // Called directly, so the test does not depend on when the stream would check by itself.
    f.stream->checkExpiry();
    EXPECT_EQ(f.stream->status(), OnlineStream::Status::Reconnecting);
    EXPECT_TRUE(f.model->isWaitingForStream());
    EXPECT_EQ(f.engine->currentRate, 0);
    // The change to Reconnecting was signalled inside checkExpiry, so this wait ends with the next
    // one, back to Live.
    ASSERT_TRUE(status.wait(10000));
    EXPECT_EQ(f.stream->status(), OnlineStream::Status::Live);
    EXPECT_EQ(f.resolutions, 2);
    EXPECT_EQ(f.engine->currentRate, 1);
    f.stream->stop();
    EXPECT_FALSE(f.model->waitsForStream());
}

} // namespace
