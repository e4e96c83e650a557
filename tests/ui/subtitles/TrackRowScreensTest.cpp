/*
 * Loads one column of subtitle track rows into a harness window and checks them first at rest, by
 * geometry, visibility and pixel colour, then under a moving and clicking pointer. Both tests
 * build their own harness from the same QML text, so the counters on the root column start at zero
 * each time. Row handlers raise those counters, and the second test reads them back as properties
 * to see which click reached which handler. Controls swap places while a row is hovered, so every
 * position is measured only after the wanted control is shown and the layout has settled.
 */
#include "common/Darkroom.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// The rows as the player's popover stacks them: 288 wide (300 less its 6-point insets).
constexpr auto rows = R"(
    Column {
        id: list
        width: 288
        spacing: 2
        property int clicks
        property int redos
        property int deletes
        property int reveals
        property int stops
        property int pills
        property int chips
        TrackRow { objectName: "off"; width: parent.width; badgeSymbol: "nosign"; title: "关闭" }
        TrackRow { objectName: "on"; width: parent.width; badge: "EN"; title: "英语"; isOn: true }
        SourceTrackRow {
            objectName: "original"; width: parent.width; badge: "EN"; title: "英语 · 原文"
            statusText: "语音识别 · 今天 14:20"; isOn: true; canRedo: true; canDelete: true
            onClicked: list.clicks++
            onRedoRequested: list.redos++
            onDeleteRequested: list.deletes++
            onRevealRequested: list.reveals++
        }
        SourceTrackRow {
            objectName: "translation"; width: parent.width; badge: "中"; title: "简体中文"
            statusText: "翻译 · DeepSeek"; isOn: true; canRedo: true; canReveal: true; canDelete: true
            hasBilingual: true; bilingualOn: true; originalName: "英语"
            onBilingualToggled: list.chips++
        }
        SourceTrackRow {
            objectName: "running"; width: parent.width; badge: "日"; title: "日语"
            statusKind: SourceTrackRowLook.Progress; statusText: "翻译中 · 42%"; hasFraction: true; fraction: 0.42
            canRedo: true
            onStopRequested: list.stops++
        }
        SourceTrackRow {
            objectName: "waiting"; width: parent.width; badge: "韩"; title: "韩语"
            statusKind: SourceTrackRowLook.Progress; statusText: "排队中"
        }
        SourceTrackRow {
            objectName: "failed"; width: parent.width; badge: "法"; title: "法语"
            statusKind: SourceTrackRowLook.Failure; statusText: "翻译失败 · 接口返回 401，请检查 API 密钥是否正确填写"
            hasStatusAction: true; actionTitle: "重试"; canRedo: true
            onStatusActionTriggered: list.pills++
        }
        SourceTrackRow {
            objectName: "blocked"; width: parent.width; badge: "德"; title: "德语"
            statusKind: SourceTrackRowLook.Warning; statusText: "还没有翻译接口，填好后自动继续"
            hasStatusAction: true; actionTitle: "去设置"; actionSymbol: "gearshape"
        }
        SourceTrackRow {
            objectName: "note"; width: parent.width; badge: "西"; title: "西班牙语"
            statusKind: SourceTrackRowLook.Note; statusText: "等原文识别完再翻译"
        }
    })";

