// The studio in a real player window under X: opened with Ctrl+2 on a lavfi film with a
// transcript, clips marked with I, O and Ctrl+B, suggestions from a loopback LLM server taken
// in, and the clips exported through the export sheet with the real pipeline and FFmpeg.
#include "ExportSheetModel.h"
#include "FilePanels.h"
#include "FilmWindowSetup.h"
#include "MpvVideoItem.h"
#include "PlayerWindowModel.h"
#include "WindowRouter.h"
#include "async/BlockingWait.h"
#include "common/Darkroom.h"
#include "library/ExportActions.h"
#include "library/LibraryService.h"
#include "library/PlayerExportModel.h"
#include "model/SRTCodec.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "translation/ProviderRequestLimiter.h"
#include "platform/KeychainStore.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "settings/TranslationProviderSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "studio/ClipFinderBarModel.h"
#include "studio/StudioModel.h"
#include "studio/StudioViewModel.h"
#include "studio/TimelinePanelModel.h"
#include "support/ClipFixtures.h"
#include "support/FocusWalk.h"
#include "support/TabWalk.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"
#include "support/SubtitleTrackFixtures.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <string_view>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Drives a player window with synthetic keys and mouse events and checks the outcome in the
// models, in the stored settings and in the pixels drawn. StudioWindowTest prepares a library with
// one twelve-second film, a loopback server that answers as the LLM, and a router with the objects
// its windows share. openFilm must run before window, vm or screen is used; tests that swap the
// film's file or store a playerMode do so first. StudioKeys and ScreenTabWalk add walks with Tab
// at several window sizes, naming the focused item through focusStopName. chatReply wraps a text
// in the JSON of a chat completion.
HttpResponse chatReply(const QString &content)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    const QJsonObject body{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}};
    return HttpResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

class StudioWindowTest : public ::testing::Test {
protected:
    // Set once before the first fixture is built, so the variable is in place when a window starts
    // its engine. StudioKeys and ScreenTabWalk inherit this and run it for their own suites.
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    StudioWindowTest()
    {
        environment.library().open(LibraryService::create(TestEnvironment::makeFolder("lib") + "/Films"));
        film = environment.library().createItem(QStringLiteral("剪辑课"));
        // Twelve seconds at 25 frames a second in 640x360. The tests lean on these figures: a
        // frame step is 0.04 s, the picture is 16:9, and the cues below run to the film's end.
        const QString video = MediaFixtures::make("studio-window.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=12", "-f", "lavfi", "-i",
             "sine=frequency=440:duration=12", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
             "-c:a", "aac", "-shortest"});
        QFile::copy(video, film->folderPath() + "/video.mp4");
        film->setVideoFileName(QString("video.mp4"));
        film->setDuration(12);
        QList<SubtitleCue> cues;
        // Six cues of two seconds each cover the film without a gap: the first runs from 0 to 2,
        // the last from 10 to 12. The waits for a transcript of size 6 depend on this count.
        for (int i = 0; i < 6; ++i)
            cues.append({i + 1, i * 2.0, i * 2.0 + 2, QStringLiteral("第 %1 句").arg(i + 1)});
        SubtitleTrack track{"zh", {}, true, SubtitleTrack::makeFileName("zh", {}), cues.size(), {}, {}, {}, {}, {}};
        // EXPECT and not ASSERT, because a fatal assertion returns from the function, which a
        // constructor cannot do with a value.
        EXPECT_TRUE(addSubtitleTrack(*film, track, cues));
        environment.library().save(film);
        // The software encoder is named outright, so the exports do not hang on the hardware of
        // the machine that runs the test.
        environment.settings().setExportEncoder(VideoEncoder::X264);
        environment.settings().setStudioExportQuality(ExportQuality::Original);
        environment.settings().setStudioSubtitleDelivery(SubtitleDelivery::Sidecar);

        // The server's address stands in for the provider's own, so requests stay on this machine.
        // The limit of 5 set here is the number the clip finder's test later reads back from the
        // request limiter.
        connectDeepSeek(environment.settings(), server.url(QStringLiteral("/v1")));
        environment.settings().providers()->setMaxConcurrencyForProvider(5, LLMProviderID::DeepSeek);
        environment.settings().setClipFinderChoice(
            AppSettings::ClipFinderChoice{LLMProviderID::DeepSeek, QStringLiteral("deepseek-chat")});

        // The windows' shared objects are registered here, before openFilm creates the first
        // window that looks them up.
        prepareFilmWindows(engine, router, environment.viewObjects());
        router.setSharedObject(QStringLiteral("panels"), &panels);
        router.setSharedObject(QStringLiteral("exportActions"), &actions);
    }
    // Runs while all the members are still alive. Left to member destruction, actions and panels
    // would go before the router, and an open window could still refer to them.
    ~StudioWindowTest() override { router.destroyAll(); }

    // Opens the film's player window at that size and waits until its film has loaded.
    void openFilm(QSize size)
    {
        // A failed ASSERT returns from openFilm alone, so the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a null window or vm.
        window = router.openPlayer(film->id());
        ASSERT_TRUE(window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        window->resize(size);
        // Key events and focus checks need the active window, so the test goes no further until
        // the window system has granted it.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        vm = window->findChild<PlayerWindowModel *>();
        ASSERT_TRUE(vm);
        ASSERT_TRUE(screen.attach(window));
        // vm->player() may be null at first, hence the test for it inside the condition. Loading a
        // film gets fifteen seconds.
        ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
        // The window system may answer a resize late. Rectangles read before the size has arrived
        // would describe another layout.
        ASSERT_TRUE(screen.waitUntil([&] { return window->size() == size; }));
    }

    // Clicks the centre of a named item, and fails instead of clicking blindly when the item is
    // absent or hidden. The place is read once, so let a moving layout settle before the call.
    void click(const QString &objectName)
    {
        QQuickItem *item = screen.find(objectName);
        ASSERT_TRUE(item && item->isVisible()) << objectName.toStdString();
        handClick(window, screen.sceneRect(item).center().toPoint());
    }

    // Seeks and waits until the picture is there too.
    void seek(PlayerModel *player, double seconds)
    {
        player->seek(seconds);
        // Compares the engine's own time, not the model's, which can name the target before the
        // frame has arrived. The 0.05 s allowed is a little more than one frame of 0.04 s.
        ASSERT_TRUE(screen.waitUntil([&] { return std::abs(player->engine()->itemTime() - seconds) < 0.05; }));
    }

    // Members are built in this order: defaults and keychain must exist before environment, engine
    // before router and panels, and environment before actions, since each is handed to the later
    // one.
    LoopbackServer server;
    UserDefaults defaults{TestEnvironment::makeFolder("defaults") + "/settings.json"};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain};
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    FilePanels panels{engine};
    ExportActions actions{environment.pipeline(), environment.settings(), environment.library()};
    MediaItem::Ptr film;
    QQuickWindow *window = nullptr;
    PlayerWindowModel *vm = nullptr;
    ScreenshotHarness screen;
};

