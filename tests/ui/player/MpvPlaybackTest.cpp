// The player model over the real libmpv (no picture, no sound device), local and online.
#include "FakeScreenSaver.h"
#include "MpvEngine.h"
#include "PlayerModel.h"

#include "online/OnlineStream.h"
#include "online/PlaylistLoader.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace pelko;
using pelko::test::FakeScreenSaver;

namespace {

// Runs PlayerModel over a real MpvEngine and checks seeking, stepping, swapping sources, failures,
// the screen saver and online playback. Each test makes an engine, keeps a plain pointer to it and
// moves the ownership into the model, so the pointer holds only while the model lives. Commands
// mostly go through the model, while waitFor runs the event loop until the engine has caught up,
// since mpv answers later and not within the call. Times are compared to within one frame of the
// 24 fps clips, the constant below.
constexpr double frame = 1 / 24.0;

QString clip24()
{
    // At 24 frames a second, -g 12 puts a keyframe at least every half second, so an exact seek
    // has little to decode before its target.
    return test::MediaFixtures::make("clip24.mp4", {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=24:duration=6",
                                                    "-c:v", "libx264", "-g", "12", "-pix_fmt", "yuv420p"});
}

std::unique_ptr<MpvEngine> silentEngine()
{
    // mpv's "null" output throws the sound away but still keeps time, so playback runs at its
    // normal speed on a machine without sound.
    return std::make_unique<MpvEngine>(MpvEngine::Options{false, "null"});
}

// Waits until `done` holds after some report of the engine.
bool waitFor(PlaybackEngine *engine, const std::function<bool()> &done, int timeoutMs = 15000)
{
    // The condition is tested before the first wait, so one that already holds returns at once.
    QSignalSpy reports(engine, &PlaybackEngine::timeReported);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // A report ends the wait early. Without one the condition is still tested again after 200
        // ms, which catches changes that come with no time report.
        reports.wait(200);
    }
    return true;
}

// The item lends the model an identity, a folder and a duration; what is played is handed to the
// model separately. With the default duration of 0, a length seen later in the model must have
// come from the opened file.
MediaItem::Ptr film(double duration = 0)
{
    auto item = MediaItem::create(QUuid::createUuid(), "F", std::nullopt,
                                  QUrl::fromLocalFile(test::TestEnvironment::makeFolder("film")), QDateTime());
    item->setDuration(duration);
    return item;
}

TEST(MpvPlayback, SeeksExactlyAndStepsOneFrame)
{
    auto made = silentEngine();
    // Taken before the move below, which leaves the unique_ptr empty.
    MpvEngine *engine = made.get();
    PlayerModel model(film(), std::move(made), {QUrl::fromLocalFile(clip24()), {}}, {}, 1.0f, [] {}, nullptr);
    ASSERT_TRUE(waitFor(engine, [&] { return !engine->isLoading() && model.duration() > 5.9; }));

    model.seek(3.5);
    ASSERT_TRUE(waitFor(engine, [&] { return std::abs(engine->itemTime() - 3.5) < frame; }));
    EXPECT_NEAR(model.currentTime(), 3.5, frame);
    // The step is measured from where the seek really landed, which may be up to a frame away from
    // 3.5.
    const double landed = engine->itemTime();

    model.step(1);
    // Half a frame is enough to tell the next frame from the present one; the exact distance,
    // about 0.0417 s, is checked after the wait.
    ASSERT_TRUE(waitFor(engine, [&] { return engine->itemTime() > landed + frame / 2; }));
    EXPECT_NEAR(engine->itemTime() - landed, frame, 0.002);
    EXPECT_NEAR(model.currentTime(), engine->itemTime(), 1e-9);
    EXPECT_FALSE(model.isPlaying());

    // Playing to the end pauses there; the next toggle starts again from 0.
    model.seek(5.8);
    model.play();
    // The end is reported by the engine and the pause by the model, so both have to be waited for.
    ASSERT_TRUE(waitFor(engine, [&] { return engine->endReached() && !model.isPlaying(); }));
    model.togglePlayPause();
    // A time under 1 s tells a new start from a play head still standing near 6 s.
    ASSERT_TRUE(waitFor(engine, [&] { return model.isPlaying() && engine->itemTime() < 1; }));
}

