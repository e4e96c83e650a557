/*
 * Opens real windows through `WindowRouter` and checks that it keeps one window for each scene and
 * key, forgets a closed one, and returns null for what it cannot open. Scenes and shared objects
 * are registered first, then windows are opened from them. The fixture tests use small QML files;
 * the last test wires the program's own scenes to an `AppEnvironment` and checks the main window
 * by size and pixel.
 */
#include "AppMenuCommands.h"
#include "FilePanels.h"
#include "WindowRouter.h"
#include "common/Darkroom.h"
#include "shell/AppEnvironment.h"
#include "settings/UserDefaults.h"
#include "platform/KeychainStore.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"

#include <QQmlApplicationEngine>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Adjacent literals are joined at compile time, so PELKO_SOURCE_DIR must be a string literal; the
// QML is read from the source tree.
QUrl fixture(const char *name)
{
    return QUrl::fromLocalFile(QStringLiteral(PELKO_SOURCE_DIR "/tests/ui/common/fixtures/") + QLatin1String(name));
}

class WindowRouterTest : public ::testing::Test {
protected:
    WindowRouterTest()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The third field names the property that receives the window's key, and makes a key
        // compulsory; without it, as for "single", the scene opens with no key.
        router.addScene({QStringLiteral("player"), fixture("FilmWindow.qml"), QStringLiteral("mediaID")});
        router.addScene({QStringLiteral("single"), fixture("FilmWindow.qml"), {}});
        router.addScene({QStringLiteral("broken"), fixture("BrokenWindow.qml"), {}});
        // Offered to every window; the fixture declares neither, so neither may reach it.
        router.setSharedObject(QStringLiteral("settings"), &spare);
        router.setSharedObject(QStringLiteral("library"), &spare);
    }
    // The order matters: the router is built on the engine, so the engine comes first and is
    // destroyed after it.
    QQmlEngine engine;
    WindowRouter router{engine};
    QObject spare;
};

TEST_F(WindowRouterTest, RaisesTheOpenPlayerWindowOfAFilmInsteadOfOpeningASecond)
{
    const QUuid film = QUuid::createUuid();
    QQuickWindow *first = router.openPlayer(film);
    ASSERT_TRUE(first);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    // The key reaches the window in its form without braces, which the title shows.
    EXPECT_EQ(first->title(), film.toString(QUuid::WithoutBraces));
    EXPECT_EQ(first->property("router").value<QObject *>(), &router);

    QQuickWindow *other = router.open(QStringLiteral("player"), QUuid::createUuid().toString());
    ASSERT_TRUE(other);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    EXPECT_NE(other, first);

    // The same film again, with or without braces: the first window, shown, no third one.
    QSignalSpy opened(&router, &WindowRouter::windowOpened);
    EXPECT_EQ(router.open(QStringLiteral("player"), film.toString(QUuid::WithoutBraces)), first);
    EXPECT_EQ(router.openPlayer(film), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(router.windowCount(), 2);
}

TEST_F(WindowRouterTest, AClosedWindowIsDestroyedAndOpensAfreshWithTheCallersProperties)
{
    QPointer<QQuickWindow> first = router.open(QStringLiteral("single"), {}, {{QStringLiteral("mediaID"), QStringLiteral("a")}});
    ASSERT_TRUE(first);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first));
    first->close();
    // The router forgets the window as soon as it closes, but the object is deleted later, while
    // the event loop runs; the QPointer turns null then.
    EXPECT_EQ(router.window(QStringLiteral("single")), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }));
    EXPECT_EQ(router.windowCount(), 0);

    QQuickWindow *again = router.open(QStringLiteral("single"), {},
                                      {{QStringLiteral("mediaID"), QStringLiteral("b")},
                                       {QStringLiteral("greeting"), QStringLiteral("你好")}});
    ASSERT_TRUE(again);
    // Title "b" and not "a": the new window keeps nothing of the closed one.
    EXPECT_EQ(again->title(), QStringLiteral("b"));
    EXPECT_EQ(again->property("greeting").toString(), QStringLiteral("你好"));
    EXPECT_EQ(router.window(QStringLiteral("single")), again);
}

TEST_F(WindowRouterTest, RefusesUnknownScenesKeylessPlayersAndRootsThatAreNoWindow)
{
    EXPECT_EQ(router.open(QStringLiteral("nowhere")), nullptr);
    EXPECT_EQ(router.open(QStringLiteral("player")), nullptr);    // a player without its film shows nothing
    EXPECT_EQ(router.openPlayer(QUuid()), nullptr);
    EXPECT_EQ(router.open(QStringLiteral("broken")), nullptr);
    // A refused open must not leave a window behind in the count.
    EXPECT_EQ(router.windowCount(), 0);
}

// The program's own library window, opened through the router with the real services.
TEST(MainWindow, OpensThroughTheRouterWithTheEnvironmentsObjects)
{
    UserDefaults defaults(TestEnvironment::makeFolder(QStringLiteral("defaults")) + QStringLiteral("/settings.json"));
    InMemoryKeychain keychain;
    AppEnvironment environment(defaults, keychain);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    WindowRouter router(engine);
    router.addScenes(WindowRouter::standardScenes());
    router.setSharedObjects(environment.viewObjects());
    FilePanels panels(engine);
    // The commands need the router and the windows need the commands, so the router is made first
    // and gets them as a shared object before any window opens.
    AppMenuCommands commands(environment.navigation(), environment.library(), environment.updater(), router);
    commands.setFilePanels(&panels);
    router.setSharedObject(QStringLiteral("commands"), &commands);

    QQuickWindow *main = router.openMain();
    ASSERT_TRUE(main);
    EXPECT_EQ(router.openMain(), main);
    EXPECT_EQ(main->objectName(), QStringLiteral("main"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    EXPECT_EQ(main->size(), QSize(1280, 800));
    EXPECT_EQ(main->minimumSize(), QSize(960, 600));
    // A film the library does not hold: an empty player window with an empty title.
    const QString unknown = QUuid::createUuid().toString();
    QQuickWindow *empty = router.open(QStringLiteral("player"), unknown);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->title(), QString());
    router.close(QStringLiteral("player"), unknown);
    EXPECT_EQ(main->color(), Darkroom::base());

    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(main));
    screen.grab();
    EXPECT_TRUE(screen.pixelNear({640, 500}, Darkroom::base()));
    EXPECT_TRUE(screen.pixelNear({640, 10}, Darkroom::panel(), 6)); // the menu bar
    // The windows go while the commands they were given still exist: `commands` and `panels` are
    // declared after the router, so at the end of the test they are destroyed before it.
    router.destroyAll();
}

} // namespace
} // namespace pelko::test
