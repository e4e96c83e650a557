// The player window under X with the real engine: opened by a pelko: link through the router,
// with an English original and a Chinese translation of a lavfi film.
#include "AlertPresenter.h"
#include "AlertPrompter.h"
#include "AppMenuCommands.h"
#include "FilePanels.h"
#include "library/ExportActions.h"
#include "library/LibraryActions.h"
#include "platform/UsageEvents.h"
#include "HighlightScrubberModel.h"
#include "PlayerChrome.h"
#include "PlayerFilmModel.h"
#include "PlayerHighlightsModel.h"
#include "PlayerTranscriptModel.h"
#include "PlayerWindowModel.h"
#include "TranscriptListModel.h"
#include "SchemeRequestHandler.h"
#include "WindowRouter.h"
#include "common/Darkroom.h"
#include "library/LibraryService.h"
#include "model/SRTCodec.h"
#include "model/SpeakerMap.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "speech/SpeechModelStore.h"
#include "support/HandInput.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"
#include "support/HandInput.h"
#include "support/SubtitleTrackFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlApplicationEngine>
#include <QImage>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include <cmath>

#include <gtest/gtest.h>

#include <algorithm>

namespace pelko::test {
namespace {

// WCAG's contrast ratio of two colours.
double contrastRatio(const QColor &a, const QColor &b)
{
    // Relative luminance: a channel between 0 and 1 is first made linear, then weighted by how
    // bright the eye finds it. The three weights add up to 1, so white gives 1 and black gives 0.
    const auto luminance = [](const QColor &c) {
        // Near black the curve is a straight line, above it a power. The two branches meet without
        // a jump: 0.03928 / 12.92 is about 0.00304, and the power formula gives the same value
        // there.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Putting the lighter colour on top makes the order of the arguments irrelevant and the result
    // at least 1. The 0.05 keeps the divisor above zero: white against black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace
namespace {

// Usage events kept in memory in the order they were captured. The fixture hands its address to
// the environment, so a test can read back what the window reported, names and properties
// together.
struct RecordedEvents final : UsageEvents {
    QList<std::pair<QString, QVariantMap>> events;
    // Reports itself as started, so code that asks before sending still arrives at capture().
    bool isStarted() const override { return true; }
    void capture(const QString &event, const QVariantMap &properties) override { events.append({event, properties}); }
    // Copies the property maps of the events with this name, oldest first; an event that was not
    // captured gives an empty list. Tests compare the result with a full list, so a second event
    // or an extra property makes them fail.
    QList<QVariantMap> named(const QString &event) const
    {
        QList<QVariantMap> found;
        for (const auto &[name, properties] : events) {
            if (name == event)
                found << properties;
        }
        return found;
    }
};

// Builds a library with one film, two subtitle tracks and a router for each test, since GoogleTest
// constructs the fixture anew every time. Tests change the film, its files or the settings first
// and open the window afterwards, so the window meets the changed state while it loads.
class PlayerWindowTest : public ::testing::Test {
protected:
    // Before the fixture's environment starts the web engine: its threads read the environment,
    // and changing it while they run can crash them.
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    PlayerWindowTest()
    {
        // The library must be open before createItem() and save() below, and it lives in a folder
        // of the test environment.
        environment.library().open(LibraryService::create(TestEnvironment::makeFolder("lib") + "/Films"));
        // The window of a build with the whisper engine, so that recognition is offered.
        environment.models().setWhisperEngineAvailable(true);
        // The title is what the window's title and the deletion and relocation questions are
        // compared with; the address makes the film information begin with YOUTUBE.
        film = environment.library().createItem(QStringLiteral("测试影片"), QString("https://www.youtube.com/watch?v=x"));
        // Eight seconds at 24 frames a second, 16:9. Tests count on these numbers: 2 seconds
        // stands a quarter along the progress bar, and the upright check works out the picture's
        // place from the 16:9 shape.
        const QString video = MediaFixtures::make("player-window.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=24:duration=8", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
        // The copy sits in the film's folder under the name the film records. Tests that need
        // another picture replace this one file and leave the record as it is.
        QFile::copy(video, film->folderPath() + "/video.mp4");
        film->setVideoFileName(QString("video.mp4"));
        film->setDuration(8);
        // A cue is its number, start, end and text. The two cues meet at 3 and end with the film
        // at 8, so a position before the end has a line to show: 1 falls in the first, 4 in the
        // second.
        addTrack("en", true, {{1, 0, 3, "Hello there"}, {2, 3, 8, "See you soon"}});
        // A translation, in the language the first line defaults to.
        addTrack("zh-Hans", false, {{1, 0, 3, "你好"}, {2, 3, 8, "回头见"}});
        // Saved after the video, duration and tracks are in place, so the stored film agrees with
        // the one in memory.
        environment.library().save(film);

        // The import path, scenes and shared objects are set before a window exists. Alerts,
        // panels and library actions are left out here: a test that wants them calls
        // shareLikeTheProgram(), and one that does not sees the window without them.
        engine.addImportPath(QStringLiteral("qrc:/"));
        router.addScenes(WindowRouter::standardScenes());
        router.setSharedObjects(environment.viewObjects());
        router.setSharedObject(QStringLiteral("commands"), &commands);
    }
    // The body of a destructor runs before the members are destroyed, so the windows go while the
    // engine, the environment and the shared objects they use are still alive.
    ~PlayerWindowTest() override { router.destroyAll(); }

    // Writes a track and its cues to the film, with a file name made from the language code and
    // the optional variant. A failed ASSERT returns from this helper alone, so the caller carries
    // on with the failure recorded.
    void addTrack(const char *code, bool original, const QList<SubtitleCue> &cues, std::optional<QString> variant = {})
    {
        SubtitleTrack track{code, variant, original, SubtitleTrack::makeFileName(code, variant), cues.size(), {}, {}, {}, {}, {}};
        ASSERT_TRUE(addSubtitleTrack(*film, track, cues));
    }

    // Opens the film through its pelko: link and looks the window up under the film's id. The link
    // and the lookup both use the id without braces; with braces on one side the two strings would
    // differ. For a film whose window is already open it returns that same window.
    QQuickWindow *openByLink()
    {
        const QString link = "pelko://open?id=" + film->id().toString(QUuid::WithoutBraces);
        EXPECT_TRUE(await(schemes.handle(link)));
        return router.window(QStringLiteral("player"), film->id().toString(QUuid::WithoutBraces));
    }

    // The film's window opened by its link and shown on the screen; null when it is not.
    QQuickWindow *openExposed()
    {
        QQuickWindow *window = openByLink();
        // The null check comes first, so that the wait gets a window that exists. Callers follow
        // with ASSERT_TRUE, which turns either failure into the end of the test.
        return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
    }

    // What the program hands every player window besides the view objects.
    void shareLikeTheProgram()
    {
        // Has to run before the window opens, as it does in the tests that use it: the deletion
        // entry is offered enabled or disabled according to what the window was given.
        router.setSharedObject(QStringLiteral("alerts"), &alerts);
        router.setSharedObject(QStringLiteral("panels"), &panels);
        router.setSharedObject(QStringLiteral("libraryActions"), &libraryActions);
    }

    // The X server takes the new size a little after the window does; grab once it has drawn it.
    static void resizeAndSettle(QQuickWindow *window, QSize size)
    {
        // Asks for the size, lets three frames be drawn and then checks that the size was granted.
        // Measurements taken earlier could still belong to the old layout. Being a void helper, a
        // failed ASSERT here ends the helper and not the test.
        window->resize(size);
        ASSERT_TRUE(ScreenshotHarness::drawFrames(window, 3));
        ASSERT_EQ(window->size(), size);
    }

    // Adds a second film with no source address and no subtitle tracks, reusing the first film's
    // video. The copy needs that file in place, so it has to come before a test removes or
    // replaces it.
    MediaItem::Ptr addFilm(const QString &title)
    {
        MediaItem::Ptr other = environment.library().createItem(title, std::nullopt);
        QFile::copy(film->folderPath() + "/video.mp4", other->folderPath() + "/video.mp4");
        other->setVideoFileName(QString("video.mp4"));
        other->setDuration(8);
        environment.library().save(other);
        return other;
    }

    // The order of these members matters: they are constructed from top to bottom and destroyed
    // from bottom to top. The events, defaults and keychain precede the environment that takes
    // them, the engine precedes the router, the alerts and the panels, and the prompter precedes
    // the library actions.
    RecordedEvents usage;
    // The settings file is the test's own, so speeds, the sidebar tab or theater mode stored by a
    // test do not touch the settings of whoever runs it.
    UserDefaults defaults{TestEnvironment::makeFolder("defaults") + "/settings.json"};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain, &usage};
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    AppMenuCommands commands{environment.navigation(), environment.library(), environment.updater(), router};
    SchemeRequestHandler schemes{environment.library(), router};
    AlertPresenter alerts{engine};
    FilePanels panels{engine};
    AlertPrompter prompter{alerts, &panels};
    LibraryActions libraryActions{environment.library(), environment.settings(), environment.pipeline(), prompter};
    // The film that openByLink() opens. A test may assign another one here, and the link, the
    // window lookup and openExposed() then follow it.
    MediaItem::Ptr film;
};

TEST_F(PlayerWindowTest, ShowsBothLinesInTheLibrarysStyleAndTheTranscriptFollows)
{
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), QStringLiteral("测试影片"));
    auto *vm = window->findChild<PlayerWindowModel *>();
    ASSERT_TRUE(vm);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    // The player is built after the window, so it is tested for null before its engine is asked.
    // Decoding has to open the file first, hence the limit of 15 seconds where other waits use the
    // default.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    // At position 0 the first cue applies. The translation stands on top, since the default first
    // line is zh-Hans, and the original is the second line.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->cueFirst() == QStringLiteral("你好"); }));
    EXPECT_EQ(vm->cueSecond(), QStringLiteral("Hello there"));
    screen.grab("bilingual");

    // The translation line in white, the original beneath in the style's grey (#D8D8D8).
    const QRectF first = screen.sceneRect("subtitleFirstLine");
    const QRectF second = screen.sceneRect("subtitleSecondLine");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // The one point allows for rounding between two items that touch; more overlap means the lines
    // are drawn over one another.
    EXPECT_LT(first.bottom(), second.top() + 1);
    // Glyph edges are blended with the picture, so the test counts pixels close to the colour and
    // asks for more than 40 of them, not for an exact match at one point.
    EXPECT_GT(screen.countPixels(first, QColor(Qt::white), 10), 40);
    EXPECT_GT(screen.countPixels(second, QColor(0xD8, 0xD8, 0xD8), 12), 40);
    EXPECT_GT(first.height(), second.height());
    EXPECT_NEAR(first.center().x(), screen.sceneRect("playerStage").center().x(), 2);
    // The sidebar on the panel colour, with the transcript's current row.
    EXPECT_TRUE(screen.pixelNear(screen.sceneRect("transcriptPanel").topLeft() + QPointF(300, 300), Darkroom::panel(), 6));
    // Playback stands at 0, inside the first cue, so the transcript marks row 0.
    EXPECT_EQ(vm->transcript()->lines()->currentIndex(), 0);
    // Parts of the summary are joined by this separator. One separator means two parts, the two
    // languages; a speaker count would bring a second separator.
    EXPECT_EQ(vm->transcript()->transcriptSummary().count(QStringLiteral(" · ")), 1) << vm->transcript()->transcriptSummary().toStdString();

    // Usable small and large: the stage keeps the subtitles inside it, the sidebar its width.
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        // The window system grants the size later than it is asked for, so the loop waits for the
        // new size and then for the scene to come to rest before it measures.
        window->resize(size);
        ASSERT_TRUE(screen.waitUntil([&] { return window->size() == size; }));
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        const QRectF stageRect = screen.sceneRect("playerStage");
        EXPECT_TRUE(stageRect.contains(screen.sceneRect("subtitleFirstLine"))) << size.width();
        EXPECT_NEAR(screen.sceneRect("transcriptPanel").width(), 340, 1);
        EXPECT_TRUE(stageRect.contains(screen.sceneRect("controlsBar"))) << size.width();
    }

    // Second 4 lies in the second cue, which runs from 3 to 8, so both the subtitle and the
    // transcript's current row have to move on.
    vm->player()->seek(4);
    ASSERT_TRUE(screen.waitUntil([&] { return vm->cueFirst() == QStringLiteral("回头见"); }));
    EXPECT_EQ(vm->transcript()->lines()->currentIndex(), 1);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("activeTranscriptRow") != nullptr; }));
    // The engine's itemTime() is the position of the picture and can trail the seek. Without this
    // wait the pixels below could come from the frame before the seek.
    ASSERT_TRUE(screen.waitUntil([&] { return std::abs(vm->player()->engine()->itemTime() - 4) < 0.1; }));
    ASSERT_TRUE(screen.settle());
    screen.grab("second-cue");
    // The picture stands upright: testsrc2's clock box is in its top-left corner.
    const QRectF picture = screen.sceneRect("videoSurface");
    // The surface may be taller than the 16:9 picture centred in it, so the bars above and below
    // are left out. On a surface 1260 wide and 900 high the picture is 708.75 high and starts 95.6
    // below the surface's top.
    const double pictureTop = picture.top() + (picture.height() - picture.width() * 9 / 16) / 2;
    const double pictureBottom = pictureTop + picture.width() * 9 / 16;
    // Both ends are sampled, because a picture standing on its head would have the red bar at the
    // top and the dark box at the bottom, and would miss both limits.
    EXPECT_LT(screen.pixel({picture.left() + 20, pictureTop + 12}).red(), 140);    // the dark clock box
    EXPECT_GT(screen.pixel({picture.left() + 20, pictureBottom - 12}).red(), 180); // the red bar
}

