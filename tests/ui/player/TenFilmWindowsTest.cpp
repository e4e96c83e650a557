// Ten film windows opened at once on a machine without a sound device, the front one clicked on
// its picture as a hand clicks while the others load and play: every player gets its sound
// output without two of them probing one at the same moment, and the program stays.
#include "FilmWindowSetup.h"
#include "PlayerModel.h"
#include "PlayerWindowModel.h"
#include "WindowRouter.h"
#include "library/LibraryService.h"
#include "platform/KeychainStore.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "support/HandInput.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

constexpr int filmCount = 10;

class TenFilmWindows : public ::testing::Test {
public:
    // The players choose their output as the program does: no output is named for them.
    static void SetUpTestSuite() { qunsetenv("PELKO_AUDIO_OUTPUT"); }

    TenFilmWindows()
    {
        environment.library().open(LibraryService::create(TestEnvironment::makeFolder("lib") + "/Films"));
        const QString video = MediaFixtures::path(MediaFixtures::Kind::LongVideo);
        for (int i = 0; i < filmCount; ++i) {
            MediaItem::Ptr film = environment.library().createItem(QStringLiteral("影片 %1").arg(i + 1));
            QFile::copy(video, film->folderPath() + "/video.mp4");
            film->setVideoFileName(QStringLiteral("video.mp4"));
            film->setDuration(10);
            environment.library().save(film);
            films.append(film);
        }
        prepareFilmWindows(engine, router, environment.viewObjects());
    }
    ~TenFilmWindows() override { router.destroyAll(); }

    static PlayerModel *playerOf(QQuickWindow *window)
    {
        auto *vm = window ? window->findChild<PlayerWindowModel *>() : nullptr;
        return vm ? vm->player() : nullptr;
    }

    UserDefaults defaults{TestEnvironment::makeFolder("defaults") + "/settings.json"};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain};
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    QList<MediaItem::Ptr> films;
    ScreenshotHarness screen;
};

TEST_F(TenFilmWindows, OpenedAtOnceWithoutASoundDeviceTheyAllPlayAndTheFrontOneTakesClicks)
{
    QList<QPointer<QQuickWindow>> windows;
    for (const MediaItem::Ptr &film : std::as_const(films))
        windows.append(router.openPlayer(film->id()));
    for (const QPointer<QQuickWindow> &window : std::as_const(windows))
        ASSERT_TRUE(window);
    QQuickWindow *front = windows.last();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(front));
    ASSERT_TRUE(screen.attach(front));

    // While the others still load, a right and a left click on the front film's picture.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find(QStringLiteral("videoSurface")) != nullptr; }, 30000));
    ASSERT_TRUE(handClick(screen, QStringLiteral("videoSurface"), Qt::RightButton));
    ASSERT_TRUE(handClick(screen, QStringLiteral("videoSurface")));

    // Every film loads and plays; each player opening its sound output as it starts.
    for (const QPointer<QQuickWindow> &window : std::as_const(windows))
        ASSERT_TRUE(screen.waitUntil([&] { return playerOf(window) && !playerOf(window)->engine()->isLoading(); }, 60000));
    for (const QPointer<QQuickWindow> &window : std::as_const(windows))
        playerOf(window)->play();
    for (const QPointer<QQuickWindow> &window : std::as_const(windows))
        EXPECT_TRUE(screen.waitUntil([&] { return window && playerOf(window)->currentTime() > 0.3; }, 60000));
    for (const QPointer<QQuickWindow> &window : std::as_const(windows)) {
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->isVisible());
    }
}

} // namespace
} // namespace pelko::test
