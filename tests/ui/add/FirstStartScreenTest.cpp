// A first start with empty settings, as the whole program shows it: the onboarding's library,
// subtitle and components steps, then the library window.
#include "AppMenuCommands.h"
#include "WindowRouter.h"
#include "common/Darkroom.h"
#include "library/LibraryService.h"
#include "library/LibraryWindowModel.h"
#include "library/QuickPrompter.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFixture.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "speech/SpeechModelStore.h"
#include "shell/AppNavigation.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"
#include "support/TabWalk.h"
#include "support/TestEnvironment.h"

#include "library/LibraryTestSupport.h"
#include "pipeline/RealPipeline.h"
#include "support/LoopbackServer.h"
#include "support/SpeechModelFixtures.h"
#include "common/TextFormat.h"
#include "model/SRTCodec.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace pelko::test {
namespace {

class FirstStartScreen : public ::testing::Test {
protected:
    std::unique_ptr<UserDefaults> defaults;
    InMemoryKeychain keychain;
    RecordingUsage usage;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<WindowRouter> router;
    std::unique_ptr<AppMenuCommands> commands;
    ScreenshotHarness screen; // last: its window goes before the objects it binds to

    void SetUp() override
    {
        // Tool installs (QuickJS follows yt-dlp by itself) reach a closed loopback port, as they
        // would an unreachable site, never the public one.
        qputenv("PELKO_RELEASE_HOST", "http://127.0.0.1:9");
        qputenv("PELKO_RELEASE_API_HOST", "http://127.0.0.1:9");
        start({});
    }

    void start(const QJsonObject &seeded)
    {
        const QString settingsPath = TestEnvironment::makeFolder("config") + "/settings.json";
        if (!seeded.isEmpty())
            writeFile(settingsPath, QJsonDocument(seeded).toJson());
        commands.reset();
        router.reset();
        environment.reset();
        defaults = std::make_unique<UserDefaults>(settingsPath);
        environment = std::make_unique<AppEnvironment>(*defaults, keychain, &usage);
        environment->models().setWhisperEngineAvailable(true); // the onboarding of a build with it
        router = std::make_unique<WindowRouter>(screen.engine());
        commands = std::make_unique<AppMenuCommands>(environment->navigation(), environment->library(),
                                                     environment->updater(), *router);
    }

    QQuickWindow *showMain(QSize size)
    {
        QVariantMap objects = environment->viewObjects();
        objects.insert("commands", QVariant::fromValue<QObject *>(commands.get()));
        objects.insert("router", QVariant::fromValue<QObject *>(router.get()));
        return screen.showWindow(QUrl("qrc:/Pelko/Ui/Main.qml"), objects, size);
    }

    LibraryWindowModel *windowModel() const
    {
        return screen.window() ? screen.window()->findChild<LibraryWindowModel *>() : nullptr;
    }

    bool shows(const QString &objectName)
    {
        return screen.waitUntil([&] {
            QQuickItem *item = screen.find(objectName);
            return item && item->isVisible() && item->opacity() == 1;
        });
    }

    QString textOf(const QString &objectName) const
    {
        QQuickItem *item = screen.find(objectName);
        return item ? item->property("text").toString() : QString("<missing " + objectName + ">");
    }

    void click(const QString &objectName)
    {
        handClick(screen.window(), screen.centreOf(objectName).toPoint());
    }

    // Whether the keys are on the named item or inside it.
    bool focusIn(const QString &objectName) const
    {
        QQuickItem *item = screen.find(objectName);
        QQuickItem *focus = screen.window()->activeFocusItem();
        return item && focus && (item == focus || item->isAncestorOf(focus));
    }