// One path through a single window, in which later parts rest on earlier ones. The clip marked by
// key becomes the third once both suggestions are taken in, and the export then has to yield three
// jobs and three files.
TEST_F(StudioWindowTest, MarksClipsTakesInSuggestionsAndExportsThem)
{
    // The status is looked up first and waited for, since the check below reads the stored result.
    // Without FFmpeg the test is skipped, not failed.
    blockingWait(environment.tools().refreshStatus(ExternalTool::FFmpeg));
    if (!environment.tools().status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "FFmpeg is needed";
    // Out of order, as a model may answer: the clips still come in by their start.
    server.route(QStringLiteral("/v1/chat/completions"),
                 chatReply(QStringLiteral(R"({"clips": [)"
                                          R"({"title": "中段", "reason": "转折", "first": 2, "last": 3},)"
                                          R"({"title": "开场", "reason": "好开头", "first": 0, "last": 1}]})")));

    ASSERT_NO_FATAL_FAILURE(openFilm({1280, 800}));
    // The transcript arrives after the film has loaded, so openFilm returning does not yet mean
    // that the six cues are there.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player()->transcript().size() == 6; }));
    EXPECT_FALSE(screen.find(QStringLiteral("playerExportButton"))->isVisible()) << "export belongs to the studio";

    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(vm->mode(), QStringLiteral("studio"));
    ASSERT_TRUE(vm->isStudioActive());
    // The mode is expected to change with the key press itself, while the view's items come later
    // and are waited for.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) != nullptr; }));
    StudioViewModel *studio = vm->studio();
    ASSERT_TRUE(studio);
    // The film's facts arrive: its picture is fitted by its own size.
    ASSERT_TRUE(screen.waitUntil([&] { return studio->model().videoSize().has_value() && studio->model().peaks(); }, 10000));
    EXPECT_TRUE(screen.find(QStringLiteral("playerExportButton"))->isVisible());
    EXPECT_FALSE(screen.find(QStringLiteral("sidebarButton"))->isVisible());

    // Marks with I and O; Ctrl+B makes the clip.
    PlayerModel *player = vm->player();
    seek(player, 9);
    QTest::keyClick(window, Qt::Key_I);
    EXPECT_TRUE(screen.find(QStringLiteral("inBadge"))->isVisible());
    EXPECT_FALSE(screen.find(QStringLiteral("outBadge"))->isVisible());
    seek(player, 11);
    QTest::keyClick(window, Qt::Key_O);
    // The marks are 11 - 9 = 2 s apart, long enough for a clip.
    ASSERT_TRUE(studio->canMakeClip());
    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(film->clips().size(), 1);
    // The seek helper lets the engine stand up to 0.05 s off, yet the marks must be exactly 9 and
    // 11. A mark taken from the neighbouring frame at 9.04 would pass the seek and fail here.
    EXPECT_DOUBLE_EQ(film->clips()[0].start, 9);
    EXPECT_DOUBLE_EQ(film->clips()[0].end, 11);
    ASSERT_EQ(studio->timeline()->state().clips.size(), 1);
    // …and stands in the inspector's list.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("clipRow0")) != nullptr; }));
    EXPECT_EQ(screen.find(QStringLiteral("clipTitle0"))->property("text").toString(), film->clips()[0].title);

    // The layout: transcript, viewer and inspector side by side over the timeline.
    for (const QSize size : {QSize(1280, 800), QSize(960, 600)}) {
        window->resize(size);
        ASSERT_TRUE(screen.waitUntil([&] { return window->size() == size; }));
        // Frames are drawn at the new size before any rectangle is read, so that the items have
        // been laid out for it.
        ASSERT_TRUE(ScreenshotHarness::drawFrames(window, 3));
        screen.grab(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        const QRectF view = screen.sceneRect(QStringLiteral("studioView"));
        const QRectF transcript = screen.sceneRect(QStringLiteral("studioTranscriptColumn"));
        const QRectF viewer = screen.sceneRect(QStringLiteral("studioViewer"));
        const QRectF inspector = screen.sceneRect(QStringLiteral("studioInspector"));
        const QRectF timeline = screen.sceneRect(QStringLiteral("studioTimelinePanel"));
        // The side columns keep 300 at both window sizes and the viewer takes up the difference:
        // 1280 - 600 = 680 in the large window, 960 - 600 = 360 in the small one.
        EXPECT_NEAR(transcript.width(), 300, 1);
        EXPECT_NEAR(inspector.width(), 300, 1);
        EXPECT_NEAR(transcript.right(), viewer.left(), 1);
        EXPECT_NEAR(viewer.right(), inspector.left(), 1);
        EXPECT_NEAR(inspector.right(), view.right(), 1);
        EXPECT_NEAR(timeline.top(), viewer.bottom(), 1);
        EXPECT_NEAR(timeline.width(), view.width(), 1);
        EXPECT_NEAR(timeline.bottom(), view.bottom(), 1);
        // The 16:9 picture fits the viewer's width less its insets.
        const QRectF picture = screen.sceneRect(QStringLiteral("studioPicture"));
        // In a viewer 680 wide the picture is 680 - 56 = 624 wide and 624 × 9 / 16 = 351 high; in
        // one 360 wide it is 304 by 171. One pixel is left for rounding.
        EXPECT_NEAR(picture.width(), viewer.width() - 56, 1);
        EXPECT_NEAR(picture.height(), picture.width() * 9 / 16, 1);
        EXPECT_TRUE(viewer.contains(screen.sceneRect(QStringLiteral("studioTransport"))));
    }

    // With the style tab the subtitle stays on the picture and a drag moves it; the release
    // stores the library's margin once.
    studio->model().setInspectorTab(StudioModel::InspectorTab::Style);
    // The handle is waited for because the press below goes to the centre of its rectangle, which
    // has to be final by then.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioCueHandle"))->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    const qint64 margin = environment.library().subtitleStyle().marginVertical;
    // The spy is set up before the press, so a store made in the middle of the drag would be
    // counted too: none is allowed until the button is released.
    QSignalSpy styled(&environment.library(), &LibraryService::subtitleStyleChanged);
    const QPoint from = screen.sceneRect(QStringLiteral("studioCueHandle")).center().toPoint();
    // Ten moves of 4 pixels take the pointer 40 pixels up. Window coordinates grow downwards, so
    // subtracting dy raises the line, and a raised line means a larger margin. Moving in steps
    // gives the drag handler a path to follow, as a hand would.
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int dy = 4; dy <= 40; dy += 4)
        QTest::mouseMove(window, from - QPoint(0, dy));
    EXPECT_EQ(styled.size(), 0);
    QTest::mouseRelease(window, Qt::LeftButton, {}, from - QPoint(0, 40));
    ASSERT_EQ(styled.size(), 1);
    EXPECT_GT(environment.library().subtitleStyle().marginVertical, margin);
    // Back to the clips tab, because click() refuses a hidden item and the finder's button is
    // needed next.
    studio->model().setInspectorTab(StudioModel::InspectorTab::Clips);

    // The clip finder asks the loopback server; taking all in makes clips in start order.
    click(QStringLiteral("clipFinderFind"));
    ASSERT_TRUE(screen.waitUntil([&] { return film->clipSuggestions().size() == 2; }, 10000));
    // One press of the button must cost one request, even though the answer holds two suggestions.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/chat/completions")).size(), 1);
    // Through the program's one limiter of requests per provider, at the provider's limit.
    EXPECT_EQ(environment.requestLimiter().limit(LLMProviderID::DeepSeek), 5);
    // The button may not exist until the suggestions are there, so it is looked up anew on each
    // try and tested for null before isVisible.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("acceptAllButton"))
                                              && screen.find(QStringLiteral("acceptAllButton"))->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("suggestions"));
    click(QStringLiteral("acceptAllButton"));
    // One clip marked by hand and two suggestions make three. Taking them in must also empty the
    // list of suggestions, or they could be taken twice.
    ASSERT_EQ(film->clips().size(), 3);
    EXPECT_TRUE(film->clipSuggestions().isEmpty());
    // The reply names 中段 before 开场, and the clip that was there first starts at 9 s. Starts that
    // rise strictly therefore show that the clips were put in by time and not appended as they
    // came.
    for (qsizetype i = 1; i < film->clips().size(); ++i)
        EXPECT_LT(film->clips()[i - 1].start, film->clips()[i].start);
    // The timeline and the inspector's list follow the film on their own, so both are waited for:
    // the third row, clipRow2, shows that the list is complete.
    ASSERT_TRUE(screen.waitUntil([&] { return studio->timeline()->state().clips.size() == 3; }));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("clipRow2")) != nullptr; }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("clips"));

    // The keys still belong to the window after the clicks.
    const bool wasPlaying = player->isPlaying();
    // Had the last click left the focus on a button, Space would press that button and playback
    // would not change. The test compares with the state read just before, so it does not matter
    // whether the film was playing.
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return player->isPlaying() != wasPlaying; }));
    player->pause();

    // Exporting from the studio's toolbar: the sheet opens on the clips.
    auto *exports = vm->exports();
    click(QStringLiteral("playerExportButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() && screen.find(QStringLiteral("exportButton")); }));
    EXPECT_EQ(exports->sheet()->content(), QStringLiteral("clips"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("exportButton"))->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    click(QStringLiteral("exportButton"));
    // The folder dialog is answered through its properties: the choice is set and accept is
    // invoked, with no clicks inside the dialog itself.
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; }));
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("片段"));
    panels.currentDialog()->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
    QMetaObject::invokeMethod(panels.currentDialog(), "accept");
    // The jobs are read after the sheet has closed, because accepting the folder is what sets the
    // export going.
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() == nullptr; }));
    const auto jobs = environment.pipeline().jobs();
    ASSERT_EQ(jobs.size(), 3);
    for (const auto &job : jobs) {
        // A job changes state several times, so each wait ends at the next change and the loop
        // looks again. A job that finished while an earlier one was waited for is no longer active
        // and skips the loop. A minute without any change fails the test.
        QSignalSpy states(job.get(), &PipelineJob::stateChanged);
        while (job->isActive())
            ASSERT_TRUE(states.wait(60000)) << job->title().toStdString();
        EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    }
    // Lengths are compared as sorted lists, so the test does not depend on how the files are named
    // or in which order the folder lists them.
    QList<double> expected, written;
    for (const Clip &clip : film->clips())
        expected << clip.end - clip.start;
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files))
        written << probedDuration(folder + u'/' + name);
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    ASSERT_EQ(written.size(), expected.size());
    // A cut falls on whole frames and the sound has its own block size, so a file may differ from
    // its clip by one frame, 0.04 s, and 0.03 s more: 0.07 s in all.
    for (qsizetype i = 0; i < written.size(); ++i)
        EXPECT_NEAR(written[i], expected[i], 1.0 / 25 + 0.03) << i;
}

