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

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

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

    void SetUp() override { start({}); }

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
    const auto focusIn = [&](const QString &objectName) {
        QQuickItem *item = screen.find(objectName);
        QQuickItem *focus = screen.window()->activeFocusItem();
        return item && focus && (item == focus || item->isAncestorOf(focus));
    };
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
