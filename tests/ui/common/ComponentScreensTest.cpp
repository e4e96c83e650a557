/*
 * Draws the shared buttons and the small switch in a real window and compares pixels of the
 * grabbed picture with the palette. Each test loads a piece of QML, grabs a frame, finds items by
 * their object name and samples points chosen to miss glyphs and rounded edges. Translucent
 * colours are worked out by blending them over the ground they lie on. The input tests then press
 * or click in the same window and grab again, because a sample reads the last picture taken.
 */
#include "common/Darkroom.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// `over` drawn at `opacity` on `under`, as the scene graph blends it.
QColor blend(const QColor &over, double opacity, const QColor &under)
{
    // Rounds to the nearest step: 200 at opacity 0.25 over 100 gives 100 + 100 * 0.25 = 125.
    const auto mix = [&](int a, int b) { return int(std::lround(b + (a - b) * opacity)); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// One row shared by both button tests. The object names are the keys the tests look items up by,
// and buttons that set no size show the default one.
constexpr auto buttons = R"(
    Row {
        spacing: 24
        AmberButton { objectName: "amber"; text: "导出视频" }
        AmberButton { objectName: "amberLarge"; text: "开始"; buttonHeight: 40 }
        QuietButton { objectName: "quiet"; text: "取消" }
        QuietButton { objectName: "destructive"; text: "删除"; destructive: true }
        GlassIconButton { objectName: "glass"; symbol: "xmark"; text: "关闭" }
        GlassIconButton { objectName: "glassActive"; symbol: "captions.bubble"; active: true; diameter: 26 }
        RaisedIconButton { objectName: "raised"; symbol: "info.circle"; text: "信息" }
    })";

TEST(ButtonScreens, FourStylesDrawTheirFillsRingsAndChineseLabels)
{
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml(buttons, {}, QSize(640, 120)));
    screen.grab();

    const QRectF amber = screen.sceneRect(QStringLiteral("amber"));
    EXPECT_DOUBLE_EQ(amber.height(), 32);
    // Inside the capsule beside the label, and the label's glyphs in the on-amber ink.
    EXPECT_TRUE(screen.pixelNear({amber.left() + 6, amber.center().y()}, Darkroom::amber(), 2));
    // A wide tolerance takes in the blended edges of the glyphs as well as their solid cores.
    EXPECT_GT(screen.countPixels(amber, Darkroom::onAmber(), 40), 40);
    EXPECT_TRUE(screen.pixelNear({amber.left() + 1, amber.top() + 1}, Darkroom::base(), 6)); // a capsule, not a box
    EXPECT_DOUBLE_EQ(screen.sceneRect(QStringLiteral("amberLarge")).height(), 40);

    const QRectF quiet = screen.sceneRect(QStringLiteral("quiet"));
    EXPECT_DOUBLE_EQ(quiet.height(), 28);
    // Half a pixel below the top is the middle of the first pixel row, where the ring runs. The
    // horizontal centre keeps the sample away from the rounded ends.
    EXPECT_TRUE(screen.pixelNear({quiet.center().x(), quiet.top() + 0.5}, blend(Darkroom::text(), 0.22, Darkroom::base()), 10));
    EXPECT_TRUE(screen.pixelNear({quiet.left() + 6, quiet.center().y()}, Darkroom::base(), 2)); // no fill
    const QRectF destructive = screen.sceneRect(QStringLiteral("destructive"));
    EXPECT_TRUE(screen.pixelNear({destructive.center().x(), destructive.top() + 0.5},
                                 blend(Darkroom::coral(), 0.35, Darkroom::base()), 10));
    EXPECT_GT(screen.countPixels(destructive, Darkroom::coral(), 40), 20);

    const QRectF glass = screen.sceneRect(QStringLiteral("glass"));
    EXPECT_EQ(glass.size(), QSizeF(34, 34));
    const QRectF active = screen.sceneRect(QStringLiteral("glassActive"));
    EXPECT_EQ(active.size(), QSizeF(26, 26));
    // Three pixels below the top lies inside the disc but above the glyph, so only the fill is
    // measured.
    EXPECT_TRUE(screen.pixelNear({active.center().x(), active.top() + 3}, blend(Darkroom::amber(), 0.3, Darkroom::base()), 6));
    EXPECT_GT(screen.countPixels(active, Darkroom::amberSoft(), 90), 4); // the glyph

    const QRectF raised = screen.sceneRect(QStringLiteral("raised"));
    EXPECT_EQ(raised.size(), QSizeF(28, 28));
    EXPECT_TRUE(screen.pixelNear({raised.center().x(), raised.top() + 3}, Darkroom::raised(), 3));
    EXPECT_TRUE(screen.pixelNear({raised.center().x(), raised.top() + 0.5}, Darkroom::hairline(), 8));
    // The icon is text colour at 0.85 on the raised disc, so it is blended over that disc and not
    // over the window's ground.
    EXPECT_GT(screen.countPixels(raised, blend(Darkroom::text(), 0.85, Darkroom::raised()), 50), 4); // icon, no title
}