// A sound-only film has no viewer: the transcript is the stage, with the transport bar under
// it, and the arrows skip five seconds.
TEST_F(StudioWindowTest, ASoundOnlyFilmHasTheTranscriptAsItsStage)
{
    // The same fixture film is turned into one of sound alone: the video file goes, the sound file
    // takes its place under a new name, and the six cues stay. All of it happens before the window
    // opens.
    const QString sound = MediaFixtures::make("studio-window.m4a",
        {"-f", "lavfi", "-i", "sine=frequency=330:duration=12", "-c:a", "aac"});
    QFile::remove(film->folderPath() + "/video.mp4");
    QFile::copy(sound, film->folderPath() + "/sound.m4a");
    film->setVideoFileName(QString("sound.m4a"));
    environment.library().save(film);
    // With the mode stored beforehand the window opens straight into the studio, so this test
    // presses no Ctrl+2.
    defaults.setValue(QStringLiteral("playerMode"), QStringLiteral("studio"));

    ASSERT_NO_FATAL_FAILURE(openFilm({960, 600}));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) != nullptr; }));
    ASSERT_TRUE(vm->studio()->isAudioOnly());
    ASSERT_TRUE(ScreenshotHarness::drawFrames(window, 3));
    screen.grab(QStringLiteral("sound-960x600"));

    EXPECT_FALSE(screen.find(QStringLiteral("studioViewer"))->isVisible());
    const QRectF stage = screen.sceneRect(QStringLiteral("studioTranscriptColumn"));
    const QRectF inspector = screen.sceneRect(QStringLiteral("studioInspector"));
    const QRectF transport = screen.sceneRect(QStringLiteral("studioStageTransport"));
    // Without a viewer the transcript takes all the width the inspector leaves: 960 - 300 = 660.
    EXPECT_NEAR(stage.width(), 960 - 300, 1);
    EXPECT_NEAR(stage.right(), inspector.left(), 1);
    EXPECT_NEAR(transport.width(), stage.width(), 1);
    EXPECT_NEAR(transport.height(), 44, 1);
    EXPECT_NEAR(transport.bottom(), screen.sceneRect(QStringLiteral("studioTimelinePanel")).top(), 1);
    // The symbol is the sound film's, matching the skip of five seconds checked below with the
    // arrow key.
    EXPECT_EQ(vm->studio()->backSymbol(), QStringLiteral("gobackward.5"));

    PlayerModel *player = vm->player();
    seek(player, 8);
    QTest::keyClick(window, Qt::Key_Left);
    // From 8 s one press goes back to 8 - 5 = 3. A frame step would leave the film near 7.96, far
    // outside the tolerance.
    EXPECT_TRUE(screen.waitUntil([&] { return std::abs(player->currentTime() - 3) < 0.05; })) << player->currentTime();

    // Played online, the stage carries the notice over its bottom-left corner.
    film->setOnlineVideoID(QStringLiteral("clip"));
    // The film changes while its window is open, so the notice must appear without the window
    // being opened again. It may not exist at first, hence the null test.
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *notice = screen.find(QStringLiteral("studioOnlineNotice"));
        return notice && notice->isVisible();
    }));
    ASSERT_TRUE(ScreenshotHarness::drawFrames(window, 3));
    screen.grab(QStringLiteral("sound-online-960x600"));
    const QRectF notice = screen.sceneRect(QStringLiteral("studioOnlineNotice"));
    EXPECT_NEAR(notice.width(), 360, 1);
    EXPECT_NEAR(notice.left(), stage.left() + 6, 1);
    EXPECT_NEAR(notice.bottom(), transport.top() - 1 - 6, 1);
    EXPECT_TRUE(screen.find(QStringLiteral("studioOnlineDownload"))->isVisible());
}

// mpv draws into one surface at a time, which the studio borrows for its picture: coming back
// to the watch layout, the stage must show the playing film again.
TEST_F(StudioWindowTest, TheWatchPictureComesBackAfterTheStudio)
{
    ASSERT_NO_FATAL_FAILURE(openFilm({960, 600}));
    // One pointer serves the whole test: the studio borrows this very item by giving it another
    // parent, and the checks below ask where it stands.
    auto *surface = qobject_cast<MpvVideoItem *>(screen.find(QStringLiteral("videoSurface")));
    ASSERT_TRUE(surface);
    QQuickItem *stage = screen.find(QStringLiteral("playerStage"));
    vm->player()->play();
    // Counts draws while the film plays. More than three new ones are asked for, because moving
    // the item can cause a redraw by itself without the film running. It returns its result and
    // does not assert, so each call can say in its message which picture stood still.
    const auto drawsWhilePlaying = [&] {
        const int before = surface->renderCount();
        return screen.waitUntil([&] { return surface->renderCount() > before + 3; }, 10000);
    };
    ASSERT_TRUE(drawsWhilePlaying()) << "the watch picture never played";

    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) != nullptr; }));
    // The view can exist before the picture has moved over, so the change of parent is waited for
    // separately.
    ASSERT_TRUE(screen.waitUntil([&] { return !stage->isAncestorOf(surface); }));
    ASSERT_TRUE(drawsWhilePlaying()) << "the studio's picture does not play";

    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    // The studio's view must be gone and not just hidden: find has to come back with null.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) == nullptr; }));
    EXPECT_TRUE(stage->isAncestorOf(surface));
    EXPECT_TRUE(surface->isVisible());
    // Playback started once at the top and must have lasted through both changes of layout.
    EXPECT_TRUE(vm->player()->isPlaying());
    ASSERT_TRUE(drawsWhilePlaying()) << "the watch picture stays black after the studio";
    // testsrc2's picture is bright nearly everywhere; a black stage reads near zero.
    screen.grab(QStringLiteral("back-from-studio"));
    // Draws can be counted although nothing reaches the window, so a pixel is read as well. The
    // three channels together can make 765, black makes 0, and anything above 60 passes.
    const QColor middle = screen.pixel(screen.sceneRect(surface).center());
    EXPECT_GT(middle.red() + middle.green() + middle.blue(), 60) << middle.name().toStdString();
}

// The picture lent to the studio comes back under the subtitles and the large play button,
// however often the user goes to the studio and back: both are drawn over a film of one flat
// colour, where every lighter pixel is theirs.
TEST_F(StudioWindowTest, TheSubtitlesAndThePlayButtonStayOverThePictureAfterStudioRoundTrips)
{
    const QString flat = MediaFixtures::make("studio-flat.mp4",
        {"-f", "lavfi", "-i", "color=c=0x1e3a5f:size=640x360:rate=25:duration=12", "-c:v", "libx264", "-preset",
         "ultrafast", "-pix_fmt", "yuv420p"});
    // QFile::copy does not overwrite an existing file, so the fixture's film is removed first.
    QFile::remove(film->folderPath() + "/video.mp4");
    ASSERT_TRUE(QFile::copy(flat, film->folderPath() + "/video.mp4"));
    ASSERT_NO_FATAL_FAILURE(openFilm({960, 600}));
    auto *surface = qobject_cast<MpvVideoItem *>(screen.find(QStringLiteral("videoSurface")));
    ASSERT_TRUE(surface);
    QQuickItem *stage = screen.find(QStringLiteral("playerStage"));
    PlayerModel *player = vm->player();
    // Without the cues no subtitle could be drawn, and the check for one would fail for the wrong
    // reason.
    ASSERT_TRUE(screen.waitUntil([&] { return player->transcript().size() == 6; }));

    // The same colour as in the lavfi source above; change the two together.
    const QColor picture(0x1e, 0x3a, 0x5f);
    // Pixels well lighter than the film's colour: a line of text or the button's glyph.
    const auto lighter = [&](const QRectF &rect) {
        const QImage image = screen.grab();
        // The scene rectangle is used as image coordinates, which needs one image pixel per scene
        // unit. Clipping it keeps pixelColor inside the image. If nothing of the item is in view,
        // the loops do not run and the count is 0, which fails the checks below.
        const QRect area = rect.toAlignedRect().intersected(image.rect());
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                // The film's colour adds up to 30 + 58 + 95 = 183, so a pixel counts from above
                // 423. White, at 765, does; a flat picture shifted by a few units in encoding does
                // not. The comparison adds 1 or 0.
                count += p.red() + p.green() + p.blue() > picture.red() + picture.green() + picture.blue() + 240;
            }
        }
        return count;
    };
    // Pauses the film, which brings up the large play button, and seeks to 1 s, inside the first
    // cue from 0 to 2. Then it waits for the cue, for a fresh draw and for a still window, in that
    // order, so that the pixels it reads are not left over from the layout before.
    const auto checkWatchPicture = [&](const QString &round) {
        player->pause();
        ASSERT_NO_FATAL_FAILURE(seek(player, 1));
        ASSERT_TRUE(screen.waitUntil([&] { return !vm->property("cueFirstRich").toString().isEmpty(); })) << round.toStdString();
        // Taken after the cue is there, so the wait asks for one more draw by the surface where it
        // now stands, paused or not.
        const int drawn = surface->renderCount();
        ASSERT_TRUE(screen.waitUntil([&] { return surface->renderCount() > drawn; }, 10000)) << round.toStdString();
        ASSERT_TRUE(screen.settle());
        screen.grab(round);
        const QRectF shown = screen.sceneRect(surface);
        // The point lies 40 pixels in from the left edge at half height, away from the button in
        // the middle and the subtitle below. The tolerance of 12 allows for the colour conversion
        // of the video.
        EXPECT_TRUE(screen.pixelNear(QPointF(shown.left() + 40, shown.center().y()), picture, 12))
            << round.toStdString() << ": the picture is not drawn";
        QQuickItem *line = screen.find(QStringLiteral("subtitleFirstLine"));
        QQuickItem *play = screen.find(QStringLiteral("bigPlayButton"));
        ASSERT_TRUE(line && line->isVisible() && play && play->isVisible()) << round.toStdString();
        // Asks for more than 40 light pixels for the line and more than 20 for the button's glyph.
        // An item can be visible to the model and still be covered by the picture, which leaves
        // none.
        EXPECT_GT(lighter(screen.sceneRect(line)), 40) << round.toStdString() << ": no subtitle over the picture";
        EXPECT_GT(lighter(screen.sceneRect(play)), 20) << round.toStdString() << ": no play button over the picture";
    };

    // The first look, before any visit to the studio, shows that the check itself holds, so a
    // later failure can be laid to the round trip.
    ASSERT_NO_FATAL_FAILURE(checkWatchPicture(QStringLiteral("before-studio")));
    for (int round = 1; round <= 3; ++round) {
        QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) != nullptr; }));
        // Ctrl+1 is pressed after the picture has really left the stage. Pressed earlier, the
        // round might end without the move it is meant to test.
        ASSERT_TRUE(screen.waitUntil([&] { return !stage->isAncestorOf(surface); }));
        QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) == nullptr; }));
        ASSERT_TRUE(screen.waitUntil([&] { return stage->isAncestorOf(surface); }));
        ASSERT_NO_FATAL_FAILURE(checkWatchPicture(QStringLiteral("after-studio-%1").arg(round)));
    }
}