    // Rolls the wheel over the view that holds `item` until it stands whole in sight.
    bool scrollIntoSight(QQuickItem *item)
    {
        QQuickItem *view = item->parentItem();
        while (view && !view->inherits("QQuickFlickable"))
            view = view->parentItem();
        const auto inSight = [&] { return !view || screen.sceneRect(view).contains(screen.sceneRect(item)); };
        for (int turn = 0; turn < 20 && !inSight(); ++turn) {
            const QRectF seen = screen.sceneRect(view);
            const QPointF at = seen.center();
            handMove(screen.window(), at);
            const QRectF wanted = screen.sceneRect(item);
            QWheelEvent wheel(at, screen.window()->mapToGlobal(at), QPoint(), QPoint(0, wanted.bottom() > seen.bottom() ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(screen.window(), &wheel);
            screen.waitUntil([&] { return inSight(); }, 300);
        }
        return inSight();
    }

    // Nothing of the step sticks out of the window or sits under the step indicator.
    void expectFits(const QString &step, QSize size)
    {
        const QRectF content = screen.sceneRect(step);
        EXPECT_GE(content.left(), 40) << step.toStdString();
        EXPECT_LE(content.right(), size.width() - 40) << step.toStdString();
        EXPECT_LE(content.bottom(), size.height()) << step.toStdString() << " " << content.bottom();
        if (QQuickItem *progress = screen.find("onboardingProgress"); progress && progress->isVisible())
            EXPECT_GE(content.top(), screen.sceneRect(progress).bottom() + 24) << step.toStdString();
    }
};

TEST_F(FirstStartScreen, GuidesThroughTheThreeStepsIntoTheLibrary)
{
    ASSERT_FALSE(environment->library().isOpen());
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(shows("libraryStep"));
        screen.grab("library_" + suffix);
        EXPECT_EQ(textOf("onboardingTitle"), "欢迎使用 Pelko");
        EXPECT_EQ(textOf("newLibraryButton"), "新建资料库…");
        EXPECT_FALSE(screen.find("recentLibraries")->isVisible());
        EXPECT_TRUE(screen.pixelNear(screen.centreOf("onboardingMarker-0") + QPointF(0, 7), Darkroom::amber(), 8));
        EXPECT_GT(screen.countPixels(screen.sceneRect("onboardingTitle"), Darkroom::text(), 40), 60);
        expectFits("libraryStep", size);
    }

    // The new-library panel answers with a folder and a name, as the user would.
    click("newLibraryButton");
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel()->prompter()->kind() == "saveFile"; }));
    const QString shelf = TestEnvironment::makeFolder("shelf");
    windowModel()->prompter()->saveInto(QUrl::fromLocalFile(shelf), "影视库.pelko");
    ASSERT_TRUE(screen.waitUntil([&] { return environment->library().isOpen(); }));
    EXPECT_EQ(environment->settings().libraryPath(), shelf + "/影视库.pelko");

    // Still onboarding: the subtitle step follows; a window opened now starts there at once.
    ASSERT_TRUE(shows("subtitleStep"));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(shows("subtitleStep"));
        screen.grab("subtitles_" + suffix);
        EXPECT_EQ(textOf("onboardingTitle"), "下载后要字幕吗？");
        EXPECT_FALSE(screen.pixelNear(screen.centreOf("onboardingMarker-0"), Darkroom::amber(), 8)); // ticked
        EXPECT_TRUE(screen.pixelNear(screen.centreOf("onboardingMarker-1") + QPointF(0, 7), Darkroom::amber(), 8));
        expectFits("subtitleStep", size);

        // Debian's tools are found where they are: both rows ready, the way in offered.
        click("subtitleContinue");
        ASSERT_TRUE(shows("componentsStep"));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("componentsPrimary")->isEnabled(); }, 20'000));
        EXPECT_EQ(textOf("componentsPrimary"), "开始使用");
        screen.grab("components_" + suffix);
        expectFits("componentsStep", size);
        for (const char *row : {"componentRow-0", "componentRow-1"})
            EXPECT_GT(screen.countPixels(screen.sceneRect(row), Darkroom::green(), 30), 10) << row; // 已就绪
        click("componentsBack");
        ASSERT_TRUE(shows("subtitleStep"));
    }
    // A click on the translation row selects both rows and shows the language menu.
    click("subtitleChoice-1");
    EXPECT_EQ(environment->settings().downloadSubtitlePlan(), DownloadSubtitlePlan::Translated);
    ASSERT_TRUE(shows("targetLanguageMenu"));
    screen.grab("subtitles_translated");
    EXPECT_TRUE(screen.find("subtitleChoice-0")->property("selected").toBool());
    click("subtitleContinue");
    ASSERT_TRUE(shows("componentsStep"));
    EXPECT_EQ(textOf("onboardingTitle"), "准备组件");
    EXPECT_EQ(screen.find("componentRow-0")->property("entry").toMap().value("title").toString(), "下载器 yt-dlp");
    EXPECT_EQ(screen.find("componentRow-1")->property("entry").toMap().value("title").toString(), "FFmpeg");

    // Back and forth keeps the stored plan.
    click("componentsBack");
    ASSERT_TRUE(shows("subtitleStep"));
    EXPECT_TRUE(screen.find("subtitleChoice-1")->property("selected").toBool());
    // Return is the step's "继续".
    screen.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window(), 20000));
    QTest::keyClick(screen.window(), Qt::Key_Return);
    ASSERT_TRUE(shows("componentsStep"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("componentsPrimary")->isEnabled(); }, 20'000));

    click("componentsPrimary");
    ASSERT_TRUE(screen.waitUntil([&] { return environment->settings().hasCompletedOnboarding(); }));
    EXPECT_EQ(environment->navigation().sidebar(), SidebarItem::library(LibraryScope::all()));
    // Finishing is recorded once, with the program's recorder, and both tools were there.
    const auto completed = std::count_if(usage.events.cbegin(), usage.events.cend(),
                                         [](const auto &event) { return event.first == "onboarding_completed"; });
    EXPECT_EQ(completed, 1);
    const auto finished = std::find_if(usage.events.cbegin(), usage.events.cend(),
                                       [](const auto &event) { return event.first == "onboarding_completed"; });
    ASSERT_NE(finished, usage.events.cend());
    EXPECT_EQ(finished->second, (QVariantMap{{"installed_all", true}}));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow1") != nullptr; }));
    EXPECT_FALSE(screen.find("onboardingView"));
    screen.grab("library_window");
    EXPECT_EQ(textOf("libraryName"), "影视库");
}