// On a white picture both lines stay legible: a soft dark shadow surrounds the glyphs, beyond
// a one-pixel outline.
TEST_F(PlayerWindowTest, TheLinesKeepASoftShadowOnAWhitePicture)
{
    // The white film takes the old one's place under the same file name before the window opens,
    // so the film's record and duration stay right.
    const QString white = MediaFixtures::make("white-film.mp4",
        {"-f", "lavfi", "-i", "color=c=white:size=320x180:rate=24:duration=8", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    QFile::remove(film->folderPath() + "/video.mp4");
    QFile::copy(white, film->folderPath() + "/video.mp4");
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->cueFirst() == QStringLiteral("你好"); }));
    // Second 1 is still inside the first cue, so both lines stay up while the seek is waited for
    // and the pixels are read.
    vm->player()->seek(1);
    ASSERT_TRUE(screen.waitUntil([&] { return std::abs(vm->player()->engine()->itemTime() - 1) < 0.1; }));
    ASSERT_TRUE(screen.settle(5));
    screen.grab("white");
    const QRectF picture = screen.sceneRect("videoSurface");
    // First makes sure that the picture itself is bright at a point away from the subtitles.
    // Without that, a dark stage would pass for a shadow below.
    ASSERT_GT(screen.pixel(picture.topLeft() + QPointF(picture.width() / 2, picture.height() / 3)).lightness(), 240);
    for (const char *line : {"subtitleFirstLine", "subtitleSecondLine"}) {
        SCOPED_TRACE(line);
        const QRectF text = screen.sceneRect(line);
        // Just outside the line's left and right edges the picture is shaded.
        double sum = 0;
        int count = 0;
        for (double y = text.top() + text.height() * 0.3; y < text.bottom() - text.height() * 0.3; y += 1) {
            // Two points outside the edge is past the one-pixel outline, so darkness found here
            // comes from the soft shadow.
            for (const double x : {text.left() - 2, text.right() + 2}) {
                sum += screen.pixel({x, y}).lightness();
                ++count;
            }
        }
        // A line without height would give no sample, and the mean below would divide by zero.
        ASSERT_GT(count, 0);
        // The bare picture was just found lighter than 240, so a mean below 240 beside the text
        // shows shading.
        EXPECT_LT(sum / count, 240) << sum / count;
        // The glyphs themselves stay light.
        EXPECT_GT(screen.countPixels(text, QColor(line == std::string("subtitleFirstLine") ? 0xFFFFFF : 0xD8D8D8), 14), 20);
    }
}

// While a film of 10 frames a second plays with the chrome hidden, the window draws for the
// film's frames, not for the clock of the controls nobody sees.
TEST_F(PlayerWindowTest, WithTheChromeHiddenTheWindowDrawsForTheFilmsFrames)
{
    // The film's rate is far below a usual screen's, so drawing for each film frame and drawing
    // for each screen refresh give clearly different counts.
    const QString slow = MediaFixtures::make("ten-fps.mp4",
        {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=10:duration=8", "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    QFile::remove(film->folderPath() + "/video.mp4");
    QFile::copy(slow, film->folderPath() + "/video.mp4");
    // Without tracks there is no cue change, so no subtitle adds a frame to the count.
    film->editSubtitleTracks([](QList<SubtitleTrack> &tracks) { tracks.clear(); });
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    // Shortens the wait for the chrome to hide to 50 ms. The chrome hides during playback, so
    // play() follows.
    vm->chrome()->setHideDelay(50);
    vm->player()->play();
    ASSERT_TRUE(screen.waitUntil([&] { return !vm->chrome()->chromeVisible(); }));
    // A condition that stays false turns waitUntil() into a plain pause; its result is ignored on
    // purpose. The frames of the fade are over before counting starts.
    screen.waitUntil([] { return false; }, 400); // the fade ends
    // Created after the fade, so frames swapped earlier are not in the count.
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    // The stretch is measured in the film's own time and not by the clock. On a slow machine less
    // film is played and the allowance below shrinks with it.
    const double start = vm->player()->engine()->itemTime();
    screen.waitUntil([] { return false; }, 2000); // a stretch of playing, counted
    const double played = vm->player()->engine()->itemTime() - start;
    // Guards the count: a film that stood still would draw few frames and pass without having
    // shown anything.
    ASSERT_GT(played, 1);
    // Half as many frames again as the film has, plus two, leaves room for stray redraws. For 2
    // seconds the limit is 2 * 10 * 1.5 + 2 = 32, while drawing at 60 Hz would give about 120.
    EXPECT_LE(frames.count(), played * 10 * 1.5 + 2) << frames.count() << " frames for " << played << " s";
}

// Walks through the key table in one window: play, skip, speed, chrome, theater mode, closing. The
// steps build on each other, for instance the speed after '<' and the two meanings of Escape, so
// their order matters.
TEST_F(PlayerWindowTest, KeysActAsTheTableSays)
{
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ASSERT_TRUE(vm);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    PlayerModel *player = vm->player();
    // Straight to the window's key area: parallel tests share the display and its focus.
    QQuickItem *keys = screen.find("playerKeys");
    ASSERT_TRUE(keys);
    // Delivers press and release directly to the key item; the window argument is ignored.
    // sendEvent() returns after the event is handled, so state that changes at once can be checked
    // on the next line. The text is filled in as a keyboard would: 'F' carries "f", while an arrow
    // key, whose code is above 0x80, carries none.
    const auto keyClick = [keys](QQuickWindow *, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ")
                           : key < 0x80 && key != Qt::Key_Escape ? QString(QChar(key)).toLower() : QString();
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(keys, &press);
        QCoreApplication::sendEvent(keys, &release);
    };

    keyClick(window, Qt::Key_Space);
    // Starting and stopping are reported by the player after the key was handled, so these are
    // waited for. The skips below change currentTime() at once and are checked without a wait.
    ASSERT_TRUE(screen.waitUntil([&] { return player->isPlaying(); }));
    keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return !player->isPlaying(); }));

    const double before = player->currentTime();
    keyClick(window, Qt::Key_Right);
    // The skip is 5 seconds from where the film stands, and the film is paused, so the result is
    // exact but for rounding. There is room for it: the film is 8 seconds long and was played for
    // a moment.
    EXPECT_NEAR(player->currentTime(), before + 5, 1e-6);
    keyClick(window, Qt::Key_Left, Qt::ShiftModifier); // Shift changes nothing outside the studio
    EXPECT_NEAR(player->currentTime(), before, 1e-6);

    keyClick(window, '>');
    // One step up from 1 is 1.25, and it has to arrive in three places: the stored setting, the
    // player and the label. The two '<' that follow go down by way of 1 to 0.75.
    EXPECT_FLOAT_EQ(environment.settings().playbackSpeed(), 1.25f);
    EXPECT_FLOAT_EQ(player->speed(), 1.25f);
    EXPECT_EQ(vm->speedLabel(), QString::fromUtf8("1.25×"));
    keyClick(window, '<');
    keyClick(window, '<');
    EXPECT_FLOAT_EQ(environment.settings().playbackSpeed(), 0.75f);
    EXPECT_EQ(vm->speedLabels().size(), 7);

    // The chrome hides while playing, and any key brings it back.
    vm->chrome()->setHideDelay(50);
    // Playback is what lets the chrome hide; with the delay cut to 50 ms the wait is short.
    keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return !vm->chrome()->chromeVisible(); }));
    keyClick(window, Qt::Key_Right);
    EXPECT_TRUE(vm->chrome()->chromeVisible());
    // Pauses again, so the film does not run on to its end during the full-screen steps.
    keyClick(window, Qt::Key_Space);

    keyClick(window, 'F');
    // The model switches at once, while the window system turns the window to full screen later;
    // hence one direct check and one wait.
    EXPECT_TRUE(vm->chrome()->isTheater());
    ASSERT_TRUE(screen.waitUntil([&] { return window->visibility() == QWindow::FullScreen; }));
    screen.grab("theater");
    // The chrome's own record of full screen can follow the window's. Escape is sent once both
    // agree, so that leaving starts from a finished change.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->chrome()->windowFullScreen(); })) << int(window->visibility());
    keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(vm->chrome()->isTheater());
    ASSERT_TRUE(screen.waitUntil([&] { return window->visibility() != QWindow::FullScreen; }));

    // Closing may delete the window. The QPointer then turns null by itself, whereas the plain
    // pointer would dangle in the condition of the wait.
    QPointer<QQuickWindow> closing = window;
    // The same key as before, now outside theater mode: the first Escape left full screen, this
    // one closes the window.
    keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(screen.waitUntil([&] { return !closing || !closing->isVisible(); }));
    EXPECT_TRUE(film->playbackPosition() >= 0);
}

