// Exporting from a player window under X: its toolbar's export button opens the sheet, the
// sheet's button asks for a folder, the renders run through the real pipeline and FFmpeg and
// the toolbar's queue button follows them.
#include "AlertPresenter.h"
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
#include "settings/InterfaceLanguage.h"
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
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Holds a whole application environment for a test: settings and keychain of its own, a library
// with one film, the QML engine, and the router that opens windows. Member order matters, because
// a later member is built from references to earlier ones, and destruction runs the other way
// round.
class PlayerExportScreenTest : public ::testing::Test {
protected:
    // Before the fixture's environment starts the web engine: its threads read the environment,
    // and changing it while they run can crash them.
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    // Prepares the film before any window exists: a 12 second video without sound, a transcript
    // with two cues, and two clips. Tests that want another starting point change the film or the
    // shared objects before calling openPlayer.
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
        // One cue lies in each clip: 0.5–3 s inside 开场 (0.5–4 s) and 6–9 s inside 谢幕 (6–10.5 s).
        // So both clips have subtitles to write, and the sidecar delivery yields two .srt files.
        const QList<SubtitleCue> cues = {{1, 0.5, 3, QStringLiteral("大家好")}, {2, 6, 9, QStringLiteral("谢谢")}};
        SubtitleTrack track{"zh", {}, true, SubtitleTrack::makeFileName("zh", {}), cues.size(), {}, {}, {}, {}, {}};
        EXPECT_TRUE(addSubtitleTrack(*film, track, cues));
        film->setClips({clip("开场", 0.5, 4), clip("谢幕", 6, 10.5)});
        environment.library().save(film);
        // Names the x264 software encoder, so that the renders do not depend on a hardware encoder
        // being present.
        environment.settings().setExportEncoder(VideoEncoder::X264);
        environment.settings().setStudioExportQuality(ExportQuality::Original);
        environment.settings().setStudioSubtitleDelivery(SubtitleDelivery::Sidecar);
        // The export group stands in the studio's toolbar.
        defaults.setValue(QStringLiteral("playerMode"), QStringLiteral("studio"));