TEST(ButtonScreens, APressedButtonFadesAtOnce)
{
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml(buttons, {}, QSize(640, 120)));
    const QRectF amber = screen.sceneRect(QStringLiteral("amber"));
    const QRectF quiet = screen.sceneRect(QStringLiteral("quiet"));
    // In the fill to the left of the label, so a change of opacity can be read without glyphs in
    // the way.
    const QPointF inside(amber.left() + 6, amber.center().y());

    QTest::mousePress(screen.window(), Qt::LeftButton, {}, amber.center().toPoint());
    // Grabbed while the mouse button is still down, since the release ends the faded state.
    screen.grab(QStringLiteral("pressed"));
    EXPECT_TRUE(screen.pixelNear(inside, blend(Darkroom::amber(), 0.75, Darkroom::base()), 3));
    QTest::mouseRelease(screen.window(), Qt::LeftButton, {}, amber.center().toPoint());

    QTest::mousePress(screen.window(), Qt::LeftButton, {}, quiet.center().toPoint());
    screen.grab(QStringLiteral("quietPressed"));
    // The opacity of the button multiplies that of its ring: 0.22 * 0.6 = 0.132 of the text colour
    // over the ground.
    EXPECT_TRUE(screen.pixelNear({quiet.center().x(), quiet.top() + 0.5},
                                 blend(Darkroom::text(), 0.22 * 0.6, Darkroom::base()), 8));
    QTest::mouseRelease(screen.window(), Qt::LeftButton, {}, quiet.center().toPoint());
    screen.grab(QStringLiteral("released"));
    // The amber button was released before the quiet one was pressed, so this last picture shows
    // it back at full strength.
    EXPECT_TRUE(screen.pixelNear(inside, Darkroom::amber(), 2));
}

TEST(MiniSwitchScreens, AmberWhenOnAndFollowsItsBinding)
{
    ScreenshotHarness screen;
    QQuickItem *root = screen.showQml(R"(
        Row {
            spacing: 20
            property bool option: false
            MiniSwitch { objectName: "off" }
            MiniSwitch { objectName: "on"; checked: true }
            MiniSwitch { objectName: "bound"; checked: parent.option; onToggled: parent.option = checked }
        })", {}, QSize(200, 60));
    // The root row is kept because the test reads and writes its "option" property, which the
    // third switch is bound to.
    ASSERT_TRUE(root);
    screen.grab();
    const QRectF off = screen.sceneRect(QStringLiteral("off"));
    const QRectF on = screen.sceneRect(QStringLiteral("on"));
    EXPECT_EQ(on.size(), QSizeF(26, 15));
    // The knob sits at the left when off, at the right when on; the track shows on the other side.
    EXPECT_TRUE(screen.pixelNear({off.right() - 6, off.center().y()}, Darkroom::hairline(), 4));
    EXPECT_TRUE(screen.pixelNear({off.left() + 7, off.center().y()}, Darkroom::text(), 4));
    EXPECT_TRUE(screen.pixelNear({on.left() + 6, on.center().y()}, Darkroom::amber(), 3));
    EXPECT_TRUE(screen.pixelNear({on.right() - 7, on.center().y()}, Darkroom::text(), 4));

    // A value changed elsewhere moves the switch at once; a click writes back through the binding.
    root->setProperty("option", true);
    const QRectF bound = screen.sceneRect(QStringLiteral("bound"));
    screen.grab(QStringLiteral("bound"));
    EXPECT_TRUE(screen.pixelNear({bound.left() + 6, bound.center().y()}, Darkroom::amber(), 3));
    handClick(screen.window(), bound.center().toPoint());
    // The option was set to true above, so one click has to turn it off, and the handler carries
    // that back to the row.
    EXPECT_FALSE(root->property("option").toBool());
}

} // namespace
} // namespace pelko::test