TEST(MpvPlayback, ASwappedSourceNeverReportsThePlayHeadAtZero)
{
    auto item = film(6);
    auto made = silentEngine();
    MpvEngine *engine = made.get();
    PlayerModel model(item, std::move(made), {QUrl::fromLocalFile(clip24()), {}}, {}, 1.0f, [] {}, nullptr);
    ASSERT_TRUE(waitFor(engine, [&] { return !engine->isLoading(); }));
    model.seek(2.5);
    ASSERT_TRUE(waitFor(engine, [&] { return std::abs(engine->itemTime() - 2.5) < frame; }));

    // Recording starts once the seek has settled, so every time in the list belongs to the swap. A
    // single 0 reported during loading would fail the loop below.
    QList<double> reported;
    QObject::connect(engine, &PlaybackEngine::timeReported, [&](double t) { reported << t; });
    model.replaceSource({QUrl::fromLocalFile(clip24()), {}});
    // At least one report is required, or the loop would pass without checking anything.
    ASSERT_TRUE(waitFor(engine, [&] { return !engine->isLoading() && !reported.isEmpty(); }));
    for (double t : reported)
        EXPECT_NEAR(t, 2.5, frame);
    EXPECT_NEAR(model.currentTime(), 2.5, frame);
}

// Without a sound device (JACK's server never runs here), a film of sound alone plays on
// silently; a file that is no film fails with mpv's reason.
TEST(MpvPlayback, PlaysSoundAloneWithoutADeviceAndSaysWhyAFileDoesNotPlay)
{
    auto made = std::make_unique<MpvEngine>(MpvEngine::Options{false, "jack"});
    MpvEngine *engine = made.get();
    QSignalSpy failed(engine, &PlaybackEngine::itemFailed);
    PlayerModel model(film(), std::move(made),
                      {QUrl::fromLocalFile(test::MediaFixtures::path(test::MediaFixtures::Kind::AudioOnly)), {}}, {}, 1.0f,
                      [] {}, nullptr);
    ASSERT_TRUE(waitFor(engine, [&] { return !engine->isLoading() && model.duration() > 1.9; }));
    model.play();
    ASSERT_TRUE(waitFor(engine, [&] { return engine->itemTime() > 0.5; }));
    // The missing device is told through playsSilently and not as a failure, so the film keeps its
    // running clock.
    EXPECT_TRUE(engine->playsSilently());
    EXPECT_TRUE(failed.isEmpty());

    const QString noFilm = test::TestEnvironment::makeFolder("noise") + "/noise.mp4";
    QFile bytes(noFilm);
    ASSERT_TRUE(bytes.open(QIODevice::WriteOnly));
    // Unsigned multiplication wraps around, so the file holds the same hexadecimal text on every
    // run.
    for (int i = 0; i < 4096; ++i)
        bytes.write(QByteArray::number(i * 2654435761u, 16));
    bytes.close();
    // Loaded through the engine directly, since only its report of the failure matters here.
    engine->load({QUrl::fromLocalFile(noFilm), {}});
    ASSERT_TRUE(failed.wait(15000));
    EXPECT_EQ(failed.first().first().toString(), "文件已损坏，或不是可以识别的音视频格式");
    // A failure has to end the loading too, or a view would wait for ever.
    EXPECT_FALSE(engine->isLoading());
}