        engine.addImportPath(QStringLiteral("qrc:/"));
        router.addScenes(WindowRouter::standardScenes());
        router.setSharedObjects(environment.viewObjects());
        router.setSharedObject(QStringLiteral("panels"), &panels);
        // The sheet works through these actions; the last test sets this name to null before
        // opening its window to see the button disabled.
        router.setSharedObject(QStringLiteral("exportActions"), &actions);
    }
    // A destructor's body runs before the members are destroyed, so the windows go while the
    // panels, actions and environment they use still exist.
    ~PlayerExportScreenTest() override { router.destroyAll(); }

    // Clicks the middle of a named item at its position right now, so callers first wait until the
    // layout has come to rest. A failed assertion leaves only this helper; the test itself goes
    // on, and its next wait is what stops it.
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
    // The status is found out asynchronously, so it has to be awaited before it is read.
    blockingWait(environment.tools().refreshStatus(ExternalTool::FFmpeg));
    if (!environment.tools().status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "FFmpeg is needed";
    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Only a request to the window system; the size is waited for below before anything is
    // measured against 960×600.
    window->resize(960, 600);
    auto *vm = window->findChild<PlayerWindowModel *>();
    auto *exports = window->findChild<PlayerExportModel *>();
    ASSERT_TRUE(vm && exports);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    // Three things arrive independently: the loaded video, the chosen transcript and the new
    // window size. The sheet is expected to open with the transcript, so the test does not go on
    // before it is selected.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() && !vm->player()->engine()->isLoading(); }, 15000));
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player()->transcriptSelection().primary.has_value(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(960, 600); }));

    // No render yet: the queue button takes no room, the export button sits in the toolbar.
    screen.grab(QStringLiteral("toolbar"));
    EXPECT_FALSE(screen.find(QStringLiteral("playerQueueButton"))->isVisible());
    QQuickItem *exportButton = screen.find(QStringLiteral("playerExportButton"));
    ASSERT_TRUE(exportButton && exportButton->isEnabled());
    EXPECT_EQ(exportButton->property("text").toString(), QStringLiteral("导出"));
    // Counts amber pixels on the grabbed picture, which shows that the button is really painted as
    // the accented one and not merely present in the item tree.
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
    // The sheet has to fit whole at this small size, and its export button must lie inside the
    // frame, or it could not be reached by mouse.
    EXPECT_TRUE(QRectF(0, 0, 960, 600).contains(sheetRect)) << sheetRect.y() << " " << sheetRect.height();
    EXPECT_TRUE(sheetRect.contains(screen.sceneRect(QStringLiteral("exportButton"))));
    EXPECT_EQ(screen.find(QStringLiteral("exportButton"))->property("text").toString(), QStringLiteral("导出 2 个片段…"));

    click(screen, window, QStringLiteral("exportButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; }));
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("出片"));
    // Drives the folder dialog through its properties instead of by mouse: the folder is set
    // first, since accept hands over whatever is selected at that moment.
    panels.currentDialog()->setProperty("selectedFolder", QUrl::fromLocalFile(folder));
    QMetaObject::invokeMethod(panels.currentDialog(), "accept");
    // The sheet closes once the folder is taken. Only after that is the job list read, with one
    // job expected for each of the two clips.
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() == nullptr; }));
    const auto jobs = environment.pipeline().jobs();
    ASSERT_EQ(jobs.size(), 2);

    // The queue button appears before the export button while the renders run.
    RenderQueueModel *queue = exports->queue();
    ASSERT_TRUE(queue);
    // The row lays the button out at its next polish.
    EXPECT_TRUE(screen.waitUntil([&] {
        // Visible is not enough: until the row is laid out again, the button may still have its
        // old place, so its right edge is compared as part of the wait.
        return screen.find(QStringLiteral("playerQueueButton"))->isVisible()
               && screen.sceneRect(QStringLiteral("playerQueueButton")).right() < screen.sceneRect(exportButton).left();
    }));
    // For the picture only: the renders may be done before one of them reports progress.
    screen.waitUntil([&] { return queue->labelKind() == RenderQueue::LabelKind::Rendering; }, 10000);
    screen.grab(QStringLiteral("rendering"));

    for (const auto &job : jobs) {
        // The spy waits for the next state change, up to 60 seconds, and the loop looks again,
        // because a job may pass through several states before it ends. A job that finished while
        // an earlier one was awaited skips the loop.
        QSignalSpy states(job.get(), &PipelineJob::stateChanged);
        while (job->isActive())
            ASSERT_TRUE(states.wait(60000)) << job->title().toStdString();
        EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    }
    const QString title = film->title();
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name),
              (QStringList{title + QStringLiteral(" · 开场.mp4"), title + QStringLiteral(" · 谢幕.mp4")}));
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("*.srt")}, QDir::Files).size(), 2);
    // The length is the clip's end minus its start: 4 − 0.5 = 3.5 s here and 10.5 − 6 = 4.5 s
    // below. The tolerance is one frame at 25 fps (0.04 s) plus a millisecond for rounding.
    EXPECT_NEAR(probedDuration(folder + u'/' + title + QStringLiteral(" · 开场.mp4")), 3.5, 1.0 / 25 + 1e-3);
    EXPECT_NEAR(probedDuration(folder + u'/' + title + QStringLiteral(" · 谢幕.mp4")), 4.5, 1.0 / 25 + 1e-3);
    ASSERT_TRUE(screen.waitUntil([&] { return queue->labelText() == QStringLiteral("已导出 2 个"); }));

    // The popover below the button lists both; at the large size everything still fits.
    window->resize(1600, 1000);
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(1600, 1000); }));
    ASSERT_TRUE(screen.settle()); // aimed where the toolbar draws the button at this size
    click(screen, window, QStringLiteral("playerQueueButton"));
    // The popover is looked for only after a frame has been drawn following the click.
    ASSERT_TRUE(ScreenshotHarness::drawFrames(window, 1));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("clearFinished")) != nullptr
                                              && screen.find(QStringLiteral("clearFinished"))->isVisible(); }));
    screen.grab(QStringLiteral("queue-1600x1000"));
    EXPECT_TRUE(QRectF(0, 0, 1600, 1000).contains(screen.sceneRect(QStringLiteral("queuePopover"))));
    click(screen, window, QStringLiteral("clearFinished"));
    // Clearing the finished renders empties the pipeline's own list, not just the popover; with
    // nothing left, the queue button gives up its room again.
    ASSERT_TRUE(screen.waitUntil([&] { return environment.pipeline().jobs().isEmpty(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.find(QStringLiteral("playerQueueButton"))->isVisible(); }));
}

