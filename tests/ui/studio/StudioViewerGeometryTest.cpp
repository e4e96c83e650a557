#include "StudioViewerGeometry.h"
#include "SubtitleMarginDrag.h"

#include <gtest/gtest.h>

#include <limits>

namespace pelko::test {
namespace {

using namespace StudioViewerGeometry;

TEST(StudioViewerGeometry, FitsThePictureWhole)
{
    struct Case {
        std::optional<QSizeF> video;
        QSizeF area;
        QSizeF picture;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QList<Case> cases = {
        {QSizeF(1920, 1080), QSizeF(1000, 700), QSizeF(1000, 562.5)},
        {QSizeF(1080, 1920), QSizeF(1000, 700), QSizeF(393.75, 700)},
        {std::nullopt, QSizeF(1600, 1000), QSizeF(1600, 900)},
        {QSizeF(1920, 1080), QSizeF(0, 700), QSizeF(0, 0)},
        {QSizeF(0, 1080), QSizeF(1000, 700), QSizeF(0, 0)},
        {QSizeF(1920, 1080), QSizeF(-5, 700), QSizeF(0, 0)},
        {QSizeF(nan, 1080), QSizeF(1000, 700), QSizeF(0, 0)},
    };
    for (const Case &c : cases) {
        const QSizeF fitted = fitPicture(c.video, c.area);
        EXPECT_DOUBLE_EQ(fitted.width(), c.picture.width()) << c.area.width() << "×" << c.area.height();
        EXPECT_DOUBLE_EQ(fitted.height(), c.picture.height()) << c.area.width() << "×" << c.area.height();
    }
}

TEST(StudioViewerGeometry, WatermarkMargins)
{
    const double scale = watermarkScale(QSizeF(960, 540));
    EXPECT_DOUBLE_EQ(scale, 0.5);
    EXPECT_DOUBLE_EQ(watermarkRightMargin(scale), 22);
    EXPECT_DOUBLE_EQ(watermarkBottomMargin(scale), 21);
    EXPECT_DOUBLE_EQ(watermarkRightMargin(0.01), 0);
    EXPECT_DOUBLE_EQ(bottomInset(56, 540), 28);
}

TEST(SubtitleMarginDrag, MovesCountFromTheStoredMarginWithinItsBounds)
{
    struct Case {
        double translation;
        double height;
        qint64 margin;
    };
    const QList<Case> cases = {
        {-10, 540, 76},   // ten points up on a 540-point picture: 20 pixels higher
        {10, 540, 36},
        {-0.25, 540, 57}, // half a pixel rounds away from zero, either way
        {0.25, 540, 55},
        {-1000, 540, 914},
        {1000, 540, 0},
        {-1, 0, 914},     // a picture of no height counts as one point high
    };
    for (const Case &c : cases) {
        SubtitleMarginDrag drag(56, 914);
        drag.move(c.translation, c.height);
        EXPECT_EQ(drag.margin(), c.margin) << c.translation << " on " << c.height;
    }
}

TEST(SubtitleMarginDrag, ReleaseWritesOnceAndAClickWritesNothing)
{
    SubtitleMarginDrag drag(56, 914);
    EXPECT_FALSE(drag.end()) << "a click that never moved stores nothing";
    drag.move(-5, 540);
    drag.move(-10, 540);
    EXPECT_EQ(drag.margin(), 76);
    EXPECT_EQ(drag.end(), 76);
    EXPECT_FALSE(drag.end()) << "one drag stores once";
    EXPECT_EQ(drag.margin(), 56) << "until the stored style comes back, the old margin shows";
    drag.setStored(76, 914);
    EXPECT_EQ(drag.margin(), 76);
}

// The badges keep their timecodes while the right-hand group stays 8 points clear of the
// centred buttons, inset 16 from the bar's end.
TEST(StudioViewerGeometry, BadgesShowTheirTimecodesOnlyWithRoom)
{
    struct Case {
        double bar, centre, group;
        bool shows;
    };
    const QList<Case> cases = {
        {1000, 104, 266, true},  // a wide viewer
        {360, 104, 266, false},  // the smallest studio window: letters only
        {360, 104, 102, true},   // no marks set, only the speed menu
        {2 * (16 + 200 + 8) + 104, 104, 200, true}, // exactly clear
        {2 * (16 + 200 + 8) + 103, 104, 200, false},
        {0, 104, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(badgesShowTimecodes(c.bar, c.centre, c.group), c.shows) << c.bar << " " << c.group;
    EXPECT_GE(studioMinimumWidth, 600 + 2 * (16 + 100 + 8) + 104) << "two columns and a transport that fits";
}

} // namespace
} // namespace pelko::test
