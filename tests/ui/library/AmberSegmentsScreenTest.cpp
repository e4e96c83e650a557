/*
 * Loads the AmberSegments control from inline QML, clicks its segments by object name and checks
 * both its properties and its drawn pixels. The tests cover a control that keeps its own
 * selection, one whose selection is bound to an owner, and one without options.
 */
#include "common/Darkroom.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

// Three options, the middle one disabled, in both looks.
TEST(AmberSegmentsScreen, HighlightsTheValueAndIgnoresDisabledSegments)
{
    for (const bool quiet : {false, true}) {
        ScreenshotHarness screen;
        QQuickItem *control = screen.showQml(R"(
            AmberSegments {
                width: 300
                options: ["srt", "ass", "vtt"]
                titles: ["SRT", "ASS", "VTT"]
                disabled: ["ass"]
                selection: "srt"
            })", {}, QSize(360, 120));
        ASSERT_TRUE(control);
        // Set after loading, so the look has to follow a change of the property and not just its
        // initial value.
        control->setProperty("quiet", quiet);
        screen.grab(quiet ? QStringLiteral("quiet") : QStringLiteral("amber"));
        const QRectF first = screen.sceneRect(QStringLiteral("segment0"));
        // The selected segment is sampled six pixels in from its left end at mid-height, to hit
        // its fill and not its title.
        const QPointF fill(first.left() + 6, first.center().y());
        EXPECT_TRUE(screen.pixelNear(fill, quiet ? Darkroom::raised() : Darkroom::amber()));
        EXPECT_GT(screen.countPixels(screen.sceneRect(QStringLiteral("segment1")), Darkroom::textFaint(), 30), 10);

        // The disabled segment must leave the selection at "srt". The click on segment2 that
        // follows shows that clicks do reach the control, so the unchanged value is not just a
        // lost click.
        handClick(screen.window(), screen.centreOf(QStringLiteral("segment1")).toPoint());
        EXPECT_EQ(control->property("selection").toString(), QStringLiteral("srt"));
        handClick(screen.window(), screen.centreOf(QStringLiteral("segment2")).toPoint());
        EXPECT_EQ(control->property("selection").toString(), QStringLiteral("vtt"));
    }
}

// An owner that binds the selection and writes the choice back keeps its binding: a change
// made elsewhere afterwards still shows.
TEST(AmberSegmentsScreen, ABoundSelectionFollowsItsOwnerAfterAClick)
{
    // Assigning to a bound QML property from script or C++ normally drops its binding. The click
    // therefore has to reach the owner through picked, and the new value has to come back through
    // the binding.
    ScreenshotHarness screen;
    QQuickItem *owner = screen.showQml(R"(
        Item {
            id: owner
            property string chosen: "srt"
            width: 300
            height: 28
            AmberSegments {
                objectName: "bound"
                width: 300
                options: ["srt", "ass", "vtt"]
                titles: ["SRT", "ASS", "VTT"]
                selection: owner.chosen
                onPicked: (value) => owner.chosen = value
            }
        })", {}, QSize(360, 120));
    ASSERT_TRUE(owner);
    handClick(screen.window(), screen.centreOf(QStringLiteral("segment2")).toPoint());
    EXPECT_EQ(owner->property("chosen").toString(), QStringLiteral("vtt"));
    // This change comes from the owner and not from a click; had the click broken the binding, the
    // control would still say "vtt". It also shows that a value can be set from outside without a
    // click.
    owner->setProperty("chosen", QStringLiteral("ass"));
    EXPECT_EQ(screen.find(QStringLiteral("bound"))->property("selection").toString(), QStringLiteral("ass"));
}

TEST(AmberSegmentsScreen, AnEmptyListDrawsOnlyTheBorderedGround)
{
    ScreenshotHarness screen;
    QQuickItem *control = screen.showQml("AmberSegments { width: 200 }", {}, QSize(260, 100));
    ASSERT_TRUE(control);
    screen.grab();
    // With no segments, the centre shows the plain ground, and the hairline colour has to turn up
    // in more than 100 pixels for the border to count as drawn.
    const QRectF bounds = screen.sceneRect(control);
    EXPECT_TRUE(screen.pixelNear(bounds.center(), Darkroom::base()));
    EXPECT_GT(screen.countPixels(bounds, Darkroom::hairline(), 6), 100);
}