// A click on any button of the toolbar, the stage or the sidebar leaves the keys to the key
// table: Space plays or pauses, → skips, F enters theater mode and Escape leaves it.
TEST_F(PlayerWindowTest, AfterAClickOnAnyButtonTheKeysActAsTheTableSays)
{
    shareLikeTheProgram();
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    // The keys in this test go through the window and reach the item that holds the focus. That is
    // the point here: a button that kept the focus after a click would swallow Space. It needs an
    // active window.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    PlayerModel *player = vm->player();
    // Clicks at the item's centre as a pointer would. An item that is missing, hidden or disabled
    // gives false, and the caller's ASSERT then names the button through SCOPED_TRACE.
    const auto click = [&](const char *name) {
        QQuickItem *item = screen.find(name);
        if (!item || !item->isVisible() || !item->isEnabled())
            return false;
        handClick(window, screen.sceneRect(item).center().toPoint());
        return true;
    };
    // Looks the item up at each call, because the content of a popup may not exist until it has
    // been opened.
    const auto shown = [&](const char *name) { return screen.find(name) && screen.find(name)->isVisible(); };
    const auto popupOpen = [&](const char *name) { return screen.find(name) && screen.find(name)->property("opened").toBool(); };

    // What each click opens is closed as a user closes it; then the keys go to the window.
    struct Button {
        // A button to click and, where the click opens something, the way to close it. An empty
        // function means there is nothing to close.
        const char *name;
        std::function<void()> close;
    };
    // The order matters. The sidebar button stands twice, so that the second click undoes the
    // first and the sidebar's own copy button can be clicked next.
    const std::vector<Button> buttons = {
        {"playPauseButton", {}},
        {"subtitleMenu", [&] {
             // A failed ASSERT inside such a function leaves that function alone; the loop
             // continues, and the steps after it then run into the popup that stayed open.
             ASSERT_TRUE(screen.waitUntil([&] { return vm->chrome()->chromeVisible() && screen.find("subtitleMenu")->property("isOpen").toBool(); }));
             ASSERT_TRUE(click("subtitleMenu"));
             ASSERT_TRUE(screen.waitUntil([&] { return !screen.find("subtitleMenu")->property("isOpen").toBool(); }));
         }},
        {"infoButton", [&] {
             ASSERT_TRUE(screen.waitUntil([&] { return shown("infoMoreButton"); }));
             ASSERT_TRUE(click("infoButton"));
             ASSERT_TRUE(screen.waitUntil([&] { return !shown("infoMoreButton"); }));
         }},
        {"sidebarButton", {}},
        {"sidebarButton", {}},
        {"copyTranscriptButton", {}},
        {"mode-watch", {}},
        {"speedMenuButton", [&] {
             // Entry 2 of the speed menu is 1×, the speed already in use, so closing the menu this
             // way changes nothing for the buttons after it.
             ASSERT_TRUE(screen.waitUntil([&] { return shown("speed2"); }));
             ASSERT_TRUE(screen.settle());
             ASSERT_TRUE(click("speed2"));
             ASSERT_TRUE(screen.waitUntil([&] { return !popupOpen("speedMenu"); }));
         }},
        {"bigPlayButton", {}},
    };
    // Each round starts from the same state: paused, at 0, with the chrome shown so that its
    // buttons can be clicked.
    for (const Button &button : buttons) {
        SCOPED_TRACE(button.name);
        player->pause();
        player->seek(0);
        vm->chrome()->showChrome();
        // Both positions are awaited: currentTime() can take the new value at once while the
        // engine's picture is still on its way.
        ASSERT_TRUE(screen.waitUntil([&] {
            return !player->isPlaying() && player->currentTime() < 0.1 && std::abs(player->engine()->itemTime()) < 0.1;
        }));
        ASSERT_TRUE(screen.settle());
        ASSERT_TRUE(click(button.name));
        if (button.close)
            button.close();
        ASSERT_TRUE(screen.settle());

        // Some of these buttons start the film and others do not, so Space is judged by the change
        // it makes and not by a fixed result.
        const bool wasPlaying = player->isPlaying();
        QTest::keyClick(window, Qt::Key_Space);
        ASSERT_TRUE(screen.waitUntil([&] { return player->isPlaying() != wasPlaying; }));
        // From the start: a film that played through a slow click could stand within five
        // seconds of its end, where the skip stops.
        player->pause();
        player->seek(0);
        ASSERT_TRUE(screen.waitUntil([&] { return !player->isPlaying() && std::abs(player->engine()->itemTime()) < 0.1; }));
        const double before = player->currentTime();
        QTest::keyClick(window, Qt::Key_Right);
        EXPECT_NEAR(player->currentTime(), before + 5, 0.5);
        // Checked again when the engine has arrived: the position must stay at the skip's target
        // and not fall back once the engine reports its own time.
        ASSERT_TRUE(screen.waitUntil([&] { return std::abs(player->engine()->itemTime() - (before + 5)) < 0.5; }));
        EXPECT_NEAR(player->currentTime(), before + 5, 0.5);
        QTest::keyClick(window, Qt::Key_F);
        // These are ASSERTs because of the Escape that follows: outside theater mode it would
        // close the window, and the remaining buttons would have nothing to be clicked in.
        ASSERT_TRUE(vm->chrome()->isTheater());
        ASSERT_TRUE(screen.waitUntil([&] { return vm->chrome()->windowFullScreen(); }));
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_FALSE(vm->chrome()->isTheater());
        // Waits for the window to leave full screen, since the next round clicks at places that
        // depend on its size.
        ASSERT_TRUE(screen.waitUntil([&] { return window->visibility() != QWindow::FullScreen; }));
        ASSERT_TRUE(window->isVisible());
    }

    // The full-screen button enters theater mode; then the keys still act: F leaves it and
    // Escape, in the window, closes it.
    player->pause();
    ASSERT_TRUE(screen.settle());
    // Enters by the button this time and leaves by the key, so the focus is tested across the
    // change to full screen as well.
    ASSERT_TRUE(click("fullScreenButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->chrome()->windowFullScreen(); }));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return player->isPlaying(); }));
    EXPECT_TRUE(vm->chrome()->isTheater());
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return !player->isPlaying(); }));
    QTest::keyClick(window, Qt::Key_F);
    EXPECT_FALSE(vm->chrome()->isTheater());
    ASSERT_TRUE(screen.waitUntil([&] { return window->visibility() != QWindow::FullScreen; }));
    QPointer<QQuickWindow> closing = window;
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(screen.waitUntil([&] { return !closing || !closing->isVisible(); }));
}

TEST_F(PlayerWindowTest, TheSpeedMenuOffersSevenSpeedsAndTheInformationNamesTheFilm)
{
    // Set before the window opens. 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown below
    // as 1:02:05; the video file itself is still 8 seconds long.
    film->setUploader(QString("Channel"));
    film->setDuration(3725);
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() != nullptr; }, 15000));

    handClick(window, screen.centreOf("speedMenuButton").toPoint());
    // The entries are numbered from speed0, so speed6 is the seventh. Once it is visible the rest
    // of the menu can be read.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("speed6") != nullptr && screen.find("speed6")->isVisible(); }));
    QStringList offered;
    for (int i = 0; i < 7; ++i)
        offered << screen.find(QStringLiteral("speed%1").arg(i))->property("text").toString();
    EXPECT_EQ(offered, (QStringList{"0.5×", "0.75×", "1×", "1.25×", "1.5×", "1.75×", "2×"}));
    // Entry 2 is 1×, the speed in force before a choice was made. The click below takes entry 4,
    // which is 1.5×.
    EXPECT_TRUE(screen.find("speed2")->property("checked").toBool());
    screen.grab("speeds");
    handClick(window, screen.centreOf("speed4").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return environment.settings().playbackSpeed() == 1.5f; }));
    EXPECT_EQ(vm->speedLabel(), QString::fromUtf8("1.5×"));

    handClick(window, screen.centreOf("infoButton").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("filmInfoMeta") && screen.find("filmInfoMeta")->isVisible(); }));
    EXPECT_EQ(screen.find("filmInfoMeta")->property("text").toString(), QString::fromUtf8("YOUTUBE · CHANNEL · 1:02:05"));
    screen.grab("information");

    // Deleting is offered disabled where the window has no coordinator nor alerts.
    handClick(window, screen.centreOf("infoMoreButton").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoDeleteFilm") && screen.find("infoDeleteFilm")->isVisible(); }));
    // This test did not call shareLikeTheProgram(), so the window has nobody to ask the deletion
    // question. The entry is there but disabled, and the model agrees.
    EXPECT_FALSE(screen.find("infoDeleteFilm")->isEnabled());
    EXPECT_FALSE(vm->film()->canDelete());
    screen.grab("informationMore");
}

TEST_F(PlayerWindowTest, AMovedOriginalShowsWhereItWasAndNoPlayer)
{
    film->setLinkedVideoPath(QDir::homePath() + "/Videos/旧的影片.mp4");
    // A linked path, no file name in the library and the broken flag together describe a linked
    // film whose original is gone. The later tests on relocating and on long paths build the same
    // state.
    film->setVideoFileName(std::nullopt);
    film->setIsLinkBroken(true);
    // The film has a highlight although no player can be built for it, so the window also has to
    // open with a span it has no progress bar for.
    film->editClipSuggestions([](QList<ClipSuggestion> &list) { list.append({QUuid::createUuid(), 1, "高光", "", 2, 4}); });
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    EXPECT_FALSE(vm->player());
    EXPECT_EQ(vm->missingVideoTitle(), QStringLiteral("原视频文件已被移动或删除"));
    // The home folder is shortened to ~ for display; the film keeps the full path.
    EXPECT_EQ(vm->missingVideoPath(), QStringLiteral("~/Videos/旧的影片.mp4"));
    EXPECT_FALSE(vm->missingVideoNote().isEmpty());
    EXPECT_FALSE(screen.find("controlsBar")->isVisible());
    screen.grab();
    EXPECT_TRUE(screen.sceneRect("playerStage").contains(screen.sceneRect("missingVideo")));
}

// Tooltips are the theme's: the interface font a size under the body text, light on the
// raised ground, under their button and inside the window.
TEST_F(PlayerWindowTest, ATooltipTakesTheThemesLook)
{
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        resizeAndSettle(window, size);
        // Attached after the resize, within the loop, so the measurements start from the window at
        // its new size.
        ScreenshotHarness screen;
        ASSERT_TRUE(screen.attach(window));
        QQuickItem *button = screen.find("infoButton");
        ASSERT_TRUE(button && button->isVisible());
        // A tooltip comes from resting the pointer on the button, so the pointer is moved there
        // without a click.
        handMove(window, screen.sceneRect(button).center());
        QQuickItem *text = nullptr;
        int nudge = 0;
        ASSERT_TRUE(screen.waitUntil([&] {
            text = screen.find("toolTipText");
            // A pointer that stays on the same spot may send no new hover, so while the tooltip is
            // missing it moves by one point and back: the offset runs 0, 1, 0, 1.
            if (!text || !text->isVisible())
                handMove(window, screen.sceneRect(button).center() + QPointF(nudge++ % 2, 0));
            // The text is compared too, so that another button's tooltip does not end the wait.
            return text && text->isVisible() && text->property("text").toString() == QStringLiteral("信息");
        })) << "no tooltip of the theme";
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("tooltip%1").arg(size.width()));
        const QFont font = text->property("font").value<QFont>();
        EXPECT_EQ(font.pixelSize(), 12);
        EXPECT_EQ(font.family(), QStringLiteral("Noto Sans CJK SC"));
        EXPECT_EQ(text->property("color").value<QColor>(), Darkroom::text());
        QQuickItem *ground = screen.find("toolTipGround");
        ASSERT_TRUE(ground);
        const QRectF tip = screen.sceneRect(ground);
        EXPECT_GE(tip.top(), screen.sceneRect(button).bottom()) << "under the button";
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(window->size())).contains(tip)) << tip.left() << " " << tip.right();
        // Three points in from the left edge at half height lies before the text, so the sample is
        // the ground and not a glyph.
        EXPECT_TRUE(screen.pixelNear(QPointF(tip.left() + 3, tip.center().y()), Darkroom::raised(), 8));
        // Takes the pointer off the button and waits for the tooltip to go. Otherwise the next
        // size could find the old tooltip still on the screen.
        handMove(window, QPointF(size.width() / 2.0, size.height() / 2.0));
        ASSERT_TRUE(screen.waitUntil([&] { return !text->isVisible(); }));
    }
}

// The speech models' list in 字幕 › 识别原文 shows every name whole, so that the two builds of
// one model ("Large v3 Turbo" and "Large v3 Turbo（压缩版）") read apart.
TEST_F(PlayerWindowTest, TheSpeechModelListShowsEveryNameWhole)
{
    // With its tracks gone the film has no original, so the subtitle menu offers recognition and
    // with it the model list.
    film->editSubtitleTracks([](QList<SubtitleTrack> &tracks) { tracks.clear(); }); // recognition is offered
    environment.library().save(film);
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    resizeAndSettle(window, QSize(960, 600));
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "subtitleMenu"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("recognizeOriginalEntry") && screen.find("recognizeOriginalEntry")->isVisible(); }));
    // The entry may still be moving when it first counts as visible. Settling first makes the
    // click land where the entry finally is.
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "recognizeOriginalEntry"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("speechModelField") && screen.find("speechModelField")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    QQuickItem *field = screen.find("speechModelField");
    ASSERT_TRUE(handClick(field));
    // The field's popup and the list inside it are reached through their properties, since a popup
    // is not an item of the field itself.
    QObject *popup = field->property("popup").value<QObject *>();
    ASSERT_TRUE(popup && screen.waitUntil([&] { return popup->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("speechModels");
    QObject *list = popup->property("contentItem").value<QObject *>();
    ASSERT_TRUE(list);
    QStringList names;
    for (int index = 0; index < list->property("count").toInt(); ++index) {
        QQuickItem *choice = nullptr;
        // itemAtIndex() gives null for a row the list has not created, which is usual for rows out
        // of sight; such a row is skipped.
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, choice), Q_ARG(int, index));
        if (!choice)
            continue; // scrolled out of the list
        auto *label = choice->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(label);
        names << choice->property("text").toString();
        // implicitWidth is what the whole name needs, availableWidth what the row leaves for it. A
        // name that needs more would be cut or elided. The half point allows for rounding.
        EXPECT_LE(label->implicitWidth(), choice->property("availableWidth").toDouble() + 0.5) << names.last().toStdString();
    }
    // Makes sure that the longest kind of name was among the rows measured; with an empty or
    // shorter list the loop would have proved nothing.
    EXPECT_TRUE(std::ranges::any_of(names, [](const QString &name) { return name.startsWith(QStringLiteral("Large v3 Turbo（压缩版）")); }))
        << names.join(u'|').toStdString();
    const QRectF listRect = screen.sceneRect(popup->property("background").value<QQuickItem *>());
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(window->size())).contains(listRect)) << listRect.left() << " " << listRect.right();
    QTest::keyClick(window, Qt::Key_Escape);
}