// The keyboard in the studio: Tab walks every control in the order they stand, from the
// transcript over the transport to the clip finder, the suggestions, the clips and the
// inspector's style tab, each drawing the theme's ring; Space and Return press the focused one
// as a click does, Escape closes only the menu it opened, and after a click on no control Space
// plays and pauses again.
// The named item the focus is on (or its nearest named ancestor); a segment is named after its
// segmented control too.
QString focusStopName(const QQuickItem *item)
{
    // Climbs from the item to the first ancestor with a name. A name such as inBadge is returned
    // at once. One beginning with segment or step is not unique, so the climb goes on to the next
    // named ancestor: segment0 under inspectorTabs gives inspectorTabs/segment0, and stepUp under
    // sizeStepper gives sizeStepper/stepUp. studioStepBack begins with neither and stands alone.
    // With no named ancestor the result is the bare name or, as for a null item, an empty text.
    QString name;
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->objectName().isEmpty())
            continue;
        if (name.isEmpty()) {
            name = at->objectName();
            if (!name.startsWith(QStringLiteral("segment")) && !name.startsWith(QStringLiteral("step")))
                return name;
        } else {
            return at->objectName() + u'/' + name;
        }
    }
    return name;
}

// Its tests run at both sizes listed in the Sizes instantiation. WithParamInterface adds the
// parameter alone; TestWithParam would bring in a second Test base beside the one of
// StudioWindowTest.
class StudioKeys : public StudioWindowTest, public ::testing::WithParamInterface<QSize> {
protected:
    static QString stopName(const QQuickItem *item) { return focusStopName(item); }

    // Amber pixels on and around an item's rectangle.
    static int ringInk(const QImage &image, const QRectF &rect)
    {
        // Looks five pixels beyond the item on every side, where a ring is drawn, and clips to the
        // image. A pixel counts as amber when its three channel differences add up to less than
        // 90: off by 29 in each it counts, by 30 it does not. Amber belonging to the control
        // itself is counted too, so callers subtract a count made without the focus.
        const QRect outer = rect.adjusted(-5, -5, 5, 5).toAlignedRect().intersected(image.rect());
        const QColor a = Darkroom::amber();
        int count = 0;
        for (int y = outer.top(); y <= outer.bottom(); ++y) {
            for (int x = outer.left(); x <= outer.right(); ++x) {
                const QColor p = image.pixelColor(x, y);
                count += std::abs(p.red() - a.red()) + std::abs(p.green() - a.green()) + std::abs(p.blue() - a.blue()) < 90;
            }
        }
        return count;
    }

    QString focusName() const { return window->activeFocusItem() ? stopName(window->activeFocusItem()) : QString(); }

    // Presses Tab until the focus is on the named stop.
    bool tabTo(const QString &name)
    {
        // The focus is tested before each press, so no key is sent if it is already there. The
        // search starts from where the focus stands and may go round past the window's keys. After
        // 90 presses it looks a last time and returns false, leaving the message to the caller.
        for (int i = 0; i < 90; ++i) {
            if (focusName() == name)
                return true;
            QTest::keyClick(window, Qt::Key_Tab);
        }
        return focusName() == name;
    }

    // One walk with Tab from the window's keys back to them: the stops in order, and those
    // whose ring did not show.
    void walk(const QString &shot, QStringList &stops, QStringList &unmarked)
    {
        // Starts from the window's keys, which also mark the end: the walk stops when Tab lands on
        // them again, and they are not listed as a stop. Names are appended to stops and unmarked,
        // so empty both before using them for a second walk.
        QQuickItem *keys = screen.find(QStringLiteral("playerKeys"));
        ASSERT_TRUE(keys);
        keys->forceActiveFocus();
        ASSERT_TRUE(screen.settle());
        // The bound ends a walk that is caught in some control or goes round without passing the
        // window's keys; that case falls through to FAIL below.
        for (int i = 0; i < 90; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            ASSERT_TRUE(screen.settle());
            QQuickItem *focus = window->activeFocusItem();
            ASSERT_TRUE(focus);
            if (focus == keys)
                return;
            const QString name = stopName(focus);
            stops << name;
            // Read while the item has the focus and used for both pictures, so the two counts
            // cover the same patch of the window.
            const QRectF rect = screen.sceneRect(focus);
            // The ring against the same place without it: the focus is taken away for a moment.
            const QImage now = screen.grab(QStringLiteral("%1_%2_%3").arg(shot).arg(stops.size()).arg(QString(name).replace(u'/', u'-')));
            keys->forceActiveFocus();
            ASSERT_TRUE(screen.settle());
            const QImage without = screen.grab();
            // Gives the focus back as Tab would: Qt Quick Controls draw their ring for a focus
            // that came by key, so the reason matters. It also puts the walk back in its place,
            // and the next Tab goes on from this stop.
            focus->forceActiveFocus(Qt::TabFocusReason);
            ASSERT_TRUE(screen.settle());
            // Amber that stands there with or without the focus cancels out. A selected tab with
            // 200 such pixels before and 320 with the ring leaves 120, well over the 40 asked for;
            // with no ring the difference is near 0.
            const int ring = ringInk(now, rect) - ringInk(without, rect);
            if (ring < 40)
                unmarked << QStringLiteral("%1 (%2)").arg(name).arg(ring);
        }
        FAIL() << "Tab never came back to the window's keys: " << stops.join(u' ').toStdString();
    }
};

// Whether `wanted` stands in `stops` in this order (others may come between).
bool inOrder(const QStringList &stops, const QStringList &wanted, QString &missing)
{
    // Each search starts behind the last hit. For stops a b c d, the wanted b d is found at 1 and
    // 3 and passes; d b finds d at 3, searches for b from 4 and reports b as missing. So a name in
    // the wrong place is reported the same way as an absent one. An empty wanted list passes, and
    // missing is left alone on success.
    qsizetype at = 0;
    for (const QString &name : wanted) {
        const qsizetype found = stops.indexOf(name, at);
        if (found < 0) {
            missing = name;
            return false;
        }
        at = found + 1;
    }
    return true;
}

