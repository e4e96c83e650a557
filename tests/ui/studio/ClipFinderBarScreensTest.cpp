/*
 * Draws the clip finder bar in a 320 by 260 window and checks what is visible in each layout and
 * how often the window is redrawn during a search. The model and the loopback server come from the
 * fixture's Bar; the items are found by name, pressed, and their text read back. Each case leads a
 * single bar through its states, every step starting from what the one before left behind, so the
 * steps cannot be reordered freely.
 */
#include "ClipFinderFixture.h"

#include "common/Darkroom.h"
#include "support/DrawRate.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// A missing item gives an empty text, so the comparison fails with a message instead of crashing.
QString textOf(const ScreenshotHarness &screen, const QString &name)
{
    QQuickItem *item = screen.find(name);
    return item ? item->property("text").toString() : QString();
}

// isVisible() is also false when a parent is hidden, so an item inside a hidden section does not
// count as shown.
bool shown(const ScreenshotHarness &screen, const QString &name)
{
    QQuickItem *item = screen.find(name);
    return item && item->isVisible();
}

TEST(ClipFinderBarScreens, EachLayoutAtTheInspectorsWidth)
{
    Bar bar;
    // Nothing asks the server until the find button is pressed, so this error can be set now for
    // the failed state near the end.
    bar.server.route(completions, HttpResponse::text(500, "服务暂时不可用"));
    const QSize size(320, 260);
    {
        ScreenshotHarness screen;
        ASSERT_TRUE(screen.showComponent(QStringLiteral("ClipFinderBar"),
                                         {{QStringLiteral("finder"), QVariant::fromValue<QObject *>(bar.bar.get())},
                                          {QStringLiteral("width"), size.width()}},
                                         size));
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("noprovider"));
        EXPECT_TRUE(shown(screen, QStringLiteral("clipFinderSettings")));
        EXPECT_FALSE(shown(screen, QStringLiteral("clipFinderFind")));

        // The component is not loaded again: it has to follow the model from one layout to the
        // next while it is on screen.
        bar.connectProvider();
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("ready"));
        EXPECT_TRUE(shown(screen, QStringLiteral("clipFinderFind")));
        EXPECT_EQ(textOf(screen, QStringLiteral("clipFinderMessage")), QStringLiteral("6 句字幕，大约半分钟。"));

        // Emits the button's signal directly, so this step depends on the menu opening and not on
        // where the pointer lands.
        QMetaObject::invokeMethod(screen.find(QStringLiteral("clipFinderModel")), "clicked");
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("modelmenu"));
        // A press outside the menu closes it.
        handClick(screen.window(), QPoint(size.width() - 10, 10));
        ASSERT_TRUE(screen.settle());

        // The amount menu opens under its heading.
        ASSERT_TRUE(handClick(screen, QStringLiteral("clipFinderAmount")));
        ASSERT_TRUE(screen.waitUntil([&] { return shown(screen, QStringLiteral("clipFinderAmountHeading")); }));
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("amountmenu"));
        EXPECT_EQ(textOf(screen, QStringLiteral("clipFinderAmountHeading")), QStringLiteral("大约挑几段"));
        handClick(screen.window(), QPointF(size.width() - 10, 10));
        // Waits until the menu has really gone, so that it is not still lying over the bar in the
        // next picture.
        ASSERT_TRUE(screen.waitUntil([&] { return !shown(screen, QStringLiteral("clipFinderAmountHeading")); }));
        ASSERT_TRUE(screen.settle());

        // Grabbed at once: the loopback server answers within the next turns of the event loop.
        QMetaObject::invokeMethod(screen.find(QStringLiteral("clipFinderFind")), "clicked");
        EXPECT_TRUE(shown(screen, QStringLiteral("clipFinderStop")));
        EXPECT_EQ(textOf(screen, QStringLiteral("clipFinderStatus")), QStringLiteral("正在读 6 句字幕…"));
        screen.grab(QStringLiteral("running"));
        bar.waitUntilIdle();
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("failed"));
        // The retry is the same button with another text, so it keeps its name.
        EXPECT_EQ(textOf(screen, QStringLiteral("clipFinderFind")), QStringLiteral("重试"));
        EXPECT_TRUE(textOf(screen, QStringLiteral("clipFinderMessage")).endsWith(QStringLiteral("可以重试，或换一个模型。")));

        // A suggestion put straight on the item is enough for the compact layout; no search has to
        // succeed, which this server would not allow.
        bar.studio.item->setClipSuggestions({ClipSuggestion{QUuid::createUuid(), 1, QStringLiteral("开场"), {}, 0, 20}});
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("compact"));
        EXPECT_FALSE(shown(screen, QStringLiteral("clipFinderHeader")));
        EXPECT_TRUE(shown(screen, QStringLiteral("clipFinderRerun")));
        EXPECT_FALSE(shown(screen, QStringLiteral("clipFinderFind")));
    }
}