// The transcript beside the stage keeps its lines drawn while the subtitle menu is open.
TEST_F(PlayerWindowTest, TheTranscriptStaysWhileTheSubtitleMenuIsOpen)
{
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    // One row per cue, so two. The list is filled after the window opens, hence the wait.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->transcript()->lines()->rowCount() == 2; }));
    for (const QSize size : {QSize(1600, 1000), QSize(960, 600)}) {
        SCOPED_TRACE(size.width());
        resizeAndSettle(window, size);
        ASSERT_TRUE(screen.settle());
        QQuickItem *list = screen.find("transcriptList");
        ASSERT_TRUE(list && list->isVisible());
        screen.grab(QStringLiteral("transcriptBeforeMenu%1").arg(size.width()));
        const QRectF lines = screen.sceneRect(list);
        // Counts pixels near the text colour before the menu opens. The limit is wide because thin
        // glyphs are mostly blended edges. The check after it shows that the lines were drawn to
        // begin with.
        const int ink = screen.countPixels(lines, Darkroom::text(), 60);
        ASSERT_GT(ink, 20);
        ASSERT_TRUE(handClick(screen, "subtitleMenu"));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("subtitleMenu")->property("isOpen").toBool(); }));
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("transcriptWithMenu%1").arg(size.width()));
        EXPECT_TRUE(list->isVisible());
        EXPECT_EQ(vm->transcript()->lines()->rowCount(), 2);
        // The popover may lie over the lines; beneath it they stay in the list.
        EXPECT_EQ(list->property("count").toInt(), 2);
        for (int row = 0; row < 2; ++row) {
            // Fetches the row from the list and checks that it exists, is visible and is not faded
            // out. The count alone would also hold for a list that has stopped drawing its rows.
            QQuickItem *line = nullptr;
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, line), Q_ARG(int, row));
            EXPECT_TRUE(line && line->isVisible() && line->opacity() > 0) << row;
        }
        // Closes the menu and waits for it, so the next size starts with the menu shut.
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return !screen.find("subtitleMenu")->property("isOpen").toBool(); }));
    }
}

// A copied film whose video file is gone still has its tracks: the transcript lists their
// lines, the subtitle menu offers them (and no recognition of a video it has not got), and the
// stage says that the video is missing.
TEST_F(PlayerWindowTest, AFilmWhoseVideoIsGoneKeepsItsTracksAndTranscript)
{
    // The file goes and the flag is set, so the record and the folder agree that the video is
    // missing. The subtitle files stay in the folder.
    ASSERT_TRUE(QFile::remove(film->folderPath() + "/video.mp4"));
    film->setIsVideoMissing(true);
    environment.library().save(film);
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    resizeAndSettle(window, QSize(960, 600));
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->missingVideoTitle() == QStringLiteral("视频文件不存在"); }));
    // The transcript has to load although no player exists, so it cannot depend on the video
    // having opened.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->transcript()->lines()->rowCount() == 2; }))
        << vm->transcript()->lines()->rowCount();
    ASSERT_TRUE(screen.settle());
    EXPECT_TRUE(screen.find("missingVideo")->isVisible());
    EXPECT_FALSE(screen.find("noSubtitles")->isVisible()) << "还没有字幕";
    EXPECT_FALSE(screen.find("controlsBar")->isVisible());
    EXPECT_FALSE(vm->showsModeSwitch());
    EXPECT_FALSE(vm->player()) << "nothing plays";
    screen.grab("videoGoneTranscript");

    ASSERT_TRUE(handClick(screen, "subtitleMenu"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("subtitleMenu")->property("isOpen").toBool(); }));
    ASSERT_TRUE(screen.settle());
    QStringList rows;
    // Walks the visual tree through childItems(), since items created by a list or a popup need
    // not be children in the object tree. It is a std::function because it calls itself, which a
    // lambda held in auto cannot do by name.
    const std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
        if (item->isVisible() && item->objectName().startsWith(QLatin1String("trackRow-")))
            rows << item->objectName();
        for (QQuickItem *child : item->childItems())
            collect(child);
    };
    collect(window->contentItem());
    // One row for the original and one for the translation.
    EXPECT_EQ(rows.size(), 2) << rows.join(u' ').toStdString();
    // The entry may be missing altogether or exist unseen; both count as not offered, and the null
    // check keeps the second half from touching a missing item.
    EXPECT_FALSE(screen.find("recognizeOriginalEntry") && screen.find("recognizeOriginalEntry")->isVisible());
    EXPECT_TRUE(screen.find("noSubtitles") && !screen.find("noSubtitles")->isVisible()) << "the transcript stays while the menu is open";
    screen.grab("videoGoneSubtitles");
    resizeAndSettle(window, QSize(1600, 1000));
    screen.grab("videoGoneSubtitlesLarge");
}

// A file that does not play shows the film's cover with the reason instead of a black stage
// at 0:00; a file deleted while the program runs is found missing.
TEST_F(PlayerWindowTest, AFileThatDoesNotPlayShowsTheCoverAndWhy)
{
    // One way a file can fail: what is done to it, the title the stage must show and whether a
    // reason has to follow in the note.
    struct Case {
        const char *name;
        std::function<void()> spoil;
        const char *title;
        bool reason;
    };
    const QString video = film->folderPath() + "/video.mp4";
    // A bright cover, to see it drawn without colour.
    QFile::copy(MediaFixtures::make("orange-cover.jpg", {"-f", "lavfi", "-i", "color=c=orange:size=320x180", "-frames:v", "1"}),
                film->folderPath() + "/cover.jpg");
    film->setThumbnailFileName(QStringLiteral("cover.jpg"));
    // The order matters: the second case removes the file the first one wrote, and its ASSERT
    // would fail if there were no file.
    const std::vector<Case> cases = {
        {"noise", [&] {
             QFile::remove(video);
             // A local QFile, so leaving the function closes it and writes out what is buffered
             // before the window opens the file.
             QFile noise(video);
             ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
             // Fills the file with text that is no video and is the same on every run. The product
             // is unsigned, so it wraps where it exceeds 32 bits and does not overflow: for i = 2
             // it is 1013904226.
             for (int i = 0; i < 4096; ++i)
                 noise.write(QByteArray::number(i * 2654435761u, 16));
         }, "无法播放", true},
        {"deleted", [&] { ASSERT_TRUE(QFile::remove(video)); }, "视频文件不存在", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is spoilt before the window opens, so the window meets it on its first attempt
        // to play.
        c.spoil();
        QQuickWindow *window = openExposed();
        ASSERT_TRUE(window);
        auto *vm = window->findChild<PlayerWindowModel *>();
        ScreenshotHarness screen;
        ASSERT_TRUE(screen.attach(window));
        ASSERT_TRUE(screen.waitUntil([&] { return vm->missingVideoTitle() == QString::fromUtf8(c.title); }, 15000))
            << vm->missingVideoTitle().toStdString();
        ASSERT_TRUE(screen.settle());
        screen.grab(c.name);
        EXPECT_TRUE(screen.find("missingVideo")->isVisible());
        EXPECT_TRUE(screen.find("stageCover")->isVisible());
        EXPECT_FALSE(screen.find("controlsBar")->isVisible());
        EXPECT_FALSE(screen.find("bigPlayButton") && screen.find("bigPlayButton")->isVisible());
        // A file that does not play has a reason to tell; a missing file has none, so its note
        // must not start that way.
        EXPECT_EQ(vm->missingVideoNote().startsWith(QStringLiteral("原因：")), c.reason) << vm->missingVideoNote().toStdString();
        // The cover, without colour, where the picture would be.
        const QColor cover = screen.pixel(screen.sceneRect("stageCover").topLeft() + QPointF(12, 12));
        // A grey has equal channels, so the two differences add up to almost nothing. The orange
        // of the cover, 255, 165, 0, would give 90 + 165 = 255.
        EXPECT_LE(std::abs(cover.red() - cover.green()) + std::abs(cover.green() - cover.blue()), 6) << cover.name().toStdString();
        // Keeps a black stage from passing, since black is without colour too.
        EXPECT_GT(cover.red(), 40) << cover.name().toStdString();
        // The overlay may be hidden or shown with no line in it; what must not happen is a
        // subtitle over the cover.
        EXPECT_FALSE(screen.find("cueOverlay")->isVisible() && !vm->cueFirst().isEmpty());
        EXPECT_FALSE(vm->showsModeSwitch());
        // The router returns an open window for a film that has one. The window has to go so that
        // the next case builds a new one on the newly spoilt file.
        router.destroyAll();
    }
}

TEST_F(PlayerWindowTest, HighlightsStandOnTheProgressBar)
{
    // From 2 to 4 of 8 seconds, the span covers 25 to 50 percent of the bar. The limits below, 20
    // and 55 percent, leave room for its edges.
    film->editClipSuggestions([](QList<ClipSuggestion> &list) { list.append({QUuid::createUuid(), 1, "高光", "", 2, 4}); });
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    // The span's place depends on the film's length, so the wait goes on until the player reports
    // the 8 seconds.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && vm->player()->duration() == 8; }, 15000));
    ASSERT_EQ(vm->highlights()->spans().size(), 1);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("highlightSpan") != nullptr; }));
    const QRectF bar = screen.sceneRect("progressBar");
    const QRectF span = screen.sceneRect("highlightSpan");
    EXPECT_GT(span.width(), 0);
    EXPECT_TRUE(bar.contains(span.center()));
    EXPECT_GT(span.left(), bar.left() + bar.width() * 0.2);
    EXPECT_LT(span.right(), bar.left() + bar.width() * 0.55);
    screen.grab();
}

TEST_F(PlayerWindowTest, ASecondLinkForTheSameFilmRaisesTheSameWindow)
{
    QQuickWindow *first = openExposed();
    ASSERT_TRUE(first);
    // The same pointer, not a second window of the same film; the count below shows that no other
    // one was left behind either.
    EXPECT_EQ(openByLink(), first);
    EXPECT_EQ(router.windowCount(), 1);
}

TEST_F(PlayerWindowTest, ARemovedFilmClosesItsWindowWithoutSavingIntoItsFolder)
{
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    // Waits for the player, as a window with a player has a playing position that it could write
    // into the folder on closing.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() != nullptr; }, 15000));
    // The path is noted before the deletion, so the check at the end looks at the place where the
    // folder stood.
    const QString folder = film->folderPath();
    await(environment.library().deletePermanently(film));
    QPointer<QQuickWindow> closing = window;
    ASSERT_TRUE(screen.waitUntil([&] { return !closing || !closing->isVisible(); }));
    // The pause gives a delayed save the time to happen. A save after the deletion would bring the
    // folder back, and the check after it would find it.
    screen.waitUntil([] { return false; }, 300); // a late save would land now
    EXPECT_FALSE(QFile::exists(folder));
}

TEST_F(PlayerWindowTest, TheFilmPanelDeletesTheFilmThroughTheProgramsAlertsAndTheOpeningIsRecorded)
{
    shareLikeTheProgram();
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return !usage.named("film_opened").isEmpty(); }, 15000));
    EXPECT_TRUE(vm->player());
    // The whole list is compared: one opening was recorded, with these two properties and nothing
    // else.
    EXPECT_EQ(usage.named("film_opened"), (QList<QVariantMap>{{{"mode", "watch"}, {"is_audio", false}}}));
    EXPECT_TRUE(vm->film()->canDelete());

    handClick(window, screen.centreOf("infoButton").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoMoreButton") && screen.find("infoMoreButton")->isVisible(); }));
    handClick(window, screen.centreOf("infoMoreButton").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoDeleteFilm") && screen.find("infoDeleteFilm")->isVisible(); }));
    ASSERT_TRUE(screen.find("infoDeleteFilm")->isEnabled());
    handClick(window, screen.centreOf("infoDeleteFilm").toPoint());
    // The question has to appear before it can be answered; until then the film is untouched.
    ASSERT_TRUE(screen.waitUntil([&] { return alerts.showing(); }));
    EXPECT_EQ(alerts.title(), "将「" + film->title() + "」移到回收站？");
    const QString folder = film->folderPath();
    // Answers by the button's identifier and not by a click. The clicks on the question's own
    // buttons and its Return key have tests of their own below.
    alerts.answer(QStringLiteral("trash"));
    QPointer<QQuickWindow> closing = window;
    ASSERT_TRUE(screen.waitUntil([&] { return !closing || !closing->isVisible(); }, 10000));
    EXPECT_FALSE(environment.library().item(film->id()));
    // The film is gone from the library and its folder from its old place. Whether the folder
    // arrived in the trash is checked in the next test.
    EXPECT_FALSE(QFile::exists(folder));
}

// Return answers the film's deletion question as it answers the wall's: the film folder goes to
// the 回收站, from where it can be put back.
TEST_F(PlayerWindowTest, ReturnInTheDeletionQuestionMovesTheFilmToTheTrash)
{
    shareLikeTheProgram();
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() != nullptr; }, 15000));
    ASSERT_TRUE(handClick(screen, "infoButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoMoreButton") && screen.find("infoMoreButton")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "infoMoreButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoDeleteFilm") && screen.find("infoDeleteFilm")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "infoDeleteFilm"));
    // The alert's window may be created after the question is asked, so it is tested for null
    // before its visibility.
    ASSERT_TRUE(screen.waitUntil([&] { return alerts.showing() && alerts.window() && alerts.window()->isVisible(); }));
    QQuickWindow *alert = alerts.window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    // A key press goes to the focus item of an active window, so the alert is brought forward
    // first. The player window was the active one until now.
    alert->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(alert));

    // The key goes to the item holding the keys: the question's own, once the window is up.
    ASSERT_TRUE(screen.waitUntil([&] { return alert->activeFocusItem() != nullptr; }));

    // Noted before the answer, as the name is needed afterwards to find the folder in the trash.
    const QString folder = film->folderPath();
    QTest::keyClick(alert, Qt::Key_Return);
    QPointer<QQuickWindow> closing = window;
    ASSERT_TRUE(screen.waitUntil([&] { return !closing || !closing->isVisible(); }, 10000))
        << "alert showing " << alerts.showing() << ": " << alerts.title().toStdString() << "; film in the library "
        << bool(environment.library().item(film->id()));
    EXPECT_FALSE(environment.library().item(film->id()));
    EXPECT_FALSE(QFile::exists(folder));
    // The desktop's trash on Linux keeps a .trashinfo file for each entry under Trash/info, named
    // after the entry. Its presence shows that the folder was moved there and can be restored, and
    // was not simply deleted.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    EXPECT_TRUE(QFile::exists(trash + "/info/" + QFileInfo(folder).fileName() + ".trashinfo"));
}