// Walks both inspector tabs and then uses the controls by key. The parts run on one window, so
// each leaves its selection, its tab and the film's position to the next.
TEST_P(StudioKeys, TabReachesEveryControlWithARingAndTheKeysActOnThem)
{
    const QSize size = GetParam();
    const QString shot = QStringLiteral("keys-%1x%2").arg(size.width()).arg(size.height());
    // One clip and one suggestion put a row in each list, and with them the button that takes all
    // in. Both are saved before the window opens, so the first walk already finds them.
    Clip opening;
    opening.id = QUuid::createUuid();
    opening.title = QStringLiteral("开场");
    opening.start = 0;
    opening.end = 2;
    film->setClips({opening});
    ClipSuggestion middle;
    middle.number = 1;
    middle.title = QStringLiteral("中段");
    middle.reason = QStringLiteral("转折");
    middle.start = 4;
    middle.end = 6;
    film->setClipSuggestions({middle});
    environment.library().save(film);
    defaults.setValue(QStringLiteral("playerMode"), QStringLiteral("studio"));

    ASSERT_NO_FATAL_FAILURE(openFilm(size));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) != nullptr; }));
    StudioModel &studio = vm->studio()->model();
    ASSERT_TRUE(screen.waitUntil([&] { return studio.videoSize().has_value(); }, 10000));
    PlayerModel *player = vm->player();
    ASSERT_NO_FATAL_FAILURE(seek(player, 3));
    QTest::keyClick(window, Qt::Key_I);
    // The in mark has two uses here: it puts inBadge among the stops, and its survival later
    // proves that an Escape meant for a menu did not reach the studio.
    ASSERT_TRUE(studio.inPoint().has_value());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("clipRow0")) && screen.find(QStringLiteral("suggestionRow0")); }));
    ASSERT_TRUE(screen.settle());

    // The clip tab.
    QStringList stops, unmarked;
    ASSERT_NO_FATAL_FAILURE(walk(shot + QStringLiteral("-clips"), stops, unmarked));
    QString missing;
    // A film with a suggestion offers clipFinderRerun at this place. The film in studioWalk has
    // none, so that table expects clipFinderFind.
    EXPECT_TRUE(inOrder(stops, {"copyTranscript", "trackSwitcherButton", "watermarkClose", "studioStepBack", "studioPlayPause",
                                "studioStepForward", "inBadge", "speedMenuButton", "inspectorTabs/segment0",
                                "inspectorTabs/segment1", "clipFinderModel", "clipFinderAmount", "clipFinderRerun",
                                "acceptAllButton", "suggestionRow0", "clipRow0", "zoomOutButton", "zoomSlider",
                                "zoomInButton"},
                        missing))
        << "missing or out of order: " << missing.toStdString() << "; stops: " << stops.join(u' ').toStdString();
    EXPECT_TRUE(unmarked.isEmpty()) << unmarked.join(u' ').toStdString();

    // Space and Return press the focused transport button.
    ASSERT_TRUE(tabTo(QStringLiteral("studioPlayPause")));
    const bool playing = player->isPlaying();
    // Space changes the state and Return changes it back. Each is waited for by itself, since two
    // quick presses that cancel out would look the same as none.
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(screen.waitUntil([&] { return player->isPlaying() != playing; })) << "Space on 播放";
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(screen.waitUntil([&] { return player->isPlaying() == playing; })) << "Return on 播放";
    player->pause();
    // The film is paused and put back to 3 s, so that a later time can come from the step alone
    // and not from playing.
    ASSERT_NO_FATAL_FAILURE(seek(player, 3));
    ASSERT_TRUE(tabTo(QStringLiteral("studioStepForward")));
    QTest::keyClick(window, Qt::Key_Return);
    // One frame on from 3 s is 3.04, and 3.02 lies half way between the two.
    EXPECT_TRUE(screen.waitUntil([&] { return player->engine()->itemTime() > 3.02; })) << "Return on 下一帧";

    // The amount menu opens from the keyboard; Escape closes it and nothing else.
    ASSERT_TRUE(tabTo(QStringLiteral("clipFinderAmount")));
    QTest::keyClick(window, Qt::Key_Space);
    // A QML popup is a QObject and no item, so it is looked up with findChild and not with
    // screen.find. Its opened property turns true when the opening animation is over, and visible
    // turns false when the closing one is; the waits below use one and the other.
    QObject *menu = window->findChild<QObject *>(QStringLiteral("clipFinderAmountMenu"));
    ASSERT_TRUE(menu);
    ASSERT_TRUE(screen.waitUntil([&] { return menu->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(shot + QStringLiteral("-amount-menu"));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(screen.waitUntil([&] { return !menu->property("visible").toBool(); }));
    EXPECT_TRUE(studio.inPoint().has_value()) << "the menu's Escape reached the studio";
    EXPECT_TRUE(window->isVisible());
    // Closing the menu must hand the focus back to its button, or a user on the keyboard would
    // have to start again from the top of the window.
    EXPECT_TRUE(screen.waitUntil([&] { return focusName() == QStringLiteral("clipFinderAmount"); }))
        << "the focus went to " << focusName().toStdString() << ", not back to the menu's button";

    // Return on a suggestion selects it as a click does; Space on a clip selects the clip.
    ASSERT_TRUE(tabTo(QStringLiteral("suggestionRow0")));
    QTest::keyClick(window, Qt::Key_Return);
    // Compared by id, which the film gave the suggestion when the list was set.
    EXPECT_TRUE(screen.waitUntil([&] { return studio.selectedSuggestionID() == film->clipSuggestions()[0].id; }));
    ASSERT_TRUE(tabTo(QStringLiteral("clipRow0")));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(screen.waitUntil([&] { return studio.selectedClipID() == opening.id; }));
    // Selecting a clip also takes the film to its start. That is 0 here, and the film stood past 3
    // s, so the move is plain to see.
    EXPECT_TRUE(screen.waitUntil([&] { return std::abs(player->currentTime()) < 0.05; })) << "the clip's start";
    // The Menu key opens the clip's menu; 重命名 from it renames from the keyboard.
    QTest::keyClick(window, Qt::Key_Menu);
    // The menu's entries may be made when it opens, so the lookup is repeated inside the wait and
    // the pointer replaced on each try.
    QQuickItem *rename = screen.find(QStringLiteral("renameClip"));
    ASSERT_TRUE(screen.waitUntil([&] { return (rename = screen.find(QStringLiteral("renameClip"))) && rename->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(shot + QStringLiteral("-clip-menu"));
    // One Down from the freshly opened menu must land on 重命名; an entry put above it would break
    // this step.
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    QQuickItem *field = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] { return (field = screen.find(QStringLiteral("clipTitleField"))) && field->hasActiveFocus(); }));
    // The letters must replace the old title and not join it: the test wants exactly Bay, so the
    // field has to open with 开场 selected.
    for (const char c : std::string_view("Bay"))
        QTest::keyClick(window, c);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(screen.waitUntil([&] { return film->clips()[0].title == QStringLiteral("Bay"); }));

    // The style tab, chosen from the keyboard, and its controls.
    ASSERT_TRUE(tabTo(QStringLiteral("inspectorTabs/segment1")));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return studio.inspectorTab() == StudioModel::InspectorTab::Style; }));
    ASSERT_TRUE(screen.settle());
    // walk appends to its lists, so the stops of the clips tab have to go first.
    stops.clear();
    unmarked.clear();
    ASSERT_NO_FATAL_FAILURE(walk(shot + QStringLiteral("-style"), stops, unmarked));
    EXPECT_TRUE(inOrder(stops, {"inspectorTabs/segment1", "presetCard0", "presetCard2", "lineSwitch/segment0",
                                "fontMenu", "sizeStepper/stepDown", "sizeStepper/stepUp", "swatch0", "boldSwitch",
                                "arrangementSwitch/segment0", "marginStepper/stepUp", "zoomInButton"},
                        missing))
        << "missing or out of order: " << missing.toStdString() << "; stops: " << stops.join(u' ').toStdString();
    EXPECT_TRUE(unmarked.isEmpty()) << unmarked.join(u' ').toStdString();
    ASSERT_TRUE(tabTo(QStringLiteral("sizeStepper/stepUp")));
    // A copy of the whole style, since the test asks that the step changed something and not which
    // size came out.
    const SubtitleStyle styleBefore = environment.library().subtitleStyle();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(screen.waitUntil([&] { return environment.library().subtitleStyle() != styleBefore; }))
        << "Space on 字号 +";

    // A click on no control gives the keys back to the window: Space plays and pauses.
    ASSERT_TRUE(tabTo(QStringLiteral("inspectorTabs/segment0")));
    // The focus was put on a tab segment just before. If the click left it there, Space would
    // press the segment and the film would not react.
    click(QStringLiteral("studioTimecode"));
    ASSERT_TRUE(screen.settle());
    const bool before = player->isPlaying();
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(screen.waitUntil([&] { return player->isPlaying() != before; })) << "Space after a click";
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(screen.waitUntil([&] { return player->isPlaying() == before; })) << "Space again";
}