// A keyboard-only user from a fresh home: Tab, Space and Return through the three steps (each
// stop of the subtitle step with its ring), then Tab alone reaches the empty library's 本地文件, which shows its ring and opens the panel that
// chooses the files to import on Space and on Return.
TEST_F(FirstStartScreen, TheKeyboardAloneLeadsFromAFreshHomeToTheImportPanel)
{
    ASSERT_TRUE(showMain(QSize(960, 600)));
    ASSERT_TRUE(shows("libraryStep"));
    ASSERT_TRUE(screen.activate());
    const auto focusName = [&] {
        QQuickItem *focus = screen.window()->activeFocusItem();
        return focus ? QString(focus->metaObject()->className()) + "/" + focus->objectName() : QString("none");
    };
    const auto tabTo = [&](const QString &objectName) {
        QStringList stops;
        for (int i = 0; i < 12 && !focusIn(objectName); ++i) {
            QTest::keyClick(screen.window(), Qt::Key_Tab);
            stops << focusName();
        }
        EXPECT_TRUE(focusIn(objectName)) << objectName.toStdString() << ": " << stops.join(", ").toStdString();
        return focusIn(objectName);
    };

    ASSERT_TRUE(tabTo("newLibraryButton"));
    QTest::keyClick(screen.window(), Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel()->prompter()->kind() == "saveFile"; }));
    windowModel()->prompter()->saveInto(QUrl::fromLocalFile(TestEnvironment::makeFolder("shelf")), "影视库.pelko");
    ASSERT_TRUE(shows("subtitleStep"));
    // Each choice of the subtitle step, and the translation's language menu once it is
    // chosen (with Space), takes the keys in turn with its ring.
    ASSERT_TRUE(tabTo("subtitleChoice-1"));
    QTest::keyClick(screen.window(), Qt::Key_Space);
    ASSERT_TRUE(shows("targetLanguageMenu"));
    const QList<TabStop> stops = walkWithTab(screen, nullptr, 10);
    const QString names = stopNames(stops);
    for (const char *name : {"subtitleChoice-0", "subtitleChoice-1", "targetLanguageMenu", "subtitleContinue", "subtitleSkip"})
        EXPECT_TRUE(names.contains(QString(name) + "(")) << name << " in " << names.toStdString();
    for (const TabStop &stop : stops)
        EXPECT_GT(stop.ringInk, 40) << stop.name.toStdString() << " in " << names.toStdString();
    QTest::keyClick(screen.window(), Qt::Key_Return);
    ASSERT_TRUE(shows("componentsStep"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("componentsPrimary")->isEnabled(); }, 20'000));
    ASSERT_TRUE(tabTo("componentsPrimary"));
    QTest::keyClick(screen.window(), Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] { return environment->settings().hasCompletedOnboarding(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("localFilesButton") && !screen.find("onboardingView"); }));
    ASSERT_TRUE(screen.settle());

    const auto ringInk = [&] {
        screen.grab();
        const QRectF r = screen.sceneRect("localFilesButton");
        return screen.countPixels(r.adjusted(-5, -5, 5, 5), Darkroom::amber(), 40) -
               screen.countPixels(r.adjusted(1, 1, -1, -1), Darkroom::amber(), 40);
    };
    const int idle = ringInk();
    ASSERT_TRUE(tabTo("localFilesButton"));
    ASSERT_TRUE(screen.settle());
    EXPECT_GT(ringInk() - idle, 150) << idle;
    screen.grab("localFilesFocus");
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
        QTest::keyClick(screen.window(), key);
        QObject *panel = nullptr;
        ASSERT_TRUE(screen.waitUntil([&] {
            panel = screen.window()->findChild<QObject *>("importFilesDialog");
            return panel && panel->property("visible").toBool();
        })) << key;
        QMetaObject::invokeMethod(panel, "close");
        ASSERT_TRUE(screen.waitUntil([&] { return !panel->property("visible").toBool(); }));
        if (!focusIn("localFilesButton"))
            ASSERT_TRUE(tabTo("localFilesButton"));
    }
    // The empty wall has nothing to show the keys on: Tab passes it by, back to the sidebar.
    QTest::keyClick(screen.window(), Qt::Key_Tab);
    EXPECT_TRUE(focusIn("librarySwitcher")) << focusName().toStdString();
}