// The deletion question of the film panel, as shown: its size is final before it is shown, so
// that its buttons take their clicks where they are drawn, and its texts are whole.
TEST_F(PlayerWindowTest, TheDeletionAlertIsSizedBeforeItShowsAndTakesClicksOnItsButtons)
{
    shareLikeTheProgram();
    // Long enough to need a second row in the alert, which the height check below confirms. The
    // title is set before the window opens.
    film->setTitle(QStringLiteral("一部名字相当长的影片，长到标题要换行才能放下"));
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() != nullptr; }, 15000));
    handClick(window, screen.centreOf("infoButton").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoMoreButton") && screen.find("infoMoreButton")->isVisible(); }));
    handClick(window, screen.centreOf("infoMoreButton").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoDeleteFilm") && screen.find("infoDeleteFilm")->isVisible(); }));

    // The size the alert has when it is shown is the one it keeps.
    struct ShowWatch : QObject {
        // Holds the first alert that was shown, and turns null if that window is deleted.
        QPointer<QQuickWindow> alert;
        QSize shownSize;
        bool eventFilter(QObject *object, QEvent *event) override
        {
            // Installed on the application, this filter sees events before their receivers do, so
            // it reads the size at the moment of showing. Once an alert is held, later Show events
            // are passed over.
            if (event->type() == QEvent::Show && object->objectName() == QLatin1String("alert") && !alert) {
                alert = qobject_cast<QQuickWindow *>(object);
                shownSize = alert ? alert->size() : QSize();
            }
            // False lets the event go on to its receiver; true would swallow it.
            return false;
        }
    } watch;
    // In place just before the click that opens the alert and removed right after it was seen,
    // because the watch is a local object.
    qApp->installEventFilter(&watch);
    handClick(window, screen.centreOf("infoDeleteFilm").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return watch.alert != nullptr; }));
    qApp->removeEventFilter(&watch);
    QQuickWindow *alert = watch.alert;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
    // The alert is a window of its own, so it gets its own harness; rectangles from it are in the
    // alert's coordinates and not in the player's.
    ScreenshotHarness alertScreen;
    ASSERT_TRUE(alertScreen.attach(alert));
    ASSERT_TRUE(alertScreen.settle(5));
    alertScreen.grab("deletion-alert");
    // A layout that finished after showing would have changed the size by now, and the buttons
    // would have moved under the pointer.
    EXPECT_EQ(alert->size(), watch.shownSize);
    // Every text whole and inside the window, the buttons inside it, below the message.
    const QRectF message = alertScreen.sceneRect("alertMessage");
    const QRectF title = alertScreen.sceneRect("alertTitle");
    const QRectF trash = alertScreen.sceneRect("alertButton_trash");
    for (const QRectF &part : {title, message, trash})
        EXPECT_TRUE(QRectF(QPointF(0, 0), alert->size()).contains(part)) << part.top() << " " << part.bottom();
    // implicitHeight is what the whole text needs. An item lower than that would cut off a row.
    EXPECT_GE(title.height(), alertScreen.find("alertTitle")->implicitHeight() - 0.5);
    EXPECT_GE(message.height(), alertScreen.find("alertMessage")->implicitHeight() - 0.5);
    EXPECT_GT(title.height(), 30); // two lines
    EXPECT_GE(trash.top(), message.bottom());

    // A click where the permanent button is drawn answers it.
    const QString folder = film->folderPath();
    // The click goes to the spot where the button is drawn. If input and drawing disagreed about
    // the layout it would miss, and the wait below would run out.
    handClick(alert, alertScreen.centreOf("alertButton_permanent").toPoint());
    QPointer<QQuickWindow> closing = window;
    ASSERT_TRUE(screen.waitUntil([&] { return !closing || !closing->isVisible(); }, 10000));
    EXPECT_FALSE(environment.library().item(film->id()));
    EXPECT_FALSE(QFile::exists(folder));
}

TEST_F(PlayerWindowTest, SwitchingToTheStudioReachesEveryWindowAndOnlyTheSwitchingOneRecordsIt)
{
    shareLikeTheProgram();
    const MediaItem::Ptr other = addFilm(QStringLiteral("另一部影片"));
    // Two clips, so the event recorded below can be told apart: the first film had no clips added.
    other->editClips([](QList<Clip> &clips) { clips.append(Clip{}); clips.append(Clip{}); });
    QQuickWindow *first = openByLink();
    QQuickWindow *second = router.openPlayer(other->id());
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    auto *firstModel = first->findChild<PlayerWindowModel *>();
    auto *secondModel = second->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(second));
    ASSERT_TRUE(screen.waitUntil([&] { return usage.named("film_opened").size() == 2; }, 15000));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("mode-studio") && screen.find("mode-studio")->isVisible(); }));
    EXPECT_EQ(screen.find("modeTitle-watch")->property("text").toString(), QStringLiteral("影院"));
    EXPECT_EQ(screen.find("modeTitle-studio")->property("text").toString(), QStringLiteral("工作室"));
    // The first window is put in theater mode, so that the switch made in the other window has
    // something to undo in it.
    firstModel->chrome()->enterTheater();
    ASSERT_TRUE(firstModel->chrome()->isTheater());

    handClick(second, screen.centreOf("mode-studio").toPoint());
    // No wait: the mode is shared, and both models show it as soon as the click is handled.
    EXPECT_EQ(secondModel->mode(), QStringLiteral("studio"));
    EXPECT_EQ(firstModel->mode(), QStringLiteral("studio"));
    EXPECT_FALSE(firstModel->chrome()->isTheater()); // studio mode leaves theater first
    // One event, although two windows changed mode. The clip count 2 shows that it came from the
    // window that was clicked.
    EXPECT_EQ(usage.named("studio_opened"), (QList<QVariantMap>{{{"clips", 2}}}));
    // The studio takes the window's place of the watch layout; the first window's leaves
    // theater mode for its own.
    EXPECT_TRUE(secondModel->isStudioActive());
    EXPECT_TRUE(firstModel->isStudioActive());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("studioView") && screen.find("studioView")->isVisible(); }));
    EXPECT_FALSE(screen.find("transcriptPanel")->isVisible());
    screen.grab("studioMode");

    handClick(second, screen.centreOf("mode-studio").toPoint()); // already chosen
    second->requestActivate();
    ASSERT_TRUE(screen.waitUntil([&] { return QGuiApplication::focusWindow() == second; }));
    // Ctrl+1 goes back to the watch layout. It is pressed in the second window and read in the
    // first, so the way back is shared as well.
    QTest::keyClick(second, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(firstModel->mode(), QStringLiteral("watch"));
    // Still one: neither the click on the mode already chosen nor the return to watching counted
    // as opening the studio.
    EXPECT_EQ(usage.named("studio_opened").size(), 1);
    EXPECT_TRUE(screen.waitUntil([&] { return screen.find("transcriptPanel")->isVisible(); }));
    // The studio is taken out of the scene when it is left, whereas the transcript panel stays in
    // it and was merely hidden.
    EXPECT_EQ(screen.find("studioView"), nullptr);
}

// A translation made by a named model over an original with two speakers: in the 340-point
// panel the summary keeps the speaker count whole and shortens the model's name instead.
TEST_F(PlayerWindowTest, TheTranscriptSummaryKeepsTheSpeakerCountWhole)
{
    // Each entry is a start, an end and a speaker: speaker 0 until second 3, speaker 1 from there
    // to 8, matching the two cues. The map is saved into the film's folder before the window opens
    // and loads it.
    SpeakerMap{{{0, 3, 0}, {3, 8, 1}}, {}}.save(film->folderPath());
    // The count goes on the original, the model on the translation. The model's name is long on
    // purpose: written out it would not fit the panel beside two languages and the speakers.
    film->editSubtitleTracks([](QList<SubtitleTrack> &tracks) {
        for (SubtitleTrack &track : tracks) {
            if (track.isOriginal) {
                track.speakerCount = 2;
            } else {
                track.variant = QStringLiteral("deepseek-chat");
                SubtitleSource source;
                source.provider = QStringLiteral("deepseek");
                source.model = QStringLiteral("deepseek-chat-v3-0324-long-context");
                track.source = source;
            }
        }
    });
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && vm->player()->speakers(); }, 15000));
    QQuickItem *summary = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        summary = screen.find("transcriptSummary");
        return summary && summary->isVisible() && summary->property("text").toString().contains(QString::fromUtf8("位说话人"));
    }));
    ASSERT_TRUE(screen.settle());
    screen.grab("summary");
    EXPECT_NEAR(screen.sceneRect("transcriptPanel").width(), 340, 1);
    const QString text = summary->property("text").toString();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("简体中文"))) << text.toStdString();
    // The tail is compared as a whole, so neither the second language nor the speaker count may
    // lose a letter. What was shortened therefore lies between the start and this tail.
    EXPECT_TRUE(text.endsWith(QString::fromUtf8(" · English · 2 位说话人"))) << text.toStdString();
    // The text must already fit when it is handed to the item. If the item had to cut it, the cut
    // would fall at the end, where the speakers are.
    EXPECT_FALSE(summary->property("truncated").toBool()) << text.toStdString();
    EXPECT_LE(summary->property("contentWidth").toDouble(), summary->width() + 0.5) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("long-context"))) << "the model's name is the part shortened";
}

TEST_F(PlayerWindowTest, TheTranscriptHeadsEachSpeakerAndRenamesThemEverywhere)
{
    SpeakerMap{{{0, 3, 0}, {3, 8, 1}}, {}}.save(film->folderPath());
    // The count belongs to the original; the translation is given none.
    film->editSubtitleTracks([](QList<SubtitleTrack> &tracks) {
        for (SubtitleTrack &track : tracks)
            track.speakerCount = track.isOriginal ? std::optional<qint64>(2) : std::nullopt;
    });
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && vm->player()->speakers(); }, 15000));
    // The list's rows are items of the scene, not children in the object tree.
    const auto headers = [&] {
        QStringList names;
        // Collects the names in the order of the scene tree, leaving out headers that are not
        // visible. The name itself is a child in the object tree of its header, so findChild() is
        // enough there.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("transcriptSpeakerHeader") && item->isVisible())
                names << item->findChild<QQuickItem *>("name")->property("text").toString();
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(window->contentItem());
        return names;
    };
    // The speaker changes between the two lines, so each line starts a section and gets a header.
    ASSERT_TRUE(screen.waitUntil([&] { return headers().size() == 2; })) << headers().join(',').toStdString();
    EXPECT_TRUE(vm->transcript()->transcriptSummary().endsWith(QString::fromUtf8("2 位说话人"))) << vm->transcript()->transcriptSummary().toStdString();
    // Renames through the model first. That gives speaker 1 a known name, by which the click below
    // finds its header.
    vm->transcript()->lines()->renameSpeaker(1, QStringLiteral("Ben"));
    ASSERT_TRUE(screen.waitUntil([&] { return headers().contains(QStringLiteral("Ben")); }));
    screen.grab("speakers");

    // A click on a name opens the field with the old name selected: typing replaces it.
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QQuickItem *ben = nullptr;
    // The same walk, now remembering the button of the header called Ben. The name is unique here,
    // so it does not matter that a later match would replace an earlier one.
    std::function<void(QQuickItem *)> find = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("transcriptSpeakerHeader") && item->isVisible()
            && item->findChild<QQuickItem *>("name")->property("text").toString() == QLatin1String("Ben"))
            ben = item->findChild<QQuickItem *>("nameButton");
        for (QQuickItem *child : item->childItems())
            find(child);
    };
    find(window->contentItem());
    ASSERT_TRUE(ben);
    handClick(window, screen.sceneRect(ben).center().toPoint());
    // The letters must not be sent before the field holds the focus, or the window's key table
    // would take them.
    ASSERT_TRUE(screen.waitUntil([&] { return window->activeFocusItem() && window->activeFocusItem()->objectName() == "renameInput"; }));
    for (const char letter : {'C', 'h', 'l', 'o', 'e'})
        QTest::keyClick(window, letter);
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(screen.waitUntil([&] { return headers().contains(QStringLiteral("Chloe")); })) << headers().join(',').toStdString();
    // The keys are the window's again.
    QTest::keyClick(window, Qt::Key_Space);
    // If the rename field had kept the focus, the space would have gone into it and the film would
    // not start.
    EXPECT_TRUE(screen.waitUntil([&] { return vm->player()->isPlaying(); }));
}