INSTANTIATE_TEST_SUITE_P(Sizes, StudioKeys, ::testing::Values(QSize(960, 600), QSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<QSize> &info) {
                             // Test names may hold letters, digits and underscores; 960 by 600
                             // becomes W960x600.
                             return QStringLiteral("W%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
                         });

// Tab walks the film window and the studio as their controls stand on screen: the toolbar left
// to right, then each panel beside or below it, its rows from the top and each row left to
// right. The walk is the same every round, and Shift+Tab retraces it exactly.
struct TabOrderCase {
    const char *mode; // the window's mode: "watch" or "studio"
    QSize size;
    // The stops after the window's own keys: panels, each a list of rows of stops.
    QList<QList<QStringList>> panels;
};

// Asks for more than StudioKeys does: the list of stops has to match the table exactly, with
// nothing between, and the rectangles have to bear the table out.
class ScreenTabWalk : public StudioWindowTest, public ::testing::WithParamInterface<TabOrderCase> {
protected:
    // One place where Tab stopped. rect is in scene coordinates, read while the item had the
    // focus.
    struct Stop {
        QString name;
        QRectF rect;
    };

    // From the window's keys round to them again, with Tab or with Shift+Tab as X sends it.
    void walk(bool backwards, QList<Stop> &stops)
    {
        QQuickItem *keys = screen.find(QStringLiteral("playerKeys"));
        ASSERT_TRUE(keys);
        keys->forceActiveFocus();
        ASSERT_TRUE(screen.settle());
        // The window's keys end the walk and are not recorded, so stops holds one round of
        // controls. Up to 150 presses are allowed before the walk counts as lost.
        for (int i = 0; i < 150; ++i) {
            if (backwards)
                QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
            else
                QTest::keyClick(window, Qt::Key_Tab);
            ASSERT_TRUE(screen.settle(1));
            QQuickItem *focus = window->activeFocusItem();
            ASSERT_TRUE(focus);
            if (focus == keys)
                return;
            stops.append({focusStopName(focus), screen.sceneRect(focus)});
        }
        FAIL() << "Tab never came back to the window's keys";
    }

    static QStringList names(const QList<Stop> &stops)
    {
        QStringList out;
        for (const Stop &stop : stops)
            out << stop.name;
        return out;
    }
    // Name and top left corner of each stop, such as clipRow0@670,300, so that a failed comparison
    // shows where the stops stood as well as their order.
    static QString listed(const QList<Stop> &stops)
    {
        QStringList out;
        for (const Stop &stop : stops)
            out << QStringLiteral("%1@%2,%3").arg(stop.name).arg(stop.rect.x()).arg(stop.rect.y());
        return out.join(u' ');
    }
};

TEST_P(ScreenTabWalk, FollowsTheScreenTheSameEveryRoundAndBackwardsExactly)
{
    const TabOrderCase &c = GetParam();
    // The clip supplies the clipRow0 that the studio's table names. The watch layout gets the same
    // film, and its table is not affected.
    Clip opening;
    opening.id = QUuid::createUuid();
    opening.title = QStringLiteral("开场");
    opening.start = 0;
    opening.end = 2;
    film->setClips({opening});
    environment.library().save(film);
    defaults.setValue(QStringLiteral("playerMode"), QString::fromLatin1(c.mode));
    ASSERT_NO_FATAL_FAILURE(openFilm(c.size));
    if (QString::fromLatin1(c.mode) == QStringLiteral("studio")) {
        // Each mode has its own signs of being ready. Controls that turned up halfway through a
        // walk would make the first round differ from the second.
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) != nullptr; }));
        ASSERT_TRUE(screen.waitUntil([&] { return vm->studio()->model().videoSize().has_value(); }, 10000));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("clipRow0")) != nullptr; }));
    } else {
        ASSERT_TRUE(screen.waitUntil([&] { return vm->player()->transcript().size() == 6; }));
    }
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("%1-%2x%3").arg(c.mode).arg(c.size.width()).arg(c.size.height()));

    // Two rounds forwards and one backwards. Tab giving a b c must be met by Shift+Tab giving c b
    // a, which is turned round before it is compared.
    QList<Stop> first, second, backwards;
    ASSERT_NO_FATAL_FAILURE(walk(false, first));
    ASSERT_NO_FATAL_FAILURE(walk(false, second));
    ASSERT_NO_FATAL_FAILURE(walk(true, backwards));
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(names(second), names(first)) << "another round";
    EXPECT_EQ(names(backwards), names(first)) << "Shift+Tab";

    // The table is flattened, panel by panel and row by row, into the order in which Tab should
    // visit the stops.
    QStringList expected;
    for (const QList<QStringList> &panel : c.panels)
        for (const QStringList &row : panel)
            expected << row;
    // This has to be fatal: the loops below count through the table and index first by that count,
    // so a shorter walk would be read past its end.
    ASSERT_EQ(names(first), expected) << listed(first).toStdString();

    // The table against the screen: each row's stops side by side from the left, each row of a
    // panel below the one before, each panel beside (to the right of) or below the one before.
    qsizetype at = 0;
    // Null until the first panel has been measured, which has no panel before it to be compared
    // with. rowBefore does the same for the first row of a panel.
    QRectF panelBefore;
    for (const QList<QStringList> &panel : c.panels) {
        QRectF panelBox;
        QRectF rowBefore;
        for (const QStringList &row : panel) {
            QRectF rowBox;
            for (qsizetype i = 0; i < row.size(); ++i, ++at) {
                const QRectF rect = first[at].rect;
                if (i > 0) {
                    const QRectF left = first[at - 1].rect;
                    // Neighbours in a row may overlap sideways by a pixel at most, and must share
                    // some height. Boxes from 10 to 38 and from 14 to 34 stand beside each other;
                    // boxes from 0 to 30 and from 40 to 70 do not.
                    EXPECT_GE(rect.left(), left.right() - 1) << row[i].toStdString() << " after " << row[i - 1].toStdString();
                    EXPECT_LT(rect.top(), left.bottom()) << row[i].toStdString() << " beside " << row[i - 1].toStdString();
                    EXPECT_GT(rect.bottom(), left.top()) << row[i].toStdString() << " beside " << row[i - 1].toStdString();
                }
                rowBox = rowBox.isNull() ? rect : rowBox.united(rect);
            }
            // Centres are compared and not edges, so a tall control whose box reaches into the
            // next row still counts as standing above it.
            if (!rowBefore.isNull())
                EXPECT_GT(rowBox.center().y(), rowBefore.center().y()) << row.first().toStdString() << " below the row before";
            rowBefore = rowBox;
            panelBox = panelBox.isNull() ? rowBox : panelBox.united(rowBox);
        }
        // A panel is measured against the one before it alone. The timeline, for example, has to
        // stand beside or below the inspector, and is not compared with the transcript.
        if (!panelBefore.isNull())
            EXPECT_TRUE(panelBox.left() >= panelBefore.right() - 1 || panelBox.top() >= panelBefore.bottom() - 1)
                << panel.first().first().toStdString() << " beside or below the panel before";
        panelBefore = panelBox;
    }
}

// The toolbar, the stage (the large play button over its controls), the transcript.
const QList<QList<QStringList>> watchWalk{
    {{"mode-watch", "mode-studio", "subtitleMenu", "infoButton", "sidebarButton"}},
    {{"bigPlayButton"}, {"playPauseButton", "speedMenuButton", "fullScreenButton"}},
    {{"sidebarTabs/segment0", "sidebarTabs/segment1", "sidebarTabs/segment2"}, {"copyTranscriptButton"}, {"transcriptKeys"}}};
// The toolbar, the transcript column, the viewer (the watermark's close button on the picture,
// then the transport under it), the inspector, the timeline.
const QList<QList<QStringList>> studioWalk{
    {{"mode-watch", "mode-studio", "playerExportButton", "infoButton"}},
    {{"copyTranscript"}, {"trackSwitcherButton"}},
    {{"watermarkClose"}, {"studioStepBack", "studioPlayPause", "studioStepForward", "speedMenuButton"}},
    {{"inspectorTabs/segment0", "inspectorTabs/segment1"}, {"clipFinderModel", "clipFinderAmount"}, {"clipFinderFind"}, {"clipRow0"}},
    {{"zoomOutButton", "zoomSlider", "zoomInButton"}}};

// Both sizes share one table per mode, so a control that is dropped or moved to another row in the
// small window shows up as a difference.
INSTANTIATE_TEST_SUITE_P(Windows, ScreenTabWalk, ::testing::Values(
    TabOrderCase{"watch", {960, 600}, watchWalk},
    TabOrderCase{"watch", {1600, 1000}, watchWalk},
    TabOrderCase{"studio", {960, 600}, studioWalk},
    TabOrderCase{"studio", {1600, 1000}, studioWalk}),
    [](const ::testing::TestParamInfo<TabOrderCase> &info) {
        // Mode and size together, as in studio_960x600; the size alone would name two tests alike.
        return QStringLiteral("%1_%2x%3").arg(info.param.mode).arg(info.param.size.width()).arg(info.param.size.height()).toStdString();
    });