// The new-library card opened from 新建资料库… reached with Tab and closed with Escape gives the
// button back the keys with its ring, and Tab goes on from there; so does the folder panel opened
// from the card's 选择…, inside the card. Opened by a click, the same Escape leaves no ring.
TEST_F(FirstStartScreen, TheNewLibraryCardClosedByTheKeyboardGivesItsButtonTheRingBack)
{
    ASSERT_TRUE(showMain(QSize(960, 600)));
    ASSERT_TRUE(shows("libraryStep"));
    ASSERT_TRUE(screen.activate());
    const auto ringInk = [&] {
        EXPECT_TRUE(screen.settle());
        screen.grab();
        const QRectF r = screen.sceneRect("newLibraryButton");
        return screen.countPixels(r.adjusted(-5, -5, 5, 5), Darkroom::amber(), 40) -
               screen.countPixels(r.adjusted(1, 1, -1, -1), Darkroom::amber(), 40);
    };
    QuickPrompter *prompter = windowModel()->prompter();
    const auto cardShown = [&](bool shown) {
        return screen.waitUntil([&] { return (prompter->kind() == "saveFile") == shown; });
    };
    const int idle = ringInk();
    for (int i = 0; i < 4 && !focusIn("newLibraryButton"); ++i)
        handKey(screen.window(), Qt::Key_Tab);
    ASSERT_TRUE(focusIn("newLibraryButton"));
    EXPECT_GT(ringInk() - idle, 150) << idle;

    for (const Qt::Key opening : {Qt::Key_Return, Qt::Key_Space}) {
        handKey(screen.window(), opening);
        ASSERT_TRUE(cardShown(true)) << opening;
        handKey(screen.window(), Qt::Key_Escape);
        ASSERT_TRUE(cardShown(false)) << opening;
        EXPECT_TRUE(focusIn("newLibraryButton")) << opening;
        EXPECT_GT(ringInk() - idle, 150) << opening;
    }
    screen.grab("newLibraryCardClosedByKeys");

    // A panel opened from the card: its 选择… gets the ring back, then the card's button does.
    const auto ringOn = [&](const QString &objectName) {
        EXPECT_TRUE(screen.settle());
        return screen.find(objectName) && screen.find(objectName)->property("visualFocus").toBool();
    };
    handKey(screen.window(), Qt::Key_Return);
    ASSERT_TRUE(cardShown(true));
    for (int i = 0; i < 6 && !focusIn("saveChoose"); ++i)
        handKey(screen.window(), Qt::Key_Tab);
    ASSERT_TRUE(focusIn("saveChoose"));
    QObject *picker = nullptr;
    handKey(screen.window(), Qt::Key_Space);
    ASSERT_TRUE(screen.waitUntil([&] {
        for (QObject *dialog : screen.window()->findChildren<QObject *>()) {
            if (dialog->inherits("QQuickFolderDialog") && dialog->property("visible").toBool())
                picker = dialog;
        }
        return picker != nullptr;
    }));
    handKey(screen.window(), Qt::Key_Escape);
    ASSERT_TRUE(screen.waitUntil([&] { return !picker->property("visible").toBool(); }));
    EXPECT_TRUE(cardShown(true));
    EXPECT_TRUE(focusIn("saveChoose"));
    EXPECT_TRUE(ringOn("saveChoose"));
    screen.grab("folderPanelClosedByKeys");
    handKey(screen.window(), Qt::Key_Escape);
    ASSERT_TRUE(cardShown(false));
    EXPECT_TRUE(focusIn("newLibraryButton"));
    EXPECT_GT(ringInk() - idle, 150);

    handKey(screen.window(), Qt::Key_Tab);
    EXPECT_TRUE(focusIn("openLibraryButton"));

    click("newLibraryButton");
    ASSERT_TRUE(cardShown(true));
    handKey(screen.window(), Qt::Key_Escape);
    ASSERT_TRUE(cardShown(false));
    EXPECT_LT(ringInk() - idle, 40);
}

