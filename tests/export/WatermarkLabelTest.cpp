/*
 * Checks the watermark from its numbers to its pixels. A table pins the scale and insets for
 * several picture sizes, then a PNG is written and read back to look at its size, transparent
 * corners and coloured mark. The last test lays the label over white and counts dark pixels after
 * the mark.
 */
#include "common/FileSystemError.h"
#include "export/WatermarkLabel.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// The shorter side is the input, and the other fields are the geometry expected for it.
struct GeometryCase {
    double shortSide;
    double scale;
    int padding;
    int right;
    int bottom;
};

class WatermarkPlacementTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(WatermarkPlacementTable, ScalesWithTheShorterSide)
{
    const GeometryCase &c = GetParam();
    const WatermarkGeometry g = WatermarkGeometry::forShortSide(c.shortSide);
    // A scale such as 1/3 has no exact binary form, so it is compared with a tolerance, while the
    // pixel values must match exactly.
    EXPECT_NEAR(g.scale, c.scale, 1e-9);
    EXPECT_EQ(g.padding, c.padding);
    EXPECT_EQ(g.right, c.right);
    EXPECT_EQ(g.bottom, c.bottom);
}

// The scale is the shorter side over 1080 but not less than 0.2: 100 / 1080 is about 0.09 and is
// raised, and NaN ends at the same floor. At 360 the padding 8 / 3 = 2.67 becomes 3, while the
// right inset is 14 although 44 / 3 is 14.67, so the insets are not simply rounded.
INSTANTIATE_TEST_SUITE_P(Outputs, WatermarkPlacementTable, ::testing::Values(
    GeometryCase{1080, 1, 8, 44, 38},
    GeometryCase{2160, 2, 16, 88, 76},
    GeometryCase{360, 1.0 / 3, 3, 14, 12},
    GeometryCase{100, 0.2, 2, 8, 7},
    GeometryCase{std::numeric_limits<double>::quiet_NaN(), 0.2, 2, 8, 7}));

TEST(WatermarkLabel, RendersATransparentPaddedPNG)
{
    const QString folder = test::TestEnvironment::makeFolder(QStringLiteral("work"));
    const auto rendered = WatermarkLabel::renderPNG(QDir(folder).filePath(QStringLiteral("watermark.png")), 1080);
    EXPECT_EQ(rendered.fileName, QStringLiteral("watermark.png"));
    EXPECT_EQ(rendered.right, 44);
    EXPECT_EQ(rendered.bottom, 38);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("watermark.png")});

    QImage image(QDir(folder).filePath(QStringLiteral("watermark.png")));
    ASSERT_FALSE(image.isNull());
    // The 36-pixel mark and the caption in one row, 8 pixels of margin all round.
    EXPECT_GE(image.height(), 36 + 16);
    // Mark 36, gap 12 and padding 2 x 8 make 64, and the caption must add more than 100.
    EXPECT_GT(image.width(), 36 + 12 + 16 + 100);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
    // The mark's amber square sits just inside the padding.
    const QRgb mark = image.pixel(8 + 4, image.height() / 2);
    EXPECT_GT(qAlpha(mark), 200);
    EXPECT_GT(qRed(mark), qBlue(mark));

    // A PNG that cannot be written has to throw, or an export would go on to refer to a file that
    // is not there.
    EXPECT_THROW(WatermarkLabel::renderPNG(QStringLiteral("/nonexistent/folder/watermark.png"), 1080), FileSystemError);
}

// On a white picture the caption keeps a dark edge around its light letters.
TEST(WatermarkLabel, TheCaptionReadsOnALightPicture)
{
    const QImage label = WatermarkLabel::render(1, 8);
    QImage picture(label.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter painter(&picture);
        painter.drawImage(0, 0, label);
    }
    int dark = 0;
    // Starts after the padding, mark and gap, at x = 56, so dark parts of the mark do not count.
    // Each comparison adds 0 or 1.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 8 + 36 + 12; x < picture.width(); ++x)
            dark += qGray(picture.pixel(x, y)) < 110;
    EXPECT_GT(dark, 400) << "the caption's outline";
}

} // namespace
