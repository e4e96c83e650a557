// Exporting from a player window under X: its toolbar's export button opens the sheet, the
// sheet's button asks for a folder, the renders run through the real pipeline and FFmpeg and
// the toolbar's queue button follows them.
#include "ExportActions.h"
#include "ExportSheetModel.h"
#include "FilePanels.h"
#include "PlayerExportModel.h"
#include "PlayerWindowModel.h"
#include "RenderQueueModel.h"
#include "WindowRouter.h"
#include "async/BlockingWait.h"
#include "common/Darkroom.h"
#include "library/LibraryService.h"
#include "model/SRTCodec.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/KeychainStore.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "support/ClipFixtures.h"
#include "support/HandInput.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"
#include "support/SubtitleTrackFixtures.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

class PlayerExportScreenTest : public ::testing::Test {
protected:
    // Before the fixture's environment starts the web engine: its threads read the environment,
    // and changing it while they run can crash them.
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    PlayerExportScreenTest()
    {
        environment.library().open(LibraryService::create(TestEnvironment::makeFolder("lib") + "/Films"));
        film = environment.library().createItem(QStringLiteral("访谈"));
        const QString video = MediaFixtures::make("player-export.mp4",
            {"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=12", "-c:v", "libx264", "-preset",
             "ultrafast", "-pix_fmt", "yuv420p"});
        QFile::copy(video, film->folderPath() + "/video.mp4");
        film->setVideoFileName(QString("video.mp4"));
        film->setDuration(12);
        const QList<SubtitleCue> cues = {{1, 0.5, 3, QStringLiteral("大家好")}, {2, 6, 9, QStringLiteral("谢谢")}};
        SubtitleTrack track{"zh", {}, true, SubtitleTrack::makeFileName("zh", {}), cues.size(), {}, {}, {}, {}, {}};
        EXPECT_TRUE(addSubtitleTrack(*film, track, cues));
        film->setClips({clip("开场", 0.5, 4), clip("谢幕", 6, 10.5)});
        environment.library().save(film);
        environment.settings().setExportEncoder(VideoEncoder::X264);
        environment.settings().setStudioExportQuality(ExportQuality::Original);
        environment.settings().setStudioSubtitleDelivery(SubtitleDelivery::Sidecar);
        // The export group stands in the studio's toolbar.
        defaults.setValue(QStringLiteral("playerMode"), QStringLiteral("studio"));

        engine.addImportPath(QStringLiteral("qrc:/"));
        router.addScenes(WindowRouter::standardScenes());
        router.setSharedObjects(environment.viewObjects());
        router.setSharedObject(QStringLiteral("panels"), &panels);
        router.setSharedObject(QStringLiteral("exportActions"), &actions);
    }
    ~PlayerExportScreenTest() override { router.destroyAll(); }

    void click(ScreenshotHarness &screen, QQuickWindow *window, const QString &objectName)
    {
        const QRectF rect = screen.sceneRect(objectName);
        ASSERT_FALSE(rect.isEmpty()) << objectName.toStdString();
        handClick(window, rect.center().toPoint());
    }

    UserDefaults defaults{TestEnvironment::makeFolder("defaults") + "/settings.json"};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain};
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    FilePanels panels{engine};
    ExportActions actions{environment.pipeline(), environment.settings(), environment.library()};
    MediaItem::Ptr film;
};