// Gives the opaque colour that results from painting one colour over another at the given opacity,
// so a tinted ground can be compared with real pixels. The alpha channels of both inputs are
// ignored.
QColor blend(const QColor &over, double opacity, const QColor &under)
{
    // Moves each channel from the lower colour towards the upper one and rounds to the nearest
    // integer. With 200 over 100 at 0.14 this is 100 + 100 * 0.14 = 114; with 0 over 100 the
    // difference is negative and the result is 86.
    const auto mix = [&](int a, int b) { return int(std::lround(b + (a - b) * opacity)); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

// The part is searched for inside its row, because several rows hold parts of the same name. A
// part that isn't found counts as not shown, so an expectation of false also passes for a name
// that doesn't exist.
bool shown(ScreenshotHarness &screen, const QString &row, const QString &part)
{
    QQuickItem *item = ScreenshotHarness::find(part, screen.find(row));
    return item && item->isVisible();
}

// Reads the rows with no pointer over them. Sizes come from scene rectangles, colours from sampled
// pixels, and the resize comes last because it changes the geometry the earlier checks rely on.
TEST(TrackRowScreens, EachStatusDrawsItsLineBarAndTrailingControl)
{
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showQml(rows, {}, QSize(320, 460)));
    screen.grab();

    // A row with a title only is 36 high, a status line makes it 44 and a progress bar 50. The
    // note row matches the original row, so a status without a bar adds nothing beyond its line.
    EXPECT_DOUBLE_EQ(screen.sceneRect(QStringLiteral("off")).height(), 36);
    EXPECT_DOUBLE_EQ(screen.sceneRect(QStringLiteral("original")).height(), 44);
    EXPECT_DOUBLE_EQ(screen.sceneRect(QStringLiteral("running")).height(), 50);
    EXPECT_DOUBLE_EQ(screen.sceneRect(QStringLiteral("note")).height(), 44);

    // The chosen row: amber badge on the amber-tinted ground, its check mark at the end.
    const QRectF on = screen.sceneRect(QStringLiteral("on"));
    // Sampled 3 units from the left edge, which is ground; the badge is sampled at 10 units, off
    // the row's midline.
    EXPECT_TRUE(screen.pixelNear({on.left() + 3, on.center().y()}, blend(Darkroom::amber(), 0.14, Darkroom::base()), 4));
    EXPECT_TRUE(screen.pixelNear({on.left() + 10, on.center().y() - 10}, Darkroom::amber(), 4));
    // The check mark is a thin shape with blended edges, so this counts roughly amber pixels in
    // the last 30 units, with a wide tolerance, instead of testing a single point.
    EXPECT_GT(screen.countPixels(QRectF(on.right() - 30, on.top(), 30, on.height()), Darkroom::amber(), 60), 3);

    // The original row may be redone, yet at rest it shows its check mark and keeps the redo
    // button hidden. The translation row is on as well, but there the bilingual chip is shown and
    // the check mark is not.
    EXPECT_TRUE(shown(screen, QStringLiteral("original"), QStringLiteral("checkmark")));
    EXPECT_FALSE(shown(screen, QStringLiteral("original"), QStringLiteral("redoButton")));
    EXPECT_TRUE(shown(screen, QStringLiteral("translation"), QStringLiteral("bilingualChip")));
    EXPECT_FALSE(shown(screen, QStringLiteral("translation"), QStringLiteral("checkmark")));
    EXPECT_TRUE(shown(screen, QStringLiteral("running"), QStringLiteral("stopButton")));
    EXPECT_TRUE(shown(screen, QStringLiteral("failed"), QStringLiteral("actionPill")));
    EXPECT_FALSE(shown(screen, QStringLiteral("note"), QStringLiteral("actionPill")));

    // The bar: 42 % amber at full opacity; the waiting row's still 15 % at half.
    QQuickItem *fill = ScreenshotHarness::find(QStringLiteral("fill"), screen.find(QStringLiteral("running")));
    QQuickItem *track = ScreenshotHarness::find(QStringLiteral("track"), screen.find(QStringLiteral("running")));
    ASSERT_TRUE(fill && track);
    // The ratio is taken from laid-out widths, so it holds for whatever width the row leaves to
    // the track.
    EXPECT_NEAR(fill->width() / track->width(), 0.42, 1e-9);
    const QRectF bar = screen.sceneRect(fill);
    EXPECT_TRUE(screen.pixelNear(bar.center(), Darkroom::amber(), 10));
    QQuickItem *still = ScreenshotHarness::find(QStringLiteral("fill"), screen.find(QStringLiteral("waiting")));
    ASSERT_TRUE(still);
    // The waiting row sets no fraction and still gets a fill. Its width is divided by the running
    // row's track, which holds only while both rows give their tracks the same width.
    EXPECT_NEAR(still->width() / track->width(), 0.15, 1e-9);
    EXPECT_DOUBLE_EQ(still->opacity(), 0.5);

    // The failure line in coral, cut at the tail rather than running under the pill.
    const QRectF failed = screen.sceneRect(ScreenshotHarness::find(QStringLiteral("statusLine"), screen.find(QStringLiteral("failed"))));
    const QRectF pill = screen.sceneRect(ScreenshotHarness::find(QStringLiteral("actionPill"), screen.find(QStringLiteral("failed"))));
    EXPECT_LE(failed.right(), pill.left());
    // An empty status line would also end left of the pill, so the coral pixels prove that some of
    // the text is really drawn.
    EXPECT_GT(screen.countPixels(failed, Darkroom::coral(), 40), 20);

    // The studio's narrower popover (284, rows 272): the pill still clears the cut line.
    screen.root()->setWidth(272);
    // The rectangles above are values from the 288 layout. Both the line and the pill are
    // therefore looked up and measured again after the resize.
    screen.grab(QStringLiteral("studio"));
    const QRectF narrow = screen.sceneRect(ScreenshotHarness::find(QStringLiteral("statusLine"), screen.find(QStringLiteral("failed"))));
    EXPECT_LE(narrow.right(), screen.sceneRect(ScreenshotHarness::find(QStringLiteral("actionPill"), screen.find(QStringLiteral("failed")))).left());
    EXPECT_LE(screen.sceneRect(QStringLiteral("translation")).width(), 272);
}

// Walks the pointer over the rows, then clicks their controls and finally the menu. The order
// matters: the hover checks come before any click, and the counters are compared before the menu
// adds its own.
TEST(TrackRowScreens, HoverSwapsTheCheckMarkForRedoAndMoreAndClicksReachTheOwner)
{
    ScreenshotHarness screen;
    QQuickItem *list = screen.showQml(rows, {}, QSize(320, 460));
    ASSERT_TRUE(list);
    QQuickItem *original = screen.find(QStringLiteral("original"));
    QTest::mouseMove(screen.window(), screen.centreOf(QStringLiteral("original")).toPoint());
    // The swap follows the pointer with some delay, so the redo button is awaited; only then is
    // the check mark expected to be gone.
    ASSERT_TRUE(screen.waitUntil([&] { return shown(screen, QStringLiteral("original"), QStringLiteral("redoButton")); }));
    EXPECT_FALSE(shown(screen, QStringLiteral("original"), QStringLiteral("checkmark")));
    screen.grab(QStringLiteral("hover"));
    const QRectF hovered = screen.sceneRect(original);
    // Hovering leaves the ground of a chosen row as it was: the same 14 % amber as at rest.
    EXPECT_TRUE(screen.pixelNear({hovered.left() + 3, hovered.center().y()}, blend(Darkroom::amber(), 0.14, Darkroom::base()), 4));

    // A running row shows no redo while hovered, however it may be redone.
    QTest::mouseMove(screen.window(), screen.centreOf(QStringLiteral("running")).toPoint());
    // The original row dropping its redo button is the sign that the pointer move was taken in, so
    // the other rows are read after it.
    ASSERT_TRUE(screen.waitUntil([&] { return !shown(screen, QStringLiteral("original"), QStringLiteral("redoButton")); }));
    EXPECT_FALSE(shown(screen, QStringLiteral("running"), QStringLiteral("redoButton")));
    EXPECT_TRUE(shown(screen, QStringLiteral("original"), QStringLiteral("checkmark")));

    // Clicks a named part of a row, or the row itself when the part is empty. A failed ASSERT in
    // here leaves only the lambda and the test goes on; the counters then show the missing click.
    const auto click = [&](const QString &row, const QString &part) {
        QQuickItem *item = part.isEmpty() ? screen.find(row) : ScreenshotHarness::find(part, screen.find(row));
        ASSERT_TRUE(item) << row.toStdString() << "/" << part.toStdString();
        // Visible and laid out inside its row (a swap of controls settles at the next polish).
        ASSERT_TRUE(screen.waitUntil([&] {
            // For a click on the row itself both rectangles are the same, so only visibility is
            // really waited for.
            return item->isVisible() && screen.sceneRect(screen.find(row)).contains(screen.sceneRect(item));
        }));
        // The row's layout places the swapped controls over more than one polish: a frame
        // drawn after it shows them where they stay.
        ASSERT_TRUE(screen.settle());
        // Measured after settling, since a point taken earlier could lie where the control no
        // longer is.
        const QPoint at = screen.sceneRect(item).center().toPoint();
        QTest::mouseMove(screen.window(), at);
        handClick(screen.window(), at);
    };
    click(QStringLiteral("running"), QStringLiteral("stopButton"));
    click(QStringLiteral("failed"), QStringLiteral("actionPill"));
    click(QStringLiteral("translation"), QStringLiteral("bilingualChip"));
    QTest::mouseMove(screen.window(), screen.centreOf(QStringLiteral("original")).toPoint());
    // click() waits for its part to be visible before it moves the pointer. The redo button shows
    // only under the pointer, so the hover has to be in place beforehand.
    ASSERT_TRUE(screen.waitUntil([&] { return shown(screen, QStringLiteral("original"), QStringLiteral("redoButton")); }));
    click(QStringLiteral("original"), QStringLiteral("redoButton"));
    click(QStringLiteral("original"), {});
    // Exact counts also catch a click that is delivered twice. The original row was clicked once
    // on its redo button and once on itself, so a single row click proves that the button kept its
    // own press from the row.
    EXPECT_EQ(list->property("stops").toInt(), 1);
    EXPECT_EQ(list->property("pills").toInt(), 1);
    EXPECT_EQ(list->property("chips").toInt(), 1);
    EXPECT_EQ(list->property("redos").toInt(), 1);
    EXPECT_EQ(list->property("clicks").toInt(), 1);

    // "更多" of a row that may be deleted but not revealed: the divider, then "删除字幕".
    QTest::mouseMove(screen.window(), screen.centreOf(QStringLiteral("original")).toPoint() + QPoint(20, 0));
    // The last click left the pointer at the row's centre, so this move goes 20 units to the right
    // of it, still on the same row.
    ASSERT_TRUE(screen.waitUntil([&] { return shown(screen, QStringLiteral("original"), QStringLiteral("moreButton")); }));
    click(QStringLiteral("original"), QStringLiteral("moreButton"));
    QQuickItem *deleteItem = nullptr;
    // The entry may not exist until the menu has opened, so it is looked up anew on each poll. The
    // lambda writes to the outer pointer, which is therefore set once the wait succeeds.
    ASSERT_TRUE(screen.waitUntil([&] {
        deleteItem = screen.find(QStringLiteral("deleteItem"));
        return deleteItem && deleteItem->isVisible() && deleteItem->height() > 0;
    }));
    QQuickItem *reveal = screen.find(QStringLiteral("revealItem"));
    // Requiring the entry to exist first makes the next check mean hidden, not merely absent.
    ASSERT_TRUE(reveal);
    EXPECT_FALSE(reveal->isVisible());
    QQuickItem *divider = screen.find(QStringLiteral("deleteDivider"));
    ASSERT_TRUE(divider);
    EXPECT_TRUE(divider->isVisible());
    screen.grab(QStringLiteral("menu"));
    // The entry is found from the whole scene and not within a row, so it is clicked directly;
    // click() searches inside a row and demands that the part lie within it.
    const QPoint at = screen.sceneRect(deleteItem).center().toPoint();
    QTest::mouseMove(screen.window(), at);
    handClick(screen.window(), at);
    ASSERT_TRUE(screen.waitUntil([&] { return list->property("deletes").toInt() == 1; }));
    // Read after the delete has arrived, so a reveal set off by the same click would most likely
    // have been counted too.
    EXPECT_EQ(list->property("reveals").toInt(), 0);
}

} // namespace
} // namespace pelko::test