// What the subtitle step's ticks choose is set up where the download sheet asks for it. From a
// fresh home with 转译 and 翻译字幕 ticked, a pasted link's sheet asks for the speech model and says
// translation waits for it; 下载 fetches the model (a first try the hub fails says why), then the
// translation box asks for a service and 去设置 opens its page. With a model and a service in
// place, a download and a file chosen with 本地文件 each end with both tracks.
TEST_F(FirstStartScreen, TheTickedSubtitlesAreSetUpThroughTheDownloadSheet)
{
    AppSettings &settings = environment->settings();
    SpeechModelStore &models = environment->models();
    LoopbackServer hub;
    const SpeechModel model = SpeechModel::defaultModel();
    const QString modelPath = "/" + model.repositoryName() + "/resolve/main/" + model.fileName();
    settings.setHuggingFaceEndpoint(hub.url("/").toString());
    LoopbackServer site;
    QFile video(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound));
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    site.route("/walk.mp4", HttpResponse::file(video.readAll(), "video/mp4"));
    LoopbackServer translator;
    translator.route("/v1/chat/completions", [](const HttpRequest &request) { return translationReply(request); });

    ASSERT_TRUE(showMain(QSize(960, 600)));
    ASSERT_TRUE(shows("libraryStep"));
    click("newLibraryButton");
    ASSERT_TRUE(screen.waitUntil([&] { return windowModel()->prompter()->kind() == "saveFile"; }));
    windowModel()->prompter()->saveInto(QUrl::fromLocalFile(TestEnvironment::makeFolder("shelf")), "影视库.pelko");
    ASSERT_TRUE(shows("subtitleStep"));
    click("subtitleChoice-0");
    EXPECT_EQ(settings.downloadSubtitlePlan(), DownloadSubtitlePlan::Original);
    click("subtitleChoice-1");
    EXPECT_EQ(settings.downloadSubtitlePlan(), DownloadSubtitlePlan::Translated);
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(shows("targetLanguageMenu"));
        screen.grab(QString("ticked_%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_TRUE(screen.find("subtitleChoice-0")->property("selected").toBool());
        EXPECT_TRUE(screen.find("subtitleChoice-1")->property("selected").toBool());
        expectFits("subtitleStep", size);
    }
    click("subtitleContinue");
    ASSERT_TRUE(shows("componentsStep"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("componentsPrimary")->isEnabled(); }, 20'000));
    click("componentsPrimary");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("localFilesButton") && !screen.find("onboardingView"); }));
    EXPECT_EQ(settings.downloadSubtitlePlan(), DownloadSubtitlePlan::Translated);

    // A pasted link opens the sheet; the lambdas find its notices and bring them into sight.
    const auto paste = [&](const QString &link) {
        screen.window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window(), 20000));
        QGuiApplication::clipboard()->setText(link);
        QTest::keyClick(screen.window(), Qt::Key_V, Qt::ControlModifier);
        ASSERT_TRUE(screen.waitUntil([&] {
            QQuickItem *title = screen.find("downloadTitle");
            return title && title->isVisible() && screen.find("step-translation");
        }));
    };
    const auto noticeIn = [&](const char *step, const char *notice) {
        QQuickItem *row = screen.find(step);
        QQuickItem *found = row ? screen.find(notice, row) : nullptr;
        return found && found->isVisible() ? found : nullptr;
    };
    const QString link = site.url("/walk.mp4").toString();
    const auto captionOf = [&](const char *step) {
        return screen.find(step)->property("row").toMap().value("caption").toString();
    };
    // A notice whole in the sheet's view (rolled into it as a person does), in its own step's box,
    // above the buttons, and readable.
    const auto expectShown = [&](const char *step, QQuickItem *notice) {
        ASSERT_TRUE(scrollIntoSight(notice)) << step;
        const QRectF box = screen.sceneRect(notice);
        EXPECT_TRUE(screen.sceneRect(step).contains(box)) << step;
        EXPECT_TRUE(screen.sceneRect("downloadSheetFrame").contains(box)) << step;
        EXPECT_LE(box.bottom(), screen.sceneRect("downloadConfirm").top()) << step;
        ASSERT_TRUE(screen.settle());
        screen.grab();
        EXPECT_GT(screen.countPixels(box, Darkroom::amberSoft(), 40), 40) << step;
    };
    const QList<QSize> sizes{QSize(960, 600), QSize(1600, 1000)};
    for (const QSize size : sizes) {
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("localFilesButton"); }));
        paste(link);
        ASSERT_TRUE(screen.waitUntil([&] { return noticeIn("step-recognition", "modelNotice"); }));
        QQuickItem *modelNotice = noticeIn("step-recognition", "modelNotice");
        EXPECT_EQ(modelNotice->property("message").toString(), "模型还没下载，只需下载一次。");
        EXPECT_EQ(screen.find("modelNoticeButton", modelNotice)->property("text").toString(),
                  "下载 " + formatByteCount(model.sizeBytes));
        // Translation waits for the recognition it builds on, and says so.
        EXPECT_EQ(captionOf("step-translation"), "语音识别准备好后可用");
        EXPECT_FALSE(noticeIn("step-translation", "aiServiceNotice"));
        EXPECT_FALSE(screen.find("step-recognition-switch")->isEnabled());
        EXPECT_FALSE(screen.find("step-translation-switch")->isEnabled());
        expectShown("step-recognition", modelNotice);
        screen.grab(QString("modelNotice_%1x%2").arg(size.width()).arg(size.height()));
        handClick(screen.window(), screen.centreOf("downloadCancel").toPoint());
        ASSERT_TRUE(screen.waitUntil([&] { return environment->navigation().pendingDownload().isEmpty(); }));
    }

    // 下载 while the hub lacks the file: the notice says why, and offers the download again.
    paste(link);
    ASSERT_TRUE(screen.waitUntil([&] { return noticeIn("step-recognition", "modelNotice"); }));
    ASSERT_TRUE(handClick(screen.find("modelNoticeButton", noticeIn("step-recognition", "modelNotice"))));
    ASSERT_TRUE(screen.waitUntil([&] { return models.downloadFailure(model.id).has_value(); }, 30'000));
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *notice = noticeIn("step-recognition", "modelNotice");
        return notice && notice->property("message").toString() == *models.downloadFailure(model.id);
    })) << models.downloadFailure(model.id)->toStdString();
    EXPECT_EQ(*models.downloadFailure(model.id), model.name + " 下载失败：HTTP 404（127.0.0.1）");
    EXPECT_EQ(screen.find("modelNoticeButton", noticeIn("step-recognition", "modelNotice"))->property("text").toString(),
              "下载 " + formatByteCount(model.sizeBytes));
    expectShown("step-recognition", noticeIn("step-recognition", "modelNotice"));
    screen.grab("modelFailed");

    // 下载 fetches the chosen model from the hub; once it is there the recognition step is on,
    // and the translation box asks for a service.
    hub.route(modelPath, HttpResponse::file(test::SpeechModelFixtures::whisperModelBytes()));
    ASSERT_TRUE(handClick(screen.find("modelNoticeButton", noticeIn("step-recognition", "modelNotice"))));
    ASSERT_TRUE(screen.waitUntil([&] { return models.installedModelIDs().contains(model.id); }, 30'000))
        << models.lastErrorText().toStdString();
    EXPECT_EQ(hub.requestsTo(modelPath).size(), 2);
    EXPECT_EQ(settings.downloadSubtitlePlan(), DownloadSubtitlePlan::Translated);
    for (const QSize size : sizes) {
        if (size != sizes.first()) {
            handClick(screen.window(), screen.centreOf("downloadCancel").toPoint());
            ASSERT_TRUE(screen.waitUntil([&] { return environment->navigation().pendingDownload().isEmpty(); }));
            ASSERT_TRUE(showMain(size));
            ASSERT_TRUE(screen.waitUntil([&] { return screen.find("localFilesButton"); }));
            paste(link);
        }
        ASSERT_TRUE(screen.waitUntil([&] {
            return !noticeIn("step-recognition", "modelNotice") && noticeIn("step-translation", "aiServiceNotice");
        }));
        EXPECT_TRUE(screen.find("step-recognition-switch")->isEnabled());
        EXPECT_TRUE(screen.find("step-recognition-switch")->property("checked").toBool());
        EXPECT_EQ(captionOf("step-translation"), "需要一个 AI 服务");
        QQuickItem *serviceNotice = noticeIn("step-translation", "aiServiceNotice");
        EXPECT_EQ(serviceNotice->property("message").toString(), "启用一个 AI 服务并填好 API Key 后就能翻译。");
        EXPECT_EQ(screen.find("aiServiceNoticeButton", serviceNotice)->property("text").toString(), "去设置");
        expectShown("step-translation", serviceNotice);
        screen.grab(QString("serviceNotice_%1x%2").arg(size.width()).arg(size.height()));
    }
    // 去设置 closes the sheet and shows the AI-service page.
    ASSERT_TRUE(handClick(screen.find("aiServiceNoticeButton", noticeIn("step-translation", "aiServiceNotice"))));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("aiProviderPage") && screen.find("aiProviderPage")->isVisible(); }));
    EXPECT_TRUE(environment->navigation().pendingDownload().isEmpty());
    EXPECT_EQ(environment->navigation().sidebar(), SidebarItem::settings(SettingsPane::AiProviders));
    ASSERT_TRUE(screen.waitUntil([&] { QQuickItem *title = screen.find("downloadTitle"); return !title || !title->isVisible(); }));
    screen.grab("aiServicePage");

    // With a model that speaks and a loopback service enabled, the next download makes both tracks.
    installMossStandIn(models, "Hello there, this is a test of the speech engine.");
    settings.storeWhisperModelID("moss-q5_k_m");
    settings.providers()->setBaseURLForProvider(translator.url("/v1").toString(), LLMProviderID::OpenAI);
    settings.providers()->setModelForProvider("gpt-test", LLMProviderID::OpenAI);
    settings.providers()->setProviderEnabled(true, LLMProviderID::OpenAI);
    settings.providers()->storeTranslationProvider(LLMProviderID::OpenAI);
    environment->navigation().setSidebar(SidebarItem::library(LibraryScope::all()));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("localFilesButton"); }));
    paste(link);
    ASSERT_TRUE(screen.waitUntil([&] {
        return screen.find("step-recognition-switch")->property("checked").toBool()
            && screen.find("step-translation-switch")->property("checked").toBool();
    }));
    EXPECT_FALSE(noticeIn("step-translation", "aiServiceNotice"));
    handClick(screen.window(), screen.centreOf("downloadConfirm").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return environment->pipeline().jobs().size() == 1; }));
    const auto job = environment->pipeline().jobs().first();
    ASSERT_TRUE(screen.waitUntil([&] { return !job->isActive(); }, 120'000)) << job->statusText().toStdString();
    ASSERT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    const MediaItem::Ptr film = environment->library().item(*job->mediaID());
    ASSERT_TRUE(film);
    const auto original = film->originalTrack();
    ASSERT_TRUE(original);
    EXPECT_EQ(original->origin, SubtitleOrigin::Recognized);
    const auto translated = film->track(settings.targetLanguageCode());
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->origin, SubtitleOrigin::Translated);
    const QList<SubtitleCue> cues = SRTCodec::parseFile(film->folderPath() + "/" + translated->fileName);
    ASSERT_FALSE(cues.isEmpty());
    EXPECT_TRUE(cues.first().text.startsWith("译：")) << cues.first().text.toStdString();

    // A local file chosen with 本地文件 follows the same plan: its rail shows both steps on, and
    // its film gets both tracks.
    ASSERT_TRUE(screen.waitUntil([&] { QQuickItem *title = screen.find("downloadTitle"); return !title || !title->isVisible(); }));
    click("localFilesButton");
    QObject *panel = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        panel = screen.window()->findChild<QObject *>("importFilesDialog");
        return panel && panel->property("visible").toBool();
    }));
    // The panel opened on a folder holding the one film: a click picks it, Return opens it.
    const QString clips = TestEnvironment::makeFolder("clips");
    ASSERT_TRUE(QFile::copy(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), clips + "/散步.mp4"));
    panel->setProperty("currentFolder", QUrl::fromLocalFile(clips));
    ASSERT_TRUE(screen.waitUntil([&] {
        QQuickItem *row = screen.find("fileDialogDelegate0");
        return row && row->isVisible() && row->property("fileName").toString() == "散步.mp4";
    })) << (screen.find("fileDialogDelegate0") ? screen.find("fileDialogDelegate0")->property("fileName").toString().toStdString() : "no row");
    ASSERT_TRUE(screen.settle());
    click("fileDialogDelegate0");
    QTest::keyClick(screen.window(), Qt::Key_Return);
    QQuickItem *importRail = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        importRail = screen.find("importRail");
        return importRail && importRail->isVisible() && screen.find("step-translation-switch", importRail);
    }));
    ASSERT_TRUE(screen.settle());
    screen.grab("importSheet");
    EXPECT_TRUE(screen.find("step-recognition-switch", importRail)->property("checked").toBool());
    EXPECT_TRUE(screen.find("step-translation-switch", importRail)->property("checked").toBool());
    click("importConfirm");
    std::shared_ptr<PipelineJob> imported;
    ASSERT_TRUE(screen.waitUntil([&] {
        for (const auto &made : environment->pipeline().jobs()) {
            if (made != job)
                imported = made;
        }
        return imported != nullptr;
    }, 30'000)) << environment->pipeline().jobs().size() << " jobs, " << environment->library().items().size() << " films";
    ASSERT_TRUE(screen.waitUntil([&] { return !imported->isActive(); }, 120'000)) << imported->statusText().toStdString();
    ASSERT_EQ(imported->state(), PipelineJob::State::Completed) << imported->failureDetail().toStdString();
    const MediaItem::Ptr local = environment->library().item(*imported->mediaID());
    ASSERT_TRUE(local);
    ASSERT_TRUE(local->originalTrack());
    ASSERT_TRUE(local->track(settings.targetLanguageCode()));
    EXPECT_EQ(local->track(settings.targetLanguageCode())->origin, SubtitleOrigin::Translated);
}

// A returning user whose library is gone sees the library step alone, naming the library;
// opening a recent one goes straight to the library window.
TEST_F(FirstStartScreen, AReturningUserWithoutALibraryPicksARecentOne)
{
    const QString gone = TestEnvironment::makeFolder("unplugged") + "/旧片库.pelko";
    const QString there = LibraryService::create(TestEnvironment::makeFolder("shelf") + "/家庭影院");
    start({{"currentLibraryPath", gone}, {"hasCompletedOnboarding", true},
           {"recentLibraryPaths", QJsonArray{gone, there}}});
    ASSERT_FALSE(environment->library().isOpen());
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(shows("libraryStep"));
        screen.grab(QString("%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_FALSE(screen.find("onboardingProgress")->isVisible());
        EXPECT_EQ(textOf("onboardingTitle"), "找不到资料库");
        EXPECT_EQ(textOf("onboardingSubtitle"), "「旧片库」可能被移动、重命名，或在未连接的磁盘上。");
        ASSERT_TRUE(screen.find("recentLibraries")->isVisible());
        EXPECT_FALSE(screen.find("recentLibrary-0")->isEnabled());
        EXPECT_TRUE(screen.find("recentLibrary-1")->isEnabled());
        expectFits("libraryStep", size);
    }
    click("recentLibrary-0"); // gone: nothing happens
    EXPECT_FALSE(environment->library().isOpen());
    click("recentLibrary-1");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow1") != nullptr; }));
    EXPECT_EQ(environment->library().rootPath(), there);
    EXPECT_FALSE(screen.find("onboardingView"));
    EXPECT_EQ(textOf("libraryName"), "家庭影院");
}

// Tab walks the library step of a returning user as it stands on screen, at both sizes, the same
// every round and backwards exactly: the two buttons side by side, then the recent libraries below (the gone one, greyed, is
// passed by).
class FirstStartTabOrder : public FirstStartScreen, public ::testing::WithParamInterface<QSize> {};

TEST_P(FirstStartTabOrder, TheLibraryStepFollowsTheScreen)
{
    const QSize size = GetParam();
    const QString gone = TestEnvironment::makeFolder("unplugged") + "/旧片库.pelko";
    const QString there = LibraryService::create(TestEnvironment::makeFolder("shelf") + "/家庭影院");
    const QString other = LibraryService::create(TestEnvironment::makeFolder("shelf2") + "/纪录片");
    start({{"currentLibraryPath", gone}, {"hasCompletedOnboarding", true},
           {"recentLibraryPaths", QJsonArray{gone, there, other}}});
    ASSERT_TRUE(showMain(size));
    ASSERT_TRUE(shows("libraryStep"));
    ASSERT_TRUE(screen.activate());
    ASSERT_TRUE(screen.settle());
    const ScreenOrder order{{{"newLibraryButton", "openLibraryButton"}, {"recentLibrary-1"}, {"recentLibrary-2"}}};
    expectTabFollowsScreen(screen, screen.find(order.first().first().first()), order);
    ASSERT_TRUE(screen.settle());
    screen.grab(QString("tabOrder_%1x%2").arg(size.width()).arg(size.height()));
}

INSTANTIATE_TEST_SUITE_P(Sizes, FirstStartTabOrder, ::testing::Values(QSize(960, 600), QSize(1600, 1000)),
    [](const ::testing::TestParamInfo<QSize> &info) {
        return QString("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
    });

} // namespace
} // namespace pelko::test