// A film whose file goes bad after it opened: cut short, or overwritten with zeros. The play
// head stops where the file failed and the failure is said, as at opening; never a clock that
// stands while the film reads as playing.
TEST(MpvPlayback, AFileThatFailsWhilePlayingStopsThePlayHeadAndSaysWhy)
{
    // Long enough that the play head is far from the end when the file is damaged.
    const QString source = test::MediaFixtures::make("long24.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=24:duration=40",
                                                                    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    const struct {
        const char *damage;
        // The functions return nothing because ASSERT macros can only stand in a void function.
        std::function<void(const QString &)> apply;
    } table[] = {
        {"cut", [](const QString &path) { ASSERT_TRUE(QFile::resize(path, 300'000)); }},
        {"zeros", [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek(300'000));
             // Overwriting keeps the file's size, so reads still succeed but bring zeros. Cutting
             // makes them come to an end too early.
             const QByteArray zeros(int(file.size() - 300'000), '\0');
             ASSERT_EQ(file.write(zeros), zeros.size());
         }},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.damage);
        const QString path = test::TestEnvironment::makeFolder(QStringLiteral("bad-%1").arg(row.damage)) + "/film.mp4";
        // Each row damages its own copy, which leaves the shared clip whole for the next one.
        ASSERT_TRUE(QFile::copy(source, path));
        auto made = silentEngine();
        MpvEngine *engine = made.get();
        QSignalSpy failed(engine, &PlaybackEngine::itemFailed);
        PlayerModel model(film(), std::move(made), {QUrl::fromLocalFile(path), {}}, {}, 1.0f, [] {}, nullptr);
        // Generous: the whole suite runs at once on CI, and this opens a 40 s film.
        ASSERT_TRUE(waitFor(engine, [&] { return !engine->isLoading() && model.duration() > 39; }, 60000))
            << "loading " << engine->isLoading() << ", duration " << model.duration() << ", failures " << failed.size();
        model.play();
        ASSERT_TRUE(waitFor(engine, [&] { return engine->itemTime() > 0.5; }, 60000)) << "time " << engine->itemTime();
        row.apply(path);
        // wait() sees only signals that arrive after it is called, so the second test covers a
        // failure that was already reported.
        ASSERT_TRUE(failed.wait(30000) || !failed.isEmpty());
        EXPECT_EQ(failed.size(), 1);
        EXPECT_EQ(failed.first().first().toString(), "播放中读取文件出错：文件已损坏，或在打开后被改动");
        EXPECT_EQ(engine->rate(), 0);
        // A cut file could pass for a normal end. A play head under 30 s of 40 shows that playback
        // stopped at the damage and did not run on.
        EXPECT_LT(engine->itemTime(), 30);
    }
}

TEST(MpvPlayback, HoldsTheScreenSaverOffExactlyWhilePlaying)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        GTEST_SKIP() << "no D-Bus session (run under dbus-run-session)";
    // The fake takes the desktop service's name on the session bus, so the calls meant for the
    // screen saver arrive here.
    FakeScreenSaver saver;
    ASSERT_TRUE(bus.registerService("org.freedesktop.ScreenSaver"));
    ASSERT_TRUE(bus.registerObject("/org/freedesktop/ScreenSaver", &saver, QDBusConnection::ExportAllSlots));

    auto made = silentEngine();
    MpvEngine *engine = made.get();
    // The nullptr that the other tests pass last is left out; with the default in its place the
    // model calls the screen saver.
    PlayerModel model(film(), std::move(made), {QUrl::fromLocalFile(clip24()), {}}, {}, 1.0f, [] {});
    ASSERT_TRUE(waitFor(engine, [&] { return !engine->isLoading(); }));
    model.play();
    ASSERT_TRUE(waitFor(engine, [&] { return saver.calls.size() == 1; }));
    model.pause();
    QElapsedTimer clock;
    clock.start();
    // The fake lives on this thread, so its slots run only while events are processed. After 5 s
    // the loop gives up and the comparison below shows which call is missing.
    while (saver.calls.size() < 2 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    // UnInhibit has to hand back the cookie that Inhibit returned, or the screen saver would stay
    // off.
    EXPECT_EQ(saver.calls, (QStringList{"Inhibit Playing video", "UnInhibit 7"}));
    // The object and the name are given up so that a later test in this process can register them
    // again.
    bus.unregisterObject("/org/freedesktop/ScreenSaver");
    bus.unregisterService("org.freedesktop.ScreenSaver");
}

TEST(MpvPlayback, PlaysAnOnlineFilmThroughTheLoopbackPlaylistsToItsEnd)
{
    // One keyframe every 24 frames and one fragment per keyframe make fragments of 1 s, and
    // global_sidx writes a single index of them at the front. That index is what the playlists'
    // byte ranges are built from.
    const QString video = test::MediaFixtures::make("fragmented-video.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=24:duration=3", "-c:v", "libx264", "-g", "24",
         "-pix_fmt", "yuv420p", "-movflags", "+frag_keyframe+global_sidx+empty_moov", "-f", "mp4"});
    // Sound has no such keyframes to cut at, so the fragment length is given in microseconds:
    // 1000000 is 1 s.
    const QString audio = test::MediaFixtures::make("fragmented-audio.mp4",
        {"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-c:a", "aac", "-frag_duration", "1000000",
         "-movflags", "+frag_keyframe+global_sidx+empty_moov", "-f", "mp4"});
    // EXPECT and not ASSERT, because the lambda returns a value.
    auto read = [](const QString &path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    };
    test::LoopbackServer site;
    test::HttpResponse videoFile = test::HttpResponse::file(read(video), "video/mp4");
    // Segments are parts of one file, so the server has to answer range requests.
    videoFile.acceptsRanges = true;
    test::HttpResponse audioFile = test::HttpResponse::file(read(audio), "audio/mp4");
    audioFile.acceptsRanges = true;
    site.route("/media/video.mp4", videoFile);
    site.route("/media/audio.mp4", audioFile);

    StreamSource source;
    source.video = {site.url("/media/video.mp4"), "avc1.64000c", 200000};
    source.audio = StreamSource::Track{site.url("/media/audio.mp4"), "mp4a.40.2", 64000};
    source.width = 160;
    source.height = 120;
    source.headers = {{"X-Site-Token", "abc"}, {"Referer", "https://site.example/watch"}};
    // Kept in a local declared before the model, so the loader outlives the engine that reads its
    // playlists.
    const OnlineStream::Opened opened = test::await(OnlineStream::openAsset(source, {}));
    ASSERT_TRUE(opened.loader);
    const auto &playlists = opened.loader->playlists();
    // The check stops before the numbers of the byte range, which depend on how ffmpeg laid out
    // the file.
    EXPECT_TRUE(playlists["video.m3u8"].contains(
        QString("#EXT-X-MAP:URI=\"%1\",BYTERANGE=\"").arg(source.video.url.toString())));
    EXPECT_TRUE(playlists["video.m3u8"].contains("#EXT-X-TARGETDURATION:1\n"));
    EXPECT_TRUE(playlists["master.m3u8"].contains("AUDIO=\"sound\",CODECS=\"avc1.64000c,mp4a.40.2\",RESOLUTION=160x120"));

    auto made = silentEngine();
    MpvEngine *engine = made.get();
    PlayerModel model(film(), std::move(made), opened.source, {}, 1.0f, [] {}, nullptr);
    // Play is asked for without waiting for the load, so the model must carry the wish through it.
    model.play();
    ASSERT_TRUE(waitFor(engine, [&] { return engine->endReached(); }, 30000));
    EXPECT_NEAR(model.currentTime(), 3, 0.2);

    // The segment requests went to the site by byte range, with its header fields.
    const QList<test::HttpRequest> requests = site.requestsTo("/media/video.mp4");
    ASSERT_GT(requests.size(), 1);
    // One ranged request is enough for the check, while the site's header fields must be on all of
    // them.
    bool ranged = false;
    for (const test::HttpRequest &request : requests) {
        EXPECT_EQ(request.header("x-site-token"), "abc");
        EXPECT_EQ(request.header("referer"), "https://site.example/watch");
        ranged = ranged || request.header("range").startsWith("bytes=");
    }
    EXPECT_TRUE(ranged);
}

} // namespace
