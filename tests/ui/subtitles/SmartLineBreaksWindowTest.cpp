#include "WindowRouter.h"
#include "common/Darkroom.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"

#include <QQmlApplicationEngine>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// The window opened by its identifier through the program's router and real settings.
class SmartLineBreaksWindowTest : public ::testing::Test {
protected:
    SmartLineBreaksWindowTest()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        router.addScenes(WindowRouter::standardScenes());
        router.setSharedObjects(environment.viewObjects());
    }

    QQuickWindow *open()
    {
        QQuickWindow *window = router.open(QStringLiteral("smart-line-breaks"));
        // Keys reach the window that holds the focus; other tests' windows on the display may
        // take it meanwhile, so ask until it is ours.
        if (window && QTest::qWaitForWindowExposed(window) && activate(window))
            return window;
        ADD_FAILURE() << "the window did not open";
        return nullptr;
    }

    bool activate(QQuickWindow *window)
    {
        return screen.waitUntil([&] {
            if (!window->isActive())
                window->requestActivate();
            return window->isActive();
        }, 10000);
    }

    QString text(const QString &name) const
    {
        QQuickItem *item = screen.find(name);
        return item ? item->property("text").toString() : QString();
    }
    bool closed() { return screen.waitUntil([&] { return !router.window(QStringLiteral("smart-line-breaks")); }); }

    UserDefaults defaults{TestEnvironment::makeFolder(QStringLiteral("defaults")) + QStringLiteral("/settings.json")};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain};
    AppSettings &settings = environment.settings();
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    ScreenshotHarness screen;
};

TEST_F(SmartLineBreaksWindowTest, ExplainsAndPlaysItsDemoThenReturnTurnsTheSettingOn)
{
    settings.setSmartLineBreaks(false);
    QQuickWindow *window = open();
    ASSERT_TRUE(window);
    EXPECT_EQ(router.open(QStringLiteral("smart-line-breaks")), window); // one window only
    ASSERT_TRUE(screen.attach(window));
    EXPECT_EQ(window->title(), QStringLiteral("智能断句"));
    EXPECT_EQ(window->width(), 600);
    screen.grab();

    EXPECT_EQ(text(QStringLiteral("firstButton")), QStringLiteral("暂不开启"));
    EXPECT_EQ(text(QStringLiteral("secondButton")), QStringLiteral("开启智能断句"));
    // Stood still (the tests reduce motion): both sides show a cue at 0:36.
    QQuickItem *right = screen.find(QStringLiteral("sideWith"));
    QQuickItem *left = screen.find(QStringLiteral("sideWithout"));
    ASSERT_TRUE(right && left);
    QQuickItem *rightPicture = ScreenshotHarness::find(QStringLiteral("sidePicture"), right);
    QQuickItem *leftPicture = ScreenshotHarness::find(QStringLiteral("sidePicture"), left);
    EXPECT_EQ(rightPicture->property("subtitle").toString(), QStringLiteral("我是说，你从小就特别聪明，比如参加数学奥赛。"));
    EXPECT_TRUE(leftPicture->property("subtitle").toString().startsWith(QStringLiteral("16 岁的年轻人。")));
    const QRectF strip = screen.sceneRect(ScreenshotHarness::find(QStringLiteral("cueStrip"), right));
    EXPECT_NEAR(screen.sceneRect(ScreenshotHarness::find(QStringLiteral("playhead"), right)).left() - strip.left(), 268.0 * 6 / 17, 0.01);
    // The active block in full amber, the others at 35 %.
    const QRectF active = screen.sceneRect(ScreenshotHarness::find(QStringLiteral("cueBlock2"), right));
    const QRectF other = screen.sceneRect(ScreenshotHarness::find(QStringLiteral("cueBlock4"), right));
    EXPECT_TRUE(screen.pixelNear({active.left() + 4, active.center().y()}, Darkroom::amber(), 6));
    EXPECT_FALSE(screen.pixelNear({other.center().x(), other.center().y()}, Darkroom::amber(), 40));
    // Nothing below the buttons is cut off.
    EXPECT_LE(screen.sceneRect(QStringLiteral("secondButton")).bottom(), window->height() - 19);

    // Let it play: the playhead leaves 0:36 and the right side moves on to another cue or pause.
    // The clock counts from the window's making, so where it stands first depends on the load.
    QQuickItem *playhead = ScreenshotHarness::find(QStringLiteral("playhead"), right);
    const qreal still = playhead->x();
    window->setProperty("reduceMotion", false);
    ASSERT_TRUE(screen.waitUntil([&] { return playhead->x() != still; }));
    const QString shown = rightPicture->property("subtitle").toString();
    ASSERT_TRUE(screen.waitUntil([&] { return rightPicture->property("subtitle").toString() != shown; }, 8000));
    screen.grab(QStringLiteral("playing"));

    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(settings.smartLineBreaks());
}

TEST_F(SmartLineBreaksWindowTest, ButtonsFollowTheSettingAndEscapeAnswersOnlyWhileItIsOff)
{
    settings.setSmartLineBreaks(true);
    QQuickWindow *window = open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(screen.attach(window));
    EXPECT_EQ(text(QStringLiteral("firstButton")), QStringLiteral("关闭智能断句"));
    EXPECT_EQ(text(QStringLiteral("secondButton")), QStringLiteral("完成"));
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_Escape); // no button answers Escape while it is on
    EXPECT_TRUE(router.window(QStringLiteral("smart-line-breaks")));

    settings.setSmartLineBreaks(false); // from another window: the buttons swap, the window stays
    ASSERT_TRUE(screen.waitUntil([&] { return text(QStringLiteral("firstButton")) == QStringLiteral("暂不开启"); }));
    ASSERT_TRUE(activate(window));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(closed());
    EXPECT_FALSE(settings.smartLineBreaks());

    // "关闭智能断句" turns it off and closes.
    settings.setSmartLineBreaks(true);
    window = open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(screen.attach(window));
    handClick(window, screen.centreOf(QStringLiteral("firstButton")).toPoint());
    EXPECT_TRUE(closed());
    EXPECT_FALSE(settings.smartLineBreaks());
}

TEST_F(SmartLineBreaksWindowTest, UsableSmallAndLarge)
{
    QQuickWindow *window = open();
    ASSERT_TRUE(window);
    ASSERT_TRUE(screen.attach(window));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        window->resize(size);
        // The content follows once the display has answered the resize.
        ASSERT_TRUE(screen.waitUntil([&] { return window->contentItem()->size() == QSizeF(size); }));
        screen.grab(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
        const QRectF content = screen.sceneRect(QStringLiteral("explainerContent"));
        EXPECT_NEAR(content.center().x(), size.width() / 2.0, 1) << size.width();
        EXPECT_DOUBLE_EQ(content.width(), 600);
        const QRectF comparison = screen.sceneRect(QStringLiteral("comparison"));
        EXPECT_TRUE(content.contains(comparison));
        EXPECT_TRUE(screen.pixelNear({10, 10}, Darkroom::panel(), 3));
    }
}

} // namespace
} // namespace pelko::test