// The pipeline stores its translations with a variant: the default first line "zh-Hans" finds
// the film's Chinese translation all the same.
TEST_F(PlayerWindowTest, TheDefaultFirstLineFindsATranslationStoredWithAVariant)
{
    // Removes the last track, which is the plain Chinese translation the constructor added second.
    // The English original stays.
    film->editSubtitleTracks([](QList<SubtitleTrack> &tracks) { tracks.removeLast(); });
    addTrack("zh-Hans", false, {{1, 0, 3, "你好"}, {2, 3, 8, "回头见"}}, QStringLiteral("a1b2c3"));
    environment.library().save(film);
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    // The setting names the language without a variant, so a match on the exact pair would find
    // nothing and the line on top would not be the Chinese one.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->cueFirst() == QStringLiteral("你好"); }));
    EXPECT_EQ(vm->cueSecond(), QStringLiteral("Hello there"));
}

// Subtitle files that cannot be read show no line, and the subtitle button says what did load.
TEST_F(PlayerWindowTest, TheSubtitleButtonFollowsWhatLoadedFromBrokenFiles)
{
    // A subtitle file to take away and the title the button must then carry.
    struct Case {
        const char *broken;
        const char *title;
    };
    // The cases add up, as nothing is restored between them. First the translation goes and the
    // original is left, so the button names the original; then the English file goes too, nothing
    // loads, and the button falls back to its general title.
    for (const Case &c : {Case{"video.zh-Hans.srt", "原声"}, Case{"video.en.srt", "字幕"}}) {
        SCOPED_TRACE(c.broken);
        QFile::remove(film->folderPath() + "/" + c.broken);
        QQuickWindow *window = openExposed();
        ASSERT_TRUE(window);
        auto *vm = window->findChild<PlayerWindowModel *>();
        ScreenshotHarness screen;
        ASSERT_TRUE(screen.attach(window));
        ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
        ASSERT_TRUE(screen.waitUntil([&] {
            return screen.find("subtitleMenuTitle")->property("text").toString() == QString::fromUtf8(c.title);
        })) << screen.find("subtitleMenuTitle")->property("text").toString().toStdString();
        screen.grab(c.title);
        // Closes the window so that the next round loads the remaining files anew and does not get
        // the same window back.
        router.destroyAll();
    }
}

TEST_F(PlayerWindowTest, AFilmWithoutSubtitlesSaysWhileTheyAreBeingMade)
{
    // addFilm() gives it a video but no tracks, which is what the notice needs.
    const MediaItem::Ptr bare = addFilm(QStringLiteral("没有字幕"));
    QQuickWindow *window = router.openPlayer(bare->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() != nullptr; }, 15000));
    EXPECT_TRUE(screen.find("noSubtitles")->isVisible());
    EXPECT_FALSE(screen.find("generatingSubtitles")->isVisible());

    // No speech model here: the recognition waits for setup, and the tab says it is coming.
    environment.pipeline().add(std::make_shared<PipelineJob>(
        bare->title(), QList<PipelineStep>{steps::Transcribe{"auto", std::nullopt, std::nullopt}}, bare->id()));
    // The two notices exclude each other: the one about subtitles in the making replaces the one
    // that says there are none.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("generatingSubtitles")->isVisible(); }));
    EXPECT_FALSE(screen.find("noSubtitles")->isVisible());
    // A dimmed bar marks work that is waiting and not yet running.
    EXPECT_DOUBLE_EQ(screen.find("generatingBar")->opacity(), 0.35);
    screen.grab("generating");
    // With the job gone nothing is being made, so the first notice has to return by itself.
    environment.pipeline().cancelJobs(bare->id());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("noSubtitles")->isVisible(); }));
}

TEST_F(PlayerWindowTest, HoveringAHighlightPreviewsItAndAClickPlaysFromItsStart)
{
    // Two spans with a gap between them, from 4 to 5.5. The drag below starts and ends outside
    // both, at 1 and at 4.7.
    film->editClipSuggestions([](QList<ClipSuggestion> &list) {
        list.append({QUuid::createUuid(), 1, "开场白", "先打招呼", 2, 4});
        list.append({QUuid::createUuid(), 2, "道别", "", 5.5, 7});
    });
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && vm->player()->duration() == 8; }, 15000));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->highlights()->scrubber()->spans().size() == 2; }));
    const QRectF bar = screen.sceneRect("progressBar");
    // Turns film seconds into a point on the bar, with y counted from the bar's top. Second 3 of 8
    // is three eighths of the width from the left; a negative y lies above the bar.
    const auto at = [&](double seconds, double y) { return QPoint(int(bar.left() + bar.width() * seconds / 8), int(bar.top() + y)); };

    // Windows of tests alongside may map under the pointer and take the hover: hover again.
    int nudge = 0;
    ASSERT_TRUE(screen.waitUntil([&] {
        // The offset alternates between 0 and 1, so each attempt is a real movement and sends a
        // new hover.
        QTest::mouseMove(window, at(3, 16) + QPoint(nudge++ % 2, 0));
        return screen.find("highlightPreview")->isVisible();
    }));
    EXPECT_EQ(screen.find("highlightPreviewTitle")->property("text").toString(), QStringLiteral("开场白"));
    EXPECT_TRUE(screen.find("highlightPreviewPicture")->isVisible());
    // The frame decodes on a worker; the card shows it once it has come.
    ASSERT_TRUE(screen.waitUntil([&] {
        // The picture component is recognised by its class name through Qt's meta-object, and it
        // counts once its image is no longer null.
        const auto items = screen.find("highlightPreviewPicture")->findChildren<QQuickItem *>();
        return std::any_of(items.begin(), items.end(), [](QQuickItem *item) {
            return item->inherits("pelko::CoverImage") && !item->property("image").value<QImage>().isNull();
        });
    }));
    ASSERT_TRUE(screen.settle());
    screen.grab("preview");
    const QRectF card = screen.sceneRect("highlightPreview");
    // The card hangs above the bar with at least 8 points between them, so it does not cover the
    // bar under the pointer.
    EXPECT_LE(card.bottom(), bar.top() - 8);
    EXPECT_TRUE(screen.sceneRect("playerStage").contains(card));

    // A click inside the span plays from its start; a drag seeks where it ends, the readout following.
    handClick(window, at(3.5, 16));
    // The click was at 3.5, inside the span from 2 to 4, so the film goes to 2 and not to the
    // place clicked.
    ASSERT_TRUE(screen.waitUntil([&] { return std::abs(vm->player()->currentTime() - 2) < 0.05; }));
    QTest::mousePress(window, Qt::LeftButton, {}, at(1, 30));
    QTest::mouseMove(window, at(4.7, 30));
    EXPECT_TRUE(vm->chrome()->isScrubbing());
    // While the drag is on, the readout shows the place under the pointer and not the film's
    // position. 4.7 seconds are rounded to 0:05.
    EXPECT_TRUE(vm->timeReadout().startsWith(QStringLiteral("0:05"))) << vm->timeReadout().toStdString();
    EXPECT_FALSE(screen.find("highlightPreview")->isVisible());
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(4.7, 30));
    EXPECT_FALSE(vm->chrome()->isScrubbing());
    // On release the film goes to where the drag ended. 4.7 lies in neither span, so no
    // highlight's start takes over.
    ASSERT_TRUE(screen.waitUntil([&] { return std::abs(vm->player()->currentTime() - 4.7) < 0.1; }));
    QTest::mouseMove(window, at(4.7, -200));
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.find("highlightPreview")->isVisible(); }));
}

TEST_F(PlayerWindowTest, TheHighlightsTabPlaysARowFromItsStartAndTheTabIsShared)
{
    // Stored with number 2 before number 1, so the order of the rows tells whether the tab sorts
    // them.
    film->editClipSuggestions([](QList<ClipSuggestion> &list) {
        list.append({QUuid::createUuid(), 2, "道别", "", 5.5, 7});
        list.append({QUuid::createUuid(), 1, "开场白", "先打招呼", 2, 4});
    });
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && vm->player()->duration() == 8; }, 15000));
    EXPECT_EQ(vm->transcript()->sidebarTab(), QStringLiteral("transcript"));
    handClick(window, screen.centreOf("segment1").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("highlightsTab")->isVisible(); }));
    EXPECT_EQ(vm->transcript()->sidebarTab(), QStringLiteral("highlights"));
    EXPECT_FALSE(screen.find("transcriptList")->isVisible());
    // The lengths are 1.5 and 2 seconds, together 3.5, shown rounded as 0:04.
    EXPECT_EQ(screen.find("highlightsNote")->property("text").toString(), QString::fromUtf8("2 段 · 共 0:04"));

    // Rows keep the stored order; a click plays from the highlight's start and lights its row.
    const MediaItem::Ptr other = addFilm(QStringLiteral("另一部影片"));
    QQuickWindow *second = router.openPlayer(other->id());
    ASSERT_TRUE(second);
    // The second window was opened after the choice and starts on the same tab, although its film
    // has no highlights.
    EXPECT_EQ(second->findChild<PlayerWindowModel *>()->transcript()->sidebarTab(), QStringLiteral("highlights"));
    second->close();
    window->requestActivate();
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("highlightRow") != nullptr; }));
    QQuickItem *secondRow = nullptr;
    // Searches the visual tree for the title of the highlight stored second; the rows belong to
    // the list's scene and share one object name, so the text tells them apart.
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        if (item->objectName() == QLatin1String("highlightRowTitle") && item->property("text").toString() == QStringLiteral("开场白"))
            secondRow = item;
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    walk(window->contentItem());
    ASSERT_TRUE(secondRow);
    // The title's centre in window coordinates, which is what the click needs.
    const QPointF centre = secondRow->mapToScene(QPointF(secondRow->width() / 2, secondRow->height() / 2));
    EXPECT_GT(centre.y(), screen.sceneRect("highlightRow").bottom()); // the first stored row stands above it
    handClick(window, centre.toPoint());
    // Playing from the highlight's start means the position is at least 2 as soon as the seek is
    // done; before the click it stood at 0.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player()->isPlaying() && vm->player()->currentTime() >= 2; }));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->highlights()->playingIds().size() == 1; }));
    vm->player()->pause();
    screen.grab("highlights");
}

TEST_F(PlayerWindowTest, RelocatingAMovedOriginalBuildsThePlayerOnTheNewFile)
{
    shareLikeTheProgram();
    // The copy has to be made while the film's own file is still at hand. It plays the part of the
    // original at its new place.
    const QString moved = TestEnvironment::makeFolder("moved") + "/新的位置.mp4";
    ASSERT_TRUE(QFile::copy(film->folderPath() + "/video.mp4", moved));
    film->setLinkedVideoPath(QDir::homePath() + "/Videos/旧的影片.mp4");
    film->setVideoFileName(std::nullopt);
    film->setIsLinkBroken(true);
    environment.library().save(film);
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    // There is no player to wait for, so the recorded opening tells that the window has finished
    // loading.
    ASSERT_TRUE(screen.waitUntil([&] { return !usage.named("film_opened").isEmpty(); }, 15000));
    EXPECT_FALSE(vm->player());
    EXPECT_FALSE(vm->showsModeSwitch());
    ASSERT_TRUE(screen.find("relocateButton")->isVisible());
    ASSERT_TRUE(screen.find("relocateButton")->isEnabled());
    screen.grab("missing");

    handClick(window, screen.centreOf("relocateButton").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; }));
    // Qt's own dialog takes its answer from its file list on accept(): the user's choice is
    // given as the dialog's outcome instead.
    QObject *dialog = panels.currentDialog();
    // The choice is set before the signal is raised, because the handler looks for the chosen file
    // when it runs. A signal can be invoked by name like a method.
    dialog->setProperty("selectedFile", QUrl::fromLocalFile(moved));
    QMetaObject::invokeMethod(dialog, "accepted");
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() != nullptr; }, 15000));
    // The film is still a linked one, now with the new path and an unbroken link, and the player
    // was built without reopening the window.
    EXPECT_EQ(film->linkedVideoPath(), moved);
    EXPECT_FALSE(film->isLinkBroken());
    EXPECT_FALSE(screen.find("missingVideo")->isVisible());
    EXPECT_TRUE(vm->showsModeSwitch());
    ASSERT_TRUE(screen.waitUntil([&] { return !vm->player()->engine()->isLoading() && vm->player()->duration() == 8; }, 15000));
}