// The keyboard alone, in the studio: a clip marked with I, O and Ctrl+B, Tab to 导出 and Return;
// the sheet keeps Tab inside itself with the ring on every control (clips, the kind, the
// quality, the watermark); 字幕文件 chosen with Space; Escape gives the ring back to 导出; the
// sheet opens again on that choice, and Return exports the clip's subtitle file.
TEST_F(StudioWindowTest, TheExportSheetKeepsTheKeysAndTheLastChoice)
{
    // The sheet offers video exports as well, and the test is skipped where the tool for them is
    // not installed.
    blockingWait(environment.tools().refreshStatus(ExternalTool::FFmpeg));
    if (!environment.tools().status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "FFmpeg is needed";
    // Both are set to the opposite of what is chosen later: the watermark starts on so that Space
    // turns it off, and the quality starts at Original so that choosing P720 is a change.
    environment.settings().setStudioWatermark(true);
    environment.settings().setStudioExportQuality(ExportQuality::Original);
    defaults.setValue(QStringLiteral("playerMode"), QStringLiteral("studio"));
    ASSERT_NO_FATAL_FAILURE(openFilm({960, 600}));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) != nullptr; }));
    StudioModel &studio = vm->studio()->model();
    ASSERT_TRUE(screen.waitUntil([&] { return studio.videoSize().has_value(); }, 10000));
    // The test ends by exporting a subtitle file, so the film's primary track has to be selected
    // first.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player()->transcriptSelection().primary.has_value(); }));
    auto *exports = window->findChild<PlayerExportModel *>();
    ASSERT_TRUE(exports);
    QQuickItem *keys = screen.find(QStringLiteral("playerKeys"));
    const auto focusName = [&] { return window->activeFocusItem() ? focusStopName(window->activeFocusItem()) : QString(); };
    // Does what StudioKeys::tabTo does, for this test on the plain fixture. The condition is
    // checked before each press, so a focus already in place gets no Tab.
    const auto tabTo = [&](const QString &name) {
        for (int i = 0; i < 90 && focusName() != name; ++i)
            QTest::keyClick(window, Qt::Key_Tab);
        return focusName() == name;
    };

    // A clip from 0:00 to 0:02, by keys.
    ASSERT_TRUE(keys->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_I);
    // The two presses take the film from 0 to 2 s, one second each. O waits until the engine has
    // arrived, so that the out mark stands at the end meant for it.
    QTest::keyClick(window, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(window, Qt::Key_Right, Qt::ShiftModifier);
    ASSERT_TRUE(screen.waitUntil([&] { return std::abs(vm->player()->engine()->itemTime() - 2) < 0.05; }));
    QTest::keyClick(window, Qt::Key_O);
    QTest::keyClick(window, Qt::Key_B, Qt::ControlModifier);
    ASSERT_EQ(film->clips().size(), 1);

    ASSERT_TRUE(tabTo(QStringLiteral("playerExportButton"))) << focusName().toStdString();
    QTest::keyClick(window, Qt::Key_Return);
    // The popup belongs to the window from the start and is found before it has opened; whether it
    // is open is asked for separately through its property.
    QObject *popup = window->findChild<QObject *>(QStringLiteral("exportSheetPopup"));
    ASSERT_TRUE(popup);
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() && popup->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("sheet-by-keys"));
    QQuickItem *frame = screen.find(QStringLiteral("exportSheetFrame"));
    // Kept for the end of the test, where the sheet opened a second time has to stand at the same
    // place.
    const QRectF placed = screen.sceneRect(frame);

    // Every control of the sheet, in the order they stand, and nothing behind it.
    const auto sheetWalk = [&] {
        // Presses Tab until the first name comes round again. A focus that leaves the sheet, or is
        // lost, ends the walk with an entry starting with outside, and 40 presses without a full
        // round add a last entry saying so. Both go into the returned list, so the one comparison
        // below shows how far Tab got. The first stop's name must be unique in the sheet, or the
        // walk would end early.
        QStringList names;
        QString first;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            QQuickItem *focus = window->activeFocusItem();
            if (!focus || !frame->isAncestorOf(focus))
                return names << QStringLiteral("outside: %1").arg(focus ? focusStopName(focus) : QStringLiteral("none"));
            const QString name = focusStopName(focus);
            if (name == first)
                return names;
            if (first.isEmpty())
                first = name;
            names << name;
        }
        return names << QStringLiteral("no way round");
    };
    EXPECT_EQ(sheetWalk(), (QStringList{"contentSegments/segment0", "contentSegments/segment1", "kindSegments/segment0",
                                        "kindSegments/segment1", "clipCheck", "deliverySegments/segment0",
                                        "deliverySegments/segment1", "deliverySegments/segment2", "qualitySegments/segment0",
                                        "qualitySegments/segment1", "qualitySegments/segment2", "watermarkCheck",
                                        "timelineCheck", "sheetCancelButton", "exportButton"}));
    // A second walk for the rings, through the shared helper. The 15 stops are the same 15 names
    // as above: 5 up to clipCheck, 6 segments for delivery and quality, 2 checks and 2 buttons.
    const QList<TabStop> ringed = walkWithTab(screen, frame, 20);
    ASSERT_EQ(ringed.size(), 15) << stopNames(ringed).toStdString();
    for (const TabStop &stop : ringed) {
        EXPECT_TRUE(stop.inside) << stop.name.toStdString();
        EXPECT_GT(stop.ringInk, 30) << stop.name.toStdString();
    }

    // A quality and no watermark, then subtitle files, by Space.
    ASSERT_TRUE(tabTo(QStringLiteral("qualitySegments/segment0")));
    QTest::keyClick(window, Qt::Key_Space);
    // The setting is read back at once: a choice in the sheet is stored when it is made and does
    // not wait for an export.
    EXPECT_EQ(environment.settings().studioExportQuality(), ExportQuality::P720);
    ASSERT_TRUE(tabTo(QStringLiteral("watermarkCheck")));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_FALSE(environment.settings().studioWatermark());
    ASSERT_TRUE(tabTo(QStringLiteral("kindSegments/segment1")));
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_EQ(exports->sheet()->kind(), QStringLiteral("subtitles"));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("sheet-by-keys-subtitles"));

    // Escape closes it; the ring is back on 导出.
    QTest::keyClick(window, Qt::Key_Escape);
    // Two signs of closing: the model has let go of its sheet, and the popup has finished its
    // closing animation. Until then the focus may still be on its way back.
    ASSERT_TRUE(screen.waitUntil([&] { return !exports->sheet() && !popup->property("visible").toBool(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return focusName() == QStringLiteral("playerExportButton"); })) << focusName().toStdString();
    // The property says that the control regards its focus as coming from the keyboard; the next
    // line checks that the ring is really drawn.
    EXPECT_TRUE(window->activeFocusItem()->property("visualFocus").toBool());
    EXPECT_GT(focusInk(screen, window->activeFocusItem(), keys), 30);

    // Opened again, it stands where it stood, on the choice last made; Return exports.
    handMove(window, QPointF(40, 560));
    // The focus is still on the export button, so Return opens the sheet without any Tab.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() && popup->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("sheet-again"));
    EXPECT_EQ(exports->sheet()->content(), QStringLiteral("clips"));
    EXPECT_EQ(exports->sheet()->kind(), QStringLiteral("subtitles"));
    // Looked up again and not reused, since the sheet's content may have been built anew for this
    // opening.
    frame = screen.find(QStringLiteral("exportSheetFrame"));
    EXPECT_EQ(screen.sceneRect(frame).topLeft(), placed.topLeft());
    // At the large size it hangs below the toolbar too, whole inside the window.
    window->resize(1600, 1000);
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(1600, 1000); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("sheet-1600x1000"));
    // The top alone is compared: in a window 640 wider the sheet may move sideways, but it hangs
    // at the same height.
    EXPECT_EQ(screen.sceneRect(frame).top(), placed.top());
    EXPECT_TRUE(QRectF(0, 0, 1600, 1000).contains(screen.sceneRect(frame)));
    // No Tab comes before this Return, so the sheet itself has to turn the key into an export.
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; }));
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("字幕出片"));
    panels.currentDialog()->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
    QMetaObject::invokeMethod(panels.currentDialog(), "accept");
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() == nullptr; }));
    // One clip gives one subtitle file. The file is waited for because it may be written after the
    // sheet has closed.
    ASSERT_TRUE(screen.waitUntil([&] { return QDir(folder).entryList({QStringLiteral("*.srt")}, QDir::Files).size() == 1; }));
    screen.grab(QStringLiteral("sheet-exported"));
}

// A popup that the keyboard closes gives the ring back to the control it opened from: the
// subtitle popover of the film window and the speed menu of the studio.
TEST_F(StudioWindowTest, APopupClosedByTheKeyboardLeavesTheRingOnItsControl)
{
    ASSERT_NO_FATAL_FAILURE(openFilm({960, 600}));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player()->transcript().size() == 6; }));
    QQuickItem *keys = screen.find(QStringLiteral("playerKeys"));
    // The control that opens the popup and the popup's own name, with the mode in which both
    // exist. The watch case comes first because the window opens in that layout; the studio case
    // then changes over with Ctrl+2 and stays there.
    struct Case {
        const char *mode;
        const char *control;
        const char *popup;
    };
    for (const Case c : {Case{"watch", "subtitleMenu", "subtitlePopover"}, Case{"studio", "speedMenuButton", "speedMenu"}}) {
        SCOPED_TRACE(c.control);
        if (QString::fromLatin1(c.mode) == QStringLiteral("studio")) {
            QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
            ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) != nullptr; }));
            ASSERT_TRUE(screen.settle());
        }
        keys->forceActiveFocus();
        bool reached = false;
        for (int i = 0; i < 90 && !reached; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            // focusStopName gives an empty text when nothing has the focus, so the comparison
            // holds up even if Tab loses it for a moment.
            reached = focusStopName(window->activeFocusItem()) == QString::fromLatin1(c.control);
        }
        ASSERT_TRUE(reached);
        QQuickItem *control = window->activeFocusItem();
        // Searched for below the control and not in the whole window, because the watch layout and
        // the studio each have a speedMenuButton.
        QObject *popup = control->findChild<QObject *>(QString::fromLatin1(c.popup));
        ASSERT_TRUE(popup);
        QTest::keyClick(window, Qt::Key_Space);
        ASSERT_TRUE(screen.waitUntil([&] { return popup->property("opened").toBool(); }));
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return !popup->property("visible").toBool(); }));
        // The same item must have the focus again, compared by pointer; another button of the same
        // name would not do.
        ASSERT_TRUE(screen.waitUntil([&] { return window->activeFocusItem() == control; }));
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("ring-after-%1").arg(c.popup));
        EXPECT_TRUE(control->property("visualFocus").toBool());
        EXPECT_GT(focusInk(screen, control, keys), 30);
    }
}