// While the provider thinks, only the running bar moves (and, in the compact layout, the
// re-run button's spinner): the window is drawn once per step, not at display rate.
TEST(ClipFinderBarScreens, WaitingForTheProviderDrawsTheWindowOncePerStep)
{
    Bar bar;
    HttpResponse never = HttpResponse::text(500, "");
    // Ten minutes, 600,000 ms, is far longer than the case runs, so a search stays in its waiting
    // state until it is stopped.
    never.delayMs = 10 * 60 * 1000;
    bar.server.route(completions, never);
    bar.connectProvider();
    MovingViews moving;
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("ClipFinderBar"),
                                     {{QStringLiteral("finder"), QVariant::fromValue<QObject *>(bar.bar.get())},
                                      {QStringLiteral("width"), 320}},
                                     QSize(320, 260)));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, QStringLiteral("clipFinderFind")));
    ASSERT_TRUE(screen.waitUntil([&] { return shown(screen, QStringLiteral("clipFinderProgress")); }));
    // Changes caused by the click must be over before frames are counted, or they would be added
    // to those of the running bar.
    ASSERT_TRUE(screen.settle());
    FramesOverBeats drawn = framesOverBeats(screen.window(), 6);
    ASSERT_EQ(drawn.beats, 6);
    // Six beats allow at most 8 frames, the two extra leaving room for a stray redraw. Drawing at
    // display rate would go well past that, and the lower limit of 2 catches a bar that does not
    // move at all.
    EXPECT_LE(drawn.frames, drawn.beats + 2) << "the running bar";
    EXPECT_GE(drawn.frames, 2) << "the running bar stands still";
    // The search has to be idle before the next part, because pressing the re-run button during a
    // search would stop it instead of starting one.
    ASSERT_TRUE(handClick(screen, QStringLiteral("clipFinderStop")));
    bar.waitUntilIdle();

    // Brings up the compact layout. The server's delay still applies, so the re-run search hangs
    // just as the first one did.
    bar.studio.item->setClipSuggestions({ClipSuggestion{QUuid::createUuid(), 1, QStringLiteral("开场"), {}, 0, 20}});
    ASSERT_TRUE(screen.waitUntil([&] { return shown(screen, QStringLiteral("clipFinderRerun")); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, QStringLiteral("clipFinderRerun")));
    ASSERT_TRUE(screen.waitUntil([&] { return bar.bar->property("rerunSpins").toBool(); }));
    ASSERT_TRUE(screen.settle());
    // Counted afresh with the same limits, now for the spinner in place of the bar.
    drawn = framesOverBeats(screen.window(), 6);
    ASSERT_EQ(drawn.beats, 6);
    EXPECT_LE(drawn.frames, drawn.beats + 2) << "the re-run spinner";
    EXPECT_GE(drawn.frames, 2) << "the re-run spinner stands still";
    // The spinner fills its 16 px inside the round button: a ring of dots, not a dot.
    QQuickItem *rerun = screen.find(QStringLiteral("clipFinderRerun"));
    ASSERT_TRUE(rerun);
    // Qt has no public C++ class for the busy indicator, so it is recognised by class name among
    // the button's direct children. It stays null if none matches.
    QQuickItem *spinner = nullptr;
    for (QQuickItem *child : rerun->childItems())
        spinner = child->inherits("QQuickBusyIndicator") ? child : spinner;
    ASSERT_TRUE(spinner);
    // The available size leaves out the padding, so padding that squeezes the ring fails here even
    // if the control itself is large enough. 14 allows 2 px less than the full 16.
    EXPECT_GE(spinner->property("availableWidth").toDouble(), 14);
    EXPECT_GE(spinner->property("availableHeight").toDouble(), 14);
    const QRectF ring = screen.sceneRect(spinner);
    screen.grab(QStringLiteral("rerunSpinner"));
    // The size alone would also pass for a spinner that draws nothing, so pixels in its colour are
    // counted within its own rectangle.
    EXPECT_GE(screen.countPixels(ring, Darkroom::textSecondary(), 40), 8) << "dots in the secondary text colour";
}

} // namespace
} // namespace pelko::test