// The relocate panel says what it asks for and opens where the file was: in the nearest folder
// of the old path that is still there.
TEST_F(PlayerWindowTest, TheRelocatePanelAsksForTheFileWhereItWas)
{
    shareLikeTheProgram();
    // This folder exists, while the two folders below it in the stored path do not. The panel
    // therefore has to climb two levels to find a place to open.
    const QString kept = TestEnvironment::makeFolder("usb");
    film->setLinkedVideoPath(kept + "/旅行/海边/旧的影片.mp4");
    film->setVideoFileName(std::nullopt);
    film->setIsLinkBroken(true);
    // A white cover: the notice must read over the lightest picture.
    QImage white(640, 360, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(film->folderPath() + "/cover.jpg"));
    film->setThumbnailFileName(QStringLiteral("cover.jpg"));
    environment.library().save(film);
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("relocateButton") && screen.find("relocateButton")->isVisible(); }, 15000));
    // The cover loads later than the window. Until it is drawn the stage is dark, and the contrast
    // measured below would be that of the empty stage.
    ASSERT_TRUE(screen.waitUntil([&] {
        screen.grab("notice");
        return screen.pixel(screen.sceneRect("stageCover").topLeft() + QPointF(30, 30)).lightness() > 100;
    })) << "the cover shows, dimmed";
    // The path's own line: its ground at both ends (the text is centred between) against the
    // path's colour, at least 4.5 : 1.
    const QRectF pathLine = screen.sceneRect("missingVideoPath");
    ASSERT_FALSE(pathLine.isEmpty());
    const QColor pathColour = screen.find("missingVideoPath")->property("color").value<QColor>();
    // Three points in from either end lies on the ground beside the text. Both ends are measured,
    // as the cover could shine through differently.
    for (const QPointF end : {QPointF(pathLine.left() + 3, pathLine.center().y()), QPointF(pathLine.right() - 3, pathLine.center().y())}) {
        // The ground is taken as drawn, with the cover behind it; the text colour comes from the
        // item, because a glyph's pixels are mostly blended edges.
        const double ratio = contrastRatio(pathColour, screen.pixel(end));
        EXPECT_GE(ratio, 4.5) << "the path on " << screen.pixel(end).name().toStdString();
    }
    // The button's own click is the road of the test above; this one is about the panel.
    window->findChild<PlayerWindowModel *>()->film()->relocateOriginal();
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; }));
    QObject *dialog = panels.currentDialog();
    EXPECT_EQ(dialog->property("title").toString(), QString::fromUtf8("重新定位原文件"));
    EXPECT_EQ(dialog->property("acceptLabel").toString(), QString::fromUtf8("选择"));
    EXPECT_EQ(dialog->property("fileMode").toInt(), 0) << "one file";
    // The nearest folder of the old path that still exists, not the home folder and not the
    // missing one.
    EXPECT_EQ(dialog->property("currentFolder").toUrl(), QUrl::fromLocalFile(kept));
    QQuickItem *message = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        message = screen.find("filePanelMessage");
        return message && message->isVisible();
    }));
    EXPECT_EQ(message->property("text").toString(), QString::fromUtf8("「测试影片」的原视频文件找不到了，请选择它现在的位置。"));
    ASSERT_TRUE(screen.settle());
    screen.grab("panel");
    // Ends the dialog without a choice; the path must then be the one stored before.
    QMetaObject::invokeMethod(dialog, "reject");
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() == nullptr; }));
    EXPECT_EQ(film->linkedVideoPath(), kept + "/旅行/海边/旧的影片.mp4") << "cancelling changes nothing";
}

TEST_F(PlayerWindowTest, CopyingALinkedOriginalIntoTheLibraryKeepsAPlayingFilmPlaying)
{
    shareLikeTheProgram();
    const QString outside = TestEnvironment::makeFolder("outside") + "/outside.mp4";
    ASSERT_TRUE(QFile::copy(film->folderPath() + "/video.mp4", outside));
    // Imported as a link: the film records the outside path, and the library gets no copy of the
    // video yet.
    const MediaItem::Ptr linked = await(environment.library().importVideo(outside, VideoImportMode::Link));
    ASSERT_TRUE(linked && linked->linkedVideoPath());
    // From here on openExposed() opens the linked film, and the checks below read it.
    film = linked;
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    // Kept for comparison alone. The copy replaces the player, and this pointer must not be
    // followed after that.
    PlayerModel *first = vm->player();
    vm->togglePlayback();
    ASSERT_TRUE(screen.waitUntil([&] { return vm->isPlaying(); }));

    handClick(window, screen.centreOf("infoButton").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoMoreButton") && screen.find("infoMoreButton")->isVisible(); }));
    handClick(window, screen.centreOf("infoMoreButton").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoCopyIntoLibrary") && screen.find("infoCopyIntoLibrary")->isVisible(); }));
    // The original is where the film says it is, so there is nothing to relocate.
    EXPECT_FALSE(screen.find("infoRelocate")->isVisible());
    EXPECT_EQ(screen.find("infoCopyIntoLibrary")->property("text").toString(), QString::fromUtf8("拷贝到资料库"));
    EXPECT_TRUE(vm->film()->canRegenerate());
    screen.grab("more");
    handClick(window, screen.centreOf("infoCopyIntoLibrary").toPoint());
    // Both changes together mean that the copy is done: the link is dropped and the library's own
    // file has taken its place.
    ASSERT_TRUE(screen.waitUntil([&] { return !film->linkedVideoPath() && film->videoFileName(); }, 15000));
    // A new player was built on the copied file. The film was playing before, so the wait below
    // expects the new player to start by itself.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && vm->player() != first; }));
    EXPECT_FALSE(vm->film()->showsCopyIntoLibrary());
    ASSERT_TRUE(screen.waitUntil([&] { return vm->isPlaying(); }));
    EXPECT_TRUE(QFile::exists(outside)); // the original stays where it was
}

TEST_F(PlayerWindowTest, WithAutomaticTheaterANewWindowStartsInTheaterMode)
{
    // Set before the window opens, because the setting is applied when a window starts.
    environment.settings().setCinemaAutoFullScreen(true);
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->chrome()->isTheater(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return window->visibility() == QWindow::FullScreen; }));
    vm->chrome()->exitTheater();
    ASSERT_TRUE(screen.waitUntil([&] { return window->visibility() != QWindow::FullScreen; }));
    EXPECT_FALSE(vm->chrome()->isTheater()); // only a new window starts so
}

// At both window sizes the More menu hangs from its button inside the window, and a film without
// tracks offers "删除字幕" disabled in the faint text, like the other disabled items.
TEST_F(PlayerWindowTest, TheMoreMenuHangsFromItsButtonAndDisabledEntriesLookFaint)
{
    film->editSubtitleTracks([](QList<SubtitleTrack> &tracks) { tracks.clear(); });
    environment.library().save(film);
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        resizeAndSettle(window, size);
        handClick(window, screen.centreOf("infoButton").toPoint());
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoMoreButton") && screen.find("infoMoreButton")->isVisible(); }));
        handClick(window, screen.centreOf("infoMoreButton").toPoint());
        // A menu is not an item of the scene, so it is looked up in the object tree of its button.
        auto *menu = screen.find("infoMoreButton")->findChild<QObject *>("infoMoreMenu");
        ASSERT_TRUE(menu);
        ASSERT_TRUE(screen.waitUntil([&] { return menu->property("opened").toBool(); }));

        const QRectF button = screen.sceneRect("infoMoreButton");
        const QRectF shown = screen.sceneRect(menu->property("background").value<QQuickItem *>());
        // The menu hangs below the button with its right edge on the button's, so it opens towards
        // the inside of the window.
        EXPECT_NEAR(shown.top(), button.bottom(), 4);
        EXPECT_NEAR(shown.right(), button.right(), 1);
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(size)).contains(shown)) << shown.x() << "," << shown.y();

        QObject *tracks = menu->findChild<QObject *>("infoDeleteTracks");
        ASSERT_TRUE(tracks);
        QObject *entry = nullptr;
        // The entry that opens a submenu is an item of the parent menu, apart from the submenu
        // itself. It is found by the submenu it points to, and the loop stops at the first match.
        for (int i = 0; !entry && i < menu->property("count").toInt(); ++i) {
            QQuickItem *item = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
            if (item && item->property("subMenu").value<QObject *>() == tracks)
                entry = item;
        }
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry->property("enabled").toBool());
        auto *label = entry->property("contentItem").value<QQuickItem *>();
        EXPECT_EQ(label->property("color").value<QColor>(), Darkroom::textFaint());
        // Deleting the film is disabled here too, since this test shares no alerts with the
        // window, so it serves as a second disabled entry to compare.
        EXPECT_EQ(screen.find("infoDeleteFilm")->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>(),
                  Darkroom::textFaint());
        screen.grab(QStringLiteral("menu%1").arg(size.width()));
        QObject *panel = screen.find("infoButton")->findChild<QObject *>("filmInfo");
        ASSERT_TRUE(panel);
        // The menu is closed before the panel it belongs to. The wait includes the closing
        // animation, so that the next round's click on the button opens the panel afresh.
        QMetaObject::invokeMethod(menu, "close");
        QMetaObject::invokeMethod(panel, "close");
        ASSERT_TRUE(screen.waitUntil([&] { return !panel->property("opened").toBool() && !panel->property("visible").toBool(); }));
    }
}

// The long menu of spoken languages stays inside a small window: it moves up, and what does not
// fit scrolls.
TEST_F(PlayerWindowTest, ALongMenuStaysInsideASmallWindow)
{
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    // Regenerating is offered once the film has loaded, and its submenu is the long menu tested
    // here.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && vm->film()->canRegenerate(); }, 15000));
    resizeAndSettle(window, QSize(960, 600));
    handClick(window, screen.centreOf("infoButton").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoMoreButton") && screen.find("infoMoreButton")->isVisible(); }));
    handClick(window, screen.centreOf("infoMoreButton").toPoint());
    auto *menu = screen.find("infoMoreButton")->findChild<QObject *>("infoMoreMenu");
    ASSERT_TRUE(menu);
    ASSERT_TRUE(screen.waitUntil([&] { return menu->property("opened").toBool(); }));
    QObject *languages = menu->findChild<QObject *>("infoRegenerate");
    ASSERT_TRUE(languages);
    QQuickItem *entry = nullptr;
    for (int i = 0; !entry && i < menu->property("count").toInt(); ++i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
        if (item && item->property("subMenu").value<QObject *>() == languages)
            entry = item;
    }
    ASSERT_TRUE(entry);
    handClick(window, screen.sceneRect(entry).center().toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return languages->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("languages");
    const QRectF shown = screen.sceneRect(languages->property("background").value<QQuickItem *>());
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(window->size())).contains(shown)) << shown.top() << " " << shown.bottom();
    auto *list = languages->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(list);
    const double needed = list->property("contentHeight").toDouble();
    // How many languages fit depends on the fonts, so scrolling is asked for when the content is
    // higher than the list. The one point allows for rounding.
    if (needed > list->height() + 1)
        EXPECT_TRUE(list->property("interactive").toBool()) << needed << " in " << list->height();
    // Closed from the inside out, the submenu first and the panel last, so that nothing lies over
    // the subtitle button clicked next.
    QMetaObject::invokeMethod(languages, "close");
    QMetaObject::invokeMethod(menu, "close");
    QMetaObject::invokeMethod(screen.find("infoButton")->findChild<QObject *>("filmInfo"), "close");
    ASSERT_TRUE(screen.settle());

    // The subtitle popover's languages to translate into.
    handClick(window, screen.centreOf("subtitleMenu").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("addTranslationEntry") && screen.find("addTranslationEntry")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    handClick(window, screen.centreOf("addTranslationEntry").toPoint());
    QObject *targets = screen.find("addTranslationEntry")->findChild<QObject *>("addTranslationMenu");
    ASSERT_TRUE(targets);
    ASSERT_TRUE(screen.waitUntil([&] { return targets->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("translations");
    const QRectF offered = screen.sceneRect(targets->property("background").value<QQuickItem *>());
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(window->size())).contains(offered)) << offered.top() << " " << offered.bottom();
    auto *rows = targets->property("contentItem").value<QQuickItem *>();
    // The same rule as for the spoken languages: a list that does not fit must scroll.
    if (rows->property("contentHeight").toDouble() > rows->height() + 1)
        EXPECT_TRUE(rows->property("interactive").toBool());
}

// A long moved path keeps its start and its file name, shortened in the middle to fit one line.
TEST_F(PlayerWindowTest, ALongMovedPathIsShortenedInTheMiddle)
{
    // Much longer than the notice is wide at either window size, so the path has to be shortened
    // both times.
    const QString folders = "/Videos/一个很长很长的文件夹名字/另一个也很长的文件夹/second-level-folder/third-level-folder";
    film->setLinkedVideoPath(QDir::homePath() + folders + "/旧的影片.mp4");
    film->setVideoFileName(std::nullopt);
    film->setIsLinkBroken(true);
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        resizeAndSettle(window, size);
        QQuickItem *path = screen.find("missingVideoPath");
        ASSERT_TRUE(path);
        const QString shown = path->property("text").toString();
        EXPECT_TRUE(shown.startsWith("~/Videos/")) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QString::fromUtf8("旧的影片.mp4"))) << shown.toStdString();
        // The ellipsis is part of the text itself, so the path was shortened before the item laid
        // it out. Together with the checks on start and end this places the cut in the middle.
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
        EXPECT_EQ(path->property("lineCount").toInt(), 1);
        EXPECT_LE(path->property("contentWidth").toReal(), path->width() + 1);
        EXPECT_LE(path->width(), 420);
        screen.grab(QStringLiteral("path%1").arg(size.width()));
    }
}