// The popovers that open from the studio, from the keyboard: Space on the track switcher or
// the export queue opens its popover, Tab walks the controls inside it with the ring, Escape
// closes that popover only and gives the focus back to the button that opened it.
TEST_P(StudioKeys, PopoversOpenWalkAndCloseFromTheKeyboard)
{
    const QSize size = GetParam();
    const QString shot = QStringLiteral("popovers-%1x%2").arg(size.width()).arg(size.height());
    // The queue gets a job before the window opens, so that its capsule has something to show and
    // its popover something to list.
    environment.pipeline().add(std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{steps::Render{}}, film->id()));
    defaults.setValue(QStringLiteral("playerMode"), QStringLiteral("studio"));
    ASSERT_NO_FATAL_FAILURE(openFilm(size));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) != nullptr; }));
    StudioModel &studio = vm->studio()->model();
    ASSERT_TRUE(screen.waitUntil([&] { return studio.videoSize().has_value(); }, 10000));
    QTest::keyClick(window, Qt::Key_I);
    // The mark stands guard for each Escape below: one that got past the popover would be felt in
    // the studio, and the mark would be gone.
    ASSERT_TRUE(studio.inPoint().has_value());
    ASSERT_TRUE(screen.settle());

    struct Opener {
        const char *button;
        const char *popup;
    };
    for (const Opener &opener : {Opener{"trackSwitcherButton", "studioTrackPopup"}, Opener{"queueCapsule", "queuePopup"}}) {
        const QString button = QString::fromUtf8(opener.button);
        SCOPED_TRACE(opener.button);
        ASSERT_TRUE(tabTo(button));
        QTest::keyClick(window, Qt::Key_Space);
        QObject *popup = window->findChild<QObject *>(QString::fromUtf8(opener.popup));
        ASSERT_TRUE(popup);
        ASSERT_TRUE(screen.waitUntil([&] { return popup->property("opened").toBool(); }));
        ASSERT_TRUE(screen.settle());
        // The popover's own content marks the border of the walk: a focus outside it ends the
        // loop.
        QQuickItem *inside = popup->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(inside);
        QStringList stops, unmarked;
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(window, Qt::Key_Tab);
            ASSERT_TRUE(screen.settle());
            QQuickItem *focus = window->activeFocusItem();
            // Ends at a lost focus, at one outside the popover, or at an item already seen. Rows
            // of a list can share a name, so the address is added to tell them apart; with names
            // alone the second row would look like a full round.
            if (!focus || !inside->isAncestorOf(focus) || stops.contains(stopName(focus) + QString::number(quintptr(focus))))
                break;
            stops << stopName(focus) + QString::number(quintptr(focus));
            const QImage now = screen.grab(QStringLiteral("%1_%2_%3").arg(shot, button).arg(stops.size()));
            const QRectF rect = screen.sceneRect(focus);
            const int with = ringInk(now, rect);
            // The focus is dropped on the spot and not moved to the window's keys as walk does, so
            // it does not pass to an item outside the open popover. The Tab reason below brings
            // the ring back for the next press.
            focus->setFocus(false);
            ASSERT_TRUE(screen.settle());
            const int without = ringInk(screen.grab(), rect);
            focus->forceActiveFocus(Qt::TabFocusReason);
            ASSERT_TRUE(screen.settle());
            // The class name is added because an item inside the popover may have no name of its
            // own.
            if (with - without < 40)
                unmarked << QStringLiteral("%1 %2 (%3)").arg(focus->metaObject()->className(), stopName(focus)).arg(with - without);
        }
        // An empty list would also leave unmarked empty, and the check for rings would pass
        // without having seen one.
        EXPECT_FALSE(stops.isEmpty()) << "Tab reaches nothing inside the popover";
        EXPECT_TRUE(unmarked.isEmpty()) << unmarked.join(u' ').toStdString();
        EXPECT_TRUE(popup->property("visible").toBool()) << "Tab closed the popover";
        QTest::keyClick(window, Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return !popup->property("visible").toBool(); }));
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(studio.inPoint().has_value()) << "the popover's Escape reached the studio";
        EXPECT_TRUE(screen.waitUntil([&] { return focusName() == button; })) << "the focus is on " << focusName().toStdString();
    }
}

// A failed request's 反馈 link in the clip finder is reached with Tab and opens the feedback
// form on Return; Escape closes the form only.
TEST_P(StudioKeys, TheClipFindersFeedbackLinkOpensFromTheKeyboard)
{
    // The server answers with status 500, so the request fails for certain and the finder has an
    // error to show the link with.
    server.route(QStringLiteral("/v1/chat/completions"), HttpResponse::json("{}", 500));
    defaults.setValue(QStringLiteral("playerMode"), QStringLiteral("studio"));
    ASSERT_NO_FATAL_FAILURE(openFilm(GetParam()));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("studioView")) != nullptr; }));
    StudioModel &studio = vm->studio()->model();
    ASSERT_TRUE(screen.waitUntil([&] { return studio.videoSize().has_value(); }, 10000));
    QTest::keyClick(window, Qt::Key_I);
    // The search is started through the model, since reaching the link is what this test is about
    // and not the button that searches.
    vm->studio()->finder()->find();
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *report = screen.find(QStringLiteral("clipFinderReport"));
        return report && report->isVisible();
    }, 10000));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(tabTo(QStringLiteral("clipFinderReport")));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("feedback-link"));
    QTest::keyClick(window, Qt::Key_Return);
    QObject *form = nullptr;
    // The form may be created when it is first opened, so the lookup is part of the wait. form is
    // set from inside the lambda and used after it.
    ASSERT_TRUE(screen.waitUntil([&] {
        form = window->findChild<QObject *>(QStringLiteral("feedbackPopup"));
        return form && form->property("opened").toBool();
    }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("feedback-form"));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(screen.waitUntil([&] { return !form->property("visible").toBool(); }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(studio.inPoint().has_value()) << "the form's Escape reached the studio";
}

// Typing in the rename field stays in the field: the arrows at its ends, letters and Space
// do not reach the window's keys, and Escape ends the rename only.
TEST_F(StudioWindowTest, KeysTypedInARenameStayInTheField)
{
    // A clip of its own gives the test a title to rename; it is saved before the window opens on
    // it.
    Clip opening;
    opening.id = QUuid::createUuid();
    opening.title = QStringLiteral("开场");
    opening.start = 0;
    opening.end = 2;
    film->setClips({opening});
    environment.library().save(film);
    defaults.setValue(QStringLiteral("playerMode"), QStringLiteral("studio"));
    ASSERT_NO_FATAL_FAILURE(openFilm({1280, 800}));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("clipTitle0")) != nullptr; }));
    StudioModel &studio = vm->studio()->model();
    ASSERT_TRUE(screen.waitUntil([&] { return studio.videoSize().has_value(); }, 10000));
    PlayerModel *player = vm->player();
    // The in mark is set at 6 s, away from both ends, so that an arrow key leaking out of the
    // field could move the film either way and be noticed.
    ASSERT_NO_FATAL_FAILURE(seek(player, 6));
    QTest::keyClick(window, Qt::Key_I);
    ASSERT_TRUE(studio.inPoint().has_value());
    ASSERT_TRUE(screen.settle());

    ASSERT_TRUE(handDoubleClick(screen.find(QStringLiteral("clipTitle0"))));
    QQuickItem *field = screen.find(QStringLiteral("clipTitleField"));
    ASSERT_TRUE(screen.waitUntil([&] { return field && field->hasActiveFocus(); }));
    // Clicking the row may have taken the film to the clip's start, so it is put back to 6 s. The
    // frame check at the end counts from there.
    ASSERT_NO_FATAL_FAILURE(seek(player, 6));
    player->pause();
    // In the window's keys Space plays and O sets the out mark; here they have to end up as text
    // or be dropped.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_O, Qt::Key_K, Qt::Key_L, Qt::Key_Less})
        QTest::keyClick(window, key);
    // With the cursor at the start, Left has nowhere to go. A text field passes on an arrow it has
    // no use for, and the window's keys would then step the film back.
    QTest::keyClick(window, Qt::Key_Home);
    for (const Qt::Key key : {Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down}) // at the start of the text
        QTest::keyClick(window, key);
    ASSERT_TRUE(screen.settle());
    // These checks look for something that must not happen, so they come after the window has
    // settled, when a leaked key would have taken effect.
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FALSE(studio.outPoint().has_value()) << "O in the field set the out mark";
    EXPECT_TRUE(field->hasActiveFocus());
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(screen.waitUntil([&] { return !field->isVisible(); }));
    EXPECT_TRUE(studio.inPoint().has_value()) << "the field's Escape cleared the marks";
    // The window's keys again: one frame on from where the film stood before the rename, unless
    // the arrows in the field stepped it back.
    ASSERT_TRUE(screen.waitUntil([&] { return window->activeFocusItem() == screen.find(QStringLiteral("playerKeys")); }));
    // One frame on from 6 s is 6.04. Had one Left leaked out, the film would have stood at 5.96
    // and come to 6.00, which is 0.04 off and beyond the tolerance of 0.015.
    QTest::keyClick(window, Qt::Key_Right);
    EXPECT_TRUE(screen.waitUntil([&] { return std::abs(player->engine()->itemTime() - 6.04) < 0.015; }))
        << "the film stands at " << player->engine()->itemTime();
    // The letters typed in the field are thrown away with the rename, and the title stays as it
    // was.
    EXPECT_EQ(film->clips()[0].title, QStringLiteral("开场"));
}

} // namespace
} // namespace pelko::test