TEST_F(PlayerExportScreenTest, TheToolbarsExportButtonRendersTheClipsAndTheQueueFollowsThem)
{
    blockingWait(environment.tools().refreshStatus(ExternalTool::FFmpeg));
    if (!environment.tools().status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "FFmpeg is needed";
    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->resize(960, 600);
    auto *vm = window->findChild<PlayerWindowModel *>();
    auto *exports = window->findChild<PlayerExportModel *>();
    ASSERT_TRUE(vm && exports);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player()->transcriptSelection().primary.has_value(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(960, 600); }));

    // No render yet: the queue button takes no room, the export button sits in the toolbar.
    screen.grab(QStringLiteral("toolbar"));
    EXPECT_FALSE(screen.find(QStringLiteral("playerQueueButton"))->isVisible());
    QQuickItem *exportButton = screen.find(QStringLiteral("playerExportButton"));
    ASSERT_TRUE(exportButton && exportButton->isEnabled());
    EXPECT_EQ(exportButton->property("text").toString(), QStringLiteral("导出"));
    EXPECT_GT(screen.countPixels(screen.sceneRect(exportButton), Darkroom::amber(), 12), 100);
    EXPECT_LT(screen.sceneRect(exportButton).right(), screen.sceneRect(QStringLiteral("infoButton")).left());

    click(screen, window, QStringLiteral("playerExportButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() && screen.find(QStringLiteral("exportButton")); }));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("playerExportSheet"))->isVisible(); }));
    // Opened on the clips, as video, with the transcript and the sidecar delivery.
    EXPECT_EQ(exports->sheet()->content(), QStringLiteral("clips"));
    EXPECT_EQ(exports->sheet()->kind(), QStringLiteral("video"));
    EXPECT_TRUE(exports->sheet()->showsDelivery());
    screen.grab(QStringLiteral("sheet-960x600"));
    const QRectF sheetRect = screen.sceneRect(QStringLiteral("exportSheetFrame"));
    EXPECT_TRUE(QRectF(0, 0, 960, 600).contains(sheetRect)) << sheetRect.y() << " " << sheetRect.height();
    EXPECT_TRUE(sheetRect.contains(screen.sceneRect(QStringLiteral("exportButton"))));
    EXPECT_EQ(screen.find(QStringLiteral("exportButton"))->property("text").toString(), QStringLiteral("导出 2 个片段…"));

    click(screen, window, QStringLiteral("exportButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; }));
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("出片"));
    panels.currentDialog()->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
    QMetaObject::invokeMethod(panels.currentDialog(), "accept");
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() == nullptr; }));
    const auto jobs = environment.pipeline().jobs();
    ASSERT_EQ(jobs.size(), 2);

    // The queue button appears before the export button while the renders run.
    RenderQueueModel *queue = exports->queue();
    ASSERT_TRUE(queue);
    // The row lays the button out at its next polish.
    EXPECT_TRUE(screen.waitUntil([&] {
        return screen.find(QStringLiteral("playerQueueButton"))->isVisible()
               && screen.sceneRect(QStringLiteral("playerQueueButton")).right() < screen.sceneRect(exportButton).left();
    }));
    // For the picture only: the renders may be done before one of them reports progress.
    screen.waitUntil([&] { return queue->labelKind() == RenderQueue::LabelKind::Rendering; }, 10000);
    screen.grab(QStringLiteral("rendering"));

    for (const auto &job : jobs) {
        QSignalSpy states(job.get(), &PipelineJob::stateChanged);
        while (job->isActive())
            ASSERT_TRUE(states.wait(60000)) << job->title().toStdString();
        EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    }
    const QString title = film->title();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name),
              (QStringList{title + QStringLiteral(" · 开场.mp4"), title + QStringLiteral(" · 谢幕.mp4")}));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.srt")}, QDir::Files).size(), 2);
    EXPECT_NEAR(probedDuration(folder + u'/' + title + QStringLiteral(" · 开场.mp4")), 3.5, 1.0 / 25 + 1e-3);
    EXPECT_NEAR(probedDuration(folder + u'/' + title + QStringLiteral(" · 谢幕.mp4")), 4.5, 1.0 / 25 + 1e-3);
    ASSERT_TRUE(screen.waitUntil([&] { return queue->labelText() == QStringLiteral("已导出 2 个"); }));

    // The popover below the button lists both; at the large size everything still fits.
    window->resize(1600, 1000);
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(1600, 1000); }));
    ASSERT_TRUE(screen.settle()); // aimed where the toolbar draws the button at this size
    click(screen, window, QStringLiteral("playerQueueButton"));
    ASSERT_TRUE(ScreenshotHarness::drawFrames(window, 1));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("clearFinished")) != nullptr
                                              && screen.find(QStringLiteral("clearFinished"))->isVisible(); }));
    screen.grab(QStringLiteral("queue-1600x1000"));
    EXPECT_TRUE(QRectF(0, 0, 1600, 1000).contains(screen.sceneRect(QStringLiteral("queuePopover"))));
    click(screen, window, QStringLiteral("clearFinished"));
    ASSERT_TRUE(screen.waitUntil([&] { return environment.pipeline().jobs().isEmpty(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.find(QStringLiteral("playerQueueButton"))->isVisible(); }));
}

// Without the export actions the export button is offered disabled, and no sheet opens.
TEST_F(PlayerExportScreenTest, WithoutTheServicesTheButtonIsDisabled)
{
    router.setSharedObject(QStringLiteral("exportActions"), nullptr);
    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto *exports = window->findChild<PlayerExportModel *>();
    ASSERT_TRUE(exports);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    EXPECT_FALSE(exports->canExport());
    EXPECT_FALSE(screen.find(QStringLiteral("playerExportButton"))->isEnabled());
    exports->openSheet();
    EXPECT_FALSE(exports->sheet());
}

} // namespace
} // namespace pelko::test