// The sidebar's style tab writes the library's style, and the subtitles over the film follow at
// once; at both window sizes every row of the narrow tab fits and no title is cut short.
TEST_F(PlayerWindowTest, TheStyleTabWritesTheLibrarysStyleAndTheSubtitlesFollowAtOnce)
{
    QQuickWindow *window = openExposed();
    ASSERT_TRUE(window);
    auto *vm = window->findChild<PlayerWindowModel *>();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->cueFirst() == QStringLiteral("你好"); }));
    // Stopped inside the first cue, so the same two lines stay on the stage for the colour and
    // text checks that follow.
    vm->player()->pause();

    QQuickItem *tabs = screen.find("sidebarTabs");
    ASSERT_TRUE(tabs);
    // Several switches in the sidebar name their parts segment0, segment1 and so on, so the search
    // is limited to the tab bar.
    handClick(window, screen.sceneRect(ScreenshotHarness::find("segment2", tabs)).center().toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("studioStyleTab") && screen.find("studioStyleTab")->isVisible(); }));
    EXPECT_EQ(vm->transcript()->sidebarTab(), QStringLiteral("style"));
    // The choice is written to the settings, which is how a window opened later starts on the same
    // tab.
    EXPECT_EQ(defaults.string(QStringLiteral("playerSidebarTab")), QStringLiteral("style"));
    QQuickItem *tab = screen.find("studioStyleTab");
    const auto click = [&](QQuickItem *item) {
        ASSERT_TRUE(item);
        handClick(window, screen.sceneRect(item).center().toPoint());
    };
    // Searches inside the style tab alone, for the same reason: names may recur elsewhere in the
    // window.
    const auto within = [&](const char *name) { return ScreenshotHarness::find(QString::fromLatin1(name), tab); };
    const LibraryService &library = environment.library();

    // A preset card: the large yellow look, on the film at once.
    click(within("presetCard2"));
    ASSERT_TRUE(screen.waitUntil([&] { return library.subtitleStyle().preset == SubtitleStyle::Preset::Large; }));
    // Font, size, colour and weight are compared as one value, so a card that set part of the look
    // would not pass.
    EXPECT_EQ(library.subtitleStyle().translation, (SubtitleStyle::Line{"Hiragino Sans GB", 84, "#F7D154", true}));
    EXPECT_EQ(vm->cueFirstColor(), QColor(0xF7, 0xD1, 0x54));
    ASSERT_TRUE(screen.settle());
    screen.grab("large");
    EXPECT_GT(screen.countPixels(screen.sceneRect("subtitleFirstLine"), QColor(0xF7, 0xD1, 0x54), 12), 40);
    // One point inside the card's left edge is its border, which turns amber when the card is the
    // chosen one.
    EXPECT_TRUE(screen.pixelNear(screen.sceneRect(within("presetCard2")).topLeft() + QPointF(1, 20), Darkroom::amber(), 40));

    // The original's line, then the amber swatch: the second line turns amber.
    click(ScreenshotHarness::find("segment1", within("lineSwitch")));
    ASSERT_TRUE(screen.waitUntil([&] { return within("lineSwitch")->property("selection").toString() == QStringLiteral("original"); }));
    click(within("swatch3"));
    ASSERT_TRUE(screen.waitUntil([&] { return library.subtitleStyle().original.color == QStringLiteral("#E8A13A"); }));
    // The swatch went to the original line alone; the translation keeps the yellow of the preset.
    EXPECT_EQ(library.subtitleStyle().translation.color, QStringLiteral("#F7D154"));
    EXPECT_EQ(vm->cueSecondColor(), QColor(0xE8, 0xA1, 0x3A));

    // The margin stepper: a step of 8 lifts the block.
    const double bottom = vm->cueBottom();
    click(ScreenshotHarness::find("stepUp", within("marginStepper")));
    // One step of 8 up from 56. The stage measures the block from its lower edge, so a larger
    // margin gives a larger cueBottom().
    ASSERT_TRUE(screen.waitUntil([&] { return library.subtitleStyle().marginVertical == 64; }));
    EXPECT_GT(vm->cueBottom(), bottom);
    EXPECT_EQ(within("marginStepper")->property("value").toInt(), 64);
    // The size stepper addresses the original line: 48 → 44.
    click(ScreenshotHarness::find("stepDown", within("sizeStepper")));
    ASSERT_TRUE(screen.waitUntil([&] { return library.subtitleStyle().original.size == 44; }));
    EXPECT_EQ(library.subtitleStyle().preset, SubtitleStyle::Preset::Large); // tuning keeps the card
    click(within("boldSwitch"));
    // Weight follows the line switch like size and colour: the original loses its bold, the
    // translation keeps it.
    ASSERT_TRUE(screen.waitUntil([&] { return !library.subtitleStyle().original.isBold; }));
    EXPECT_TRUE(library.subtitleStyle().translation.isBold);
    // The click left the keys with the window: space plays.
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player()->isPlaying(); }));
    vm->player()->pause();
    ASSERT_TRUE(screen.settle());
    screen.grab("tuned");
    EXPECT_GT(screen.countPixels(screen.sceneRect("subtitleSecondLine"), QColor(0xE8, 0xA1, 0x3A), 12), 30);

    // Translation only: the line switch shows the translation and cannot choose the original;
    // back to two lines, it shows the original again.
    click(ScreenshotHarness::find("segment2", within("arrangementSwitch")));
    // One line is left on the stage, so the controls have a single line to address; the switch
    // moves to the translation by itself, and copying between lines is no longer offered.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->cueSecond().isEmpty(); }));
    EXPECT_EQ(within("lineSwitch")->property("selection").toString(), QStringLiteral("translation"));
    EXPECT_TRUE(ScreenshotHarness::find("sectionNote", within("textSection"))->isVisible());
    EXPECT_FALSE(within("copyLineButton")->isVisible());
    click(ScreenshotHarness::find("segment1", within("lineSwitch")));
    // The click on the original is ignored while that line is not shown.
    EXPECT_EQ(within("lineSwitch")->property("selection").toString(), QStringLiteral("translation"));
    click(ScreenshotHarness::find("segment0", within("arrangementSwitch")));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->cueSecond() == QStringLiteral("Hello there"); }));
    // The earlier choice was kept while it could not be used, and it returns together with the
    // second line.
    EXPECT_EQ(within("lineSwitch")->property("selection").toString(), QStringLiteral("original"));

    // Every row inside the tab's column, every text whole.
    std::function<void(QQuickItem *, QList<QQuickItem *> &)> texts = [&](QQuickItem *item, QList<QQuickItem *> &found) {
        // Gathers the visible text items below an item. The class is compared by name, since
        // QQuickText is not part of Qt's public headers.
        if (item->isVisible() && item->inherits("QQuickText"))
            found << item;
        for (QQuickItem *child : item->childItems())
            texts(child, found);
    };
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        SCOPED_TRACE(size.width());
        resizeAndSettle(window, size);
        const QRectF column = screen.sceneRect(tab);
        const QRectF panel = screen.sceneRect("transcriptPanel");
        // In the 340-point panel the column leaves 15 points on the left and 14 on the right,
        // which gives it 311.
        EXPECT_NEAR(column.left(), panel.left() + 15, 1);
        EXPECT_NEAR(column.right(), panel.right() - 14, 1);
        for (const char *name : {"presetCard2", "lineSwitch", "fontMenu", "sizeStepper", "swatch3", "boldSwitch",
                                 "arrangementSwitch", "marginStepper", "resetStyleButton", "resetCaption"}) {
            const QRectF shown = screen.sceneRect(within(name));
            EXPECT_GE(shown.left(), column.left() - 0.5) << name;
            EXPECT_LE(shown.right(), column.right() + 0.5) << name;
        }
        QList<QQuickItem *> found;
        texts(tab, found);
        // Guards the loop after it: with no text found there would be nothing to be cut short, and
        // the test would pass empty.
        EXPECT_GT(found.size(), 20);
        for (QQuickItem *text : found)
            EXPECT_FALSE(text->property("truncated").toBool()) << text->property("text").toString().toStdString();
        screen.grab(QStringLiteral("style%1x%2").arg(size.width()).arg(size.height()));
        // The sample of each card on its warm ground, the Chinese title under it.
        EXPECT_TRUE(screen.pixelNear(screen.sceneRect(ScreenshotHarness::find("presetSample", within("presetCard0"))).topLeft() + QPointF(8, 8),
                                     QColor(0x2A, 0x24, 0x20), 3));
        // The end of the tab, scrolled into view where the window is short.
        QQuickItem *scroll = screen.find("styleTabScroll");
        ASSERT_TRUE(scroll);
        // The furthest the tab can scroll. Content 900 high in a view of 500 gives 400; content
        // that fits would give a negative number, so it is held at 0.
        const double end = std::max(0.0, scroll->property("contentHeight").toDouble() - scroll->height());
        scroll->setProperty("contentY", end);
        ASSERT_TRUE(screen.settle());
        const QRectF reset = screen.sceneRect(within("resetStyleButton"));
        EXPECT_LE(reset.bottom(), panel.bottom()) << reset.bottom();
        screen.grab(QStringLiteral("style%1x%2-end").arg(size.width()).arg(size.height()));
        // Back to the top, so the next window size is measured from the same place.
        scroll->setProperty("contentY", 0);
    }

    // A stored "style" opens the next window on the style tab; the default style disables reset.
    click(within("resetStyleButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return library.subtitleStyle() == SubtitleStyle{}; }));
    // With the default style in force there is nothing to reset.
    EXPECT_FALSE(within("resetStyleButton")->isEnabled());
    // A font of no choice, set elsewhere, shows as the menu's last entry.
    QQuickItem *fonts = within("fontMenu");
    const int offered = fonts->property("count").toInt();
    EXPECT_GE(offered, 2) << "the default and this machine's other fonts for Chinese";
    // A copy of the library's style. Changing it has no effect until updateSubtitleStyle() hands
    // it back, and this goes past the tab, as a change made elsewhere would.
    SubtitleStyle foreign = library.subtitleStyle();
    foreign.original.fontName = QStringLiteral("PingFang SC");
    environment.library().updateSubtitleStyle(foreign);
    ASSERT_TRUE(screen.waitUntil([&] { return fonts->property("displayText").toString() == QStringLiteral("PingFang SC"); }));
    // The unknown font is added to the menu and replaces no other, so the count grows by one.
    EXPECT_EQ(fonts->property("count").toInt(), offered + 1);
    const MediaItem::Ptr other = addFilm(QStringLiteral("另一部影片"));
    QQuickWindow *second = router.openPlayer(other->id());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->findChild<PlayerWindowModel *>()->transcript()->sidebarTab(), QStringLiteral("style"));
}

} // namespace
} // namespace pelko::test