// The button of Qt's own file or folder panel with this role of its button box (0 accepts, 1
// rejects), shown in `window`.
QQuickItem *panelButton(QQuickItem *item, int role)
{
    // A hidden item ends the search of its whole branch, so buttons of a panel that is no longer
    // shown are not found.
    if (!item || !item->isVisible())
        return nullptr;
    if (item->inherits("QQuickAbstractButton")) {
        // The role is not a property of the button itself but of an object that the button box
        // attaches to it, found among the button's children. Qt's classes are matched by name, as
        // they are private and have no public header.
        for (QObject *attached : item->children())
            if (attached->inherits("QQuickDialogButtonBoxAttached") && attached->property("buttonRole").toInt() == role)
                return item;
    }
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = panelButton(child, role))
            return found;
    return nullptr;
}

// Searches depth first, the item before its children, and returns the first match or null. A null
// item is returned before matches is called, so the callback need not check for it. Hidden
// branches are searched as well, unlike in panelButton, so a caller that wants shown items must
// test for visibility itself.
QQuickItem *itemWhere(QQuickItem *item, const std::function<bool(QQuickItem *)> &matches)
{
    if (!item || matches(item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = itemWhere(child, matches))
            return found;
    return nullptr;
}

// Finds the row of a file or folder in Qt's panel by the delegate's object name and its fileName.
// Rows appear only once the panel has read the folder, so callers wait for a non-null result
// before using it.
QQuickItem *panelRow(QQuickWindow *window, const QString &name)
{
    return itemWhere(window->contentItem(), [&](QQuickItem *item) {
        return item->isVisible() && item->objectName().contains(QLatin1String("DialogDelegate"))
               && item->property("fileName").toString() == name;
    });
}

// Gathers the texts in tree order, leaving out hidden branches. A control and the label inside it
// may both report the same text, so the list suits a search for a sentence but not a count.
QStringList shownTexts(QQuickItem *item)
{
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    // Items without a text property return an invalid QVariant and are passed over.
    if (const QVariant text = item->property("text"); text.isValid() && !text.toString().isEmpty())
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        texts << shownTexts(child);
    return texts;
}

// The film saved over a file that is there: 取消 in the question brings the panel back in the
// film's window, with the same folder and name; after Escape there, the next export and an
// import each open their panel.
TEST_F(PlayerExportScreenTest, AfterTheReplaceQuestionIsCancelledTheNextPanelsOpen)
{
    AlertPresenter alerts{engine};
    // Connects the panels to the presenter that shows the replace question; this test reads the
    // question's title and window from it.
    panels.setAlerts(&alerts);
    // With no clips left, the sheet opens on the whole film. That export asks for a file name
    // instead of a folder, which is what makes a replace question possible.
    film->setClips({});
    environment.library().save(film);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    ASSERT_TRUE(QDir().mkpath(videos));
    // Stands under the very name the save panel will propose, so accepting the proposal unchanged
    // meets an existing file. Its content is compared at the end to show that cancelling left it
    // alone.
    QFile kept(videos + QStringLiteral("/访谈.mp4"));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.write("the film exported before");
    kept.close();

    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->resize(960, 600);
    auto *exports = window->findChild<PlayerExportModel *>();
    ASSERT_TRUE(exports);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(960, 600); }));
    ASSERT_TRUE(screen.waitUntil([&] { QQuickItem *b = screen.find(QStringLiteral("playerExportButton")); return b && b->isEnabled(); }));
    ASSERT_TRUE(screen.settle());
    click(screen, window, QStringLiteral("playerExportButton"));
    ASSERT_TRUE(screen.waitUntil([&] { QQuickItem *b = screen.find(QStringLiteral("exportButton")); return exports->sheet() && b && b->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    EXPECT_EQ(exports->sheet()->content(), QStringLiteral("film"));
    click(screen, window, QStringLiteral("exportButton"));

    // The question is cancelled twice, first by clicking its button and then with Return, which
    // therefore has to act as cancel and not as replace. The second round starts from the panel
    // that the first brought back, so the checks at the top also prove that the folder, name and
    // parent window were kept.
    for (const char *answer : {"click", "Return"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; })) << "no panel";
        EXPECT_EQ(panels.currentDialog()->property("parentWindow").value<QWindow *>(), window);
        EXPECT_EQ(panels.currentDialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(videos));
        EXPECT_EQ(panels.currentDialog()->property("selectedFile").toUrl(), QUrl::fromLocalFile(videos + QStringLiteral("/访谈.mp4")));
        QQuickItem *save = nullptr;
        // The button is stored from inside the wait, so save is the one found in the panel now
        // shown; a pointer from the round before would belong to a closed panel.
        ASSERT_TRUE(screen.waitUntil([&] { return (save = panelButton(window->contentItem(), 0)) && save->isEnabled(); }));
        ASSERT_TRUE(screen.settle());
        ASSERT_TRUE(handClick(save));
        ASSERT_TRUE(screen.waitUntil([&] { return alerts.showing(); })) << "nothing asked";
        EXPECT_EQ(alerts.title(), QStringLiteral("「访谈.mp4」已存在。要替换它吗？"));
        // The question is a window of its own, and needs a harness of its own to find and grab
        // items in it.
        ScreenshotHarness question;
        ASSERT_TRUE(question.attach(alerts.window()));
        ASSERT_TRUE(question.settle());
        if (QLatin1String(answer) == QLatin1String("click")) {
            question.grab(QStringLiteral("replaceQuestion"));
            ASSERT_TRUE(handClick(question, QStringLiteral("alertButton_cancel")));
        } else {
            // A key goes to the item with focus, which an inactive window does not have; hence the
            // activation before Return, and again before Escape below.
            ASSERT_TRUE(question.activate(20000));
            QTest::keyClick(alerts.window(), Qt::Key_Return);
        }
        // Both conditions are needed: the question gone and the panel back. Waiting for the panel
        // alone could pass while the question is still up.
        ASSERT_TRUE(screen.waitUntil([&] { return !alerts.showing() && panels.currentDialog(); })) << "the panel did not come back";
    }
    ASSERT_TRUE(screen.settle());
    EXPECT_EQ(panels.currentDialog()->property("parentWindow").value<QWindow *>(), window);
    EXPECT_EQ(panels.currentDialog()->property("selectedFile").toUrl(), QUrl::fromLocalFile(videos + QStringLiteral("/访谈.mp4")));
    screen.grab(QStringLiteral("panelAgain"));
    ASSERT_TRUE(screen.activate(20000));
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() == nullptr; })) << "Escape left the panel";
    // Dismissing the panel must return the sheet to a usable state, not close it or leave it
    // waiting for an answer.
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() && exports->sheet()->canExport(); }));

    // The next export opens its panel; its 取消 closes it.
    ASSERT_TRUE(screen.settle());
    click(screen, window, QStringLiteral("exportButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; })) << "the next export opened no panel";
    QQuickItem *cancel = nullptr;
    // Role 1 is the rejecting button, so this closes the panel by mouse where the round before
    // used Escape.
    ASSERT_TRUE(screen.waitUntil([&] { return (cancel = panelButton(window->contentItem(), 1)) != nullptr; }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(cancel));
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() == nullptr && exports->sheet() && exports->sheet()->canExport(); }));
    click(screen, window, QStringLiteral("sheetCancelButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() == nullptr; }));

    // And an import (what Ctrl+I and 本地文件 ask for).
    Task<QList<QUrl>> import = panels.chooseMediaFiles(window);
    // Checked without any waiting: chooseMediaFiles has to have opened its dialog by the time it
    // returns the task.
    ASSERT_TRUE(panels.currentDialog()) << "the import opened no panel";
    ASSERT_TRUE(screen.settle());
    QTest::keyClick(window, Qt::Key_Escape);
    // Waits for the task to finish; a dismissed import answers with an empty list and does not
    // stay pending.
    EXPECT_TRUE(blockingWait(std::move(import)).isEmpty());
    QFile still(videos + QStringLiteral("/访谈.mp4"));
    ASSERT_TRUE(still.open(QIODevice::ReadOnly));
    EXPECT_EQ(still.readAll(), QByteArray("the film exported before"));
}

// By mouse alone, clips to the videos folder that holds the library: the folder panel opens
// there with no row chosen; the library, picked by hand, is refused with the reason and the
// panel stays; 打开 then exports into the videos folder, and nothing lands in the library.
TEST_F(PlayerExportScreenTest, ClipsGoToTheVideosFolderAndNeverIntoALibrary)
{
    blockingWait(environment.tools().refreshStatus(ExternalTool::FFmpeg));
    if (!environment.tools().status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "FFmpeg is needed";
    // Installed before the window opens, so the player and its panels are created under Simplified
    // Chinese.
    InterfaceLanguage::install(*QCoreApplication::instance(), AppLanguage::SimplifiedChinese);
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // Clears what other tests leave here, such as the 访谈.mp4 of the replace question. The check at
    // the end lists all .mp4 files in this folder, and a leftover would break it.
    QDir(videos).removeRecursively();
    const QString library = videos + QStringLiteral("/影视库.pelko");
    ASSERT_TRUE(QDir().mkpath(library + QStringLiteral("/江边散步")));
    // A folder with a library.json is what makes this one a library; it is separate from the
    // library that holds the film. The subfolder gives the final listing something that must stay
    // as it was.
    QFile manifest(library + QStringLiteral("/library.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("{}");
    manifest.close();

    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->resize(960, 600);
    auto *exports = window->findChild<PlayerExportModel *>();
    ASSERT_TRUE(exports);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(960, 600); }));
    ASSERT_TRUE(screen.waitUntil([&] { QQuickItem *b = screen.find(QStringLiteral("playerExportButton")); return b && b->isEnabled(); }));
    ASSERT_TRUE(screen.settle());
    click(screen, window, QStringLiteral("playerExportButton"));
    ASSERT_TRUE(screen.waitUntil([&] { QQuickItem *b = screen.find(QStringLiteral("exportButton")); return exports->sheet() && b && b->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    EXPECT_EQ(exports->sheet()->content(), QStringLiteral("clips"));
    click(screen, window, QStringLiteral("exportButton"));

    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() != nullptr; }));
    EXPECT_EQ(panels.currentDialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(videos));
    ASSERT_TRUE(screen.waitUntil([&] { return panelRow(window, QStringLiteral("影视库.pelko")) != nullptr; }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("folderPanel"));
    // The panel reports the open folder itself as selected as long as no row is picked. A
    // preselected row would send the export into the library on a plain click on 打开.
    EXPECT_EQ(panels.currentDialog()->property("selectedFolder").toUrl(), QUrl::fromLocalFile(videos)) << "a row was chosen for the user";
    EXPECT_FALSE(panelRow(window, QStringLiteral("影视库.pelko"))->property("highlighted").toBool());

    ASSERT_TRUE(handClick(panelRow(window, QStringLiteral("影视库.pelko"))));
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog()->property("selectedFolder").toUrl() == QUrl::fromLocalFile(library); }));
    // Kept only to compare addresses. A refusal opens a new panel, so a changed pointer is the
    // sign that the library was turned down; the old panel is not used through it.
    QObject *first = panels.currentDialog();
    QQuickItem *open = panelButton(window->contentItem(), 0);
    ASSERT_TRUE(open);
    ASSERT_TRUE(handClick(open));
    ASSERT_TRUE(screen.waitUntil([&] { return panels.currentDialog() && panels.currentDialog() != first; })) << "the library was taken";
    EXPECT_EQ(panels.currentDialog()->property("currentFolder").toUrl(), QUrl::fromLocalFile(videos));
    ASSERT_TRUE(screen.waitUntil([&] { return panelRow(window, QStringLiteral("影视库.pelko")) != nullptr; }));
    ASSERT_TRUE(screen.settle());
    // The whole sentence, with the library's name in it, must be among the texts shown in the
    // window, so that the user learns why the panel is still there.
    EXPECT_TRUE(shownTexts(window->contentItem()).contains(QStringLiteral("资料库「影视库.pelko」里不能存放导出的文件，请选择资料库以外的文件夹。")))
        << shownTexts(window->contentItem()).join(u'|').toStdString();
    screen.grab(QStringLiteral("folderRefused-960x600"));
    // Still busy means that the export request is pending: the refusal did not end it, and the
    // next choice in the new panel completes it.
    EXPECT_TRUE(exports->sheet() && exports->sheet()->isBusy()) << "the sheet waits for the panel";
    // At the large size the reason and the buttons show whole too.
    window->resize(1600, 1000);
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(1600, 1000); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("folderRefused-1600x1000"));
    EXPECT_TRUE(QRectF(0, 0, 1600, 1000).contains(screen.sceneRect(panelButton(window->contentItem(), 0))));

    // Looked up afresh, since the earlier pointer belongs to the button of the refused panel.
    ASSERT_TRUE(screen.waitUntil([&] { return (open = panelButton(window->contentItem(), 0)) != nullptr; }));
    // No row is picked this time, so accepting takes the folder the panel stands in, the videos
    // folder itself.
    ASSERT_TRUE(handClick(open));
    ASSERT_TRUE(screen.waitUntil([&] { return exports->sheet() == nullptr; }));
    const auto jobs = environment.pipeline().jobs();
    ASSERT_EQ(jobs.size(), 2);
    for (const auto &job : jobs) {
        QSignalSpy states(job.get(), &PipelineJob::stateChanged);
        while (job->isActive())
            ASSERT_TRUE(states.wait(60000)) << job->title().toStdString();
        EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    }
    const QString title = film->title();
    EXPECT_EQ(QDir(videos).entryList({QStringLiteral("*.mp4")}, QDir::Files, QDir::Name),
              (QStringList{title + QStringLiteral(" · 开场.mp4"), title + QStringLiteral(" · 谢幕.mp4")}));
    // The complete listing is compared, so a stray file of any type in the library would show, not
    // just a video.
    EXPECT_EQ(QDir(library).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("library.json"), QStringLiteral("江边散步")}));
    screen.grab(QStringLiteral("exported"));
}

// Without the export actions the export button is offered disabled, and no sheet opens.
TEST_F(PlayerExportScreenTest, WithoutTheServicesTheButtonIsDisabled)
{
    // Replaces the actions set by the fixture. This comes before openPlayer, so the window is
    // created without them.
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
    // Calls the model directly, past the disabled button, to show that the model itself refuses to
    // open a sheet and does not rely on the button alone.
    exports->openSheet();
    EXPECT_FALSE(exports->sheet());
}

} // namespace
} // namespace pelko::test
