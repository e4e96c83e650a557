/*
 * Checks the path from an icon's vector data to its pixels. PathIconSource packs path, colour and
 * stroke into an image URL, PathIconProvider turns the rest of that URL into a picture, and the
 * tests count the pixels that carry the requested colour. The document built in between is also
 * examined as text.
 */
#include "LibraryIcons.h"
#include "PathIconSource.h"

#include <QImage>

#include <gtest/gtest.h>

namespace pelko {
namespace {

// Does by hand what a QML engine does with an image URL: strips the provider's prefix and passes
// on the remainder with the wanted size. A source without the prefix gives a null image, which
// fails the size check in the test.
QImage decode(const QUrl &source, int side)
{
    const QString prefix = QStringLiteral("image://pathicon/");
    if (!source.toString().startsWith(prefix))
        return {};
    PathIconProvider provider;
    QSize size;
    return provider.requestImage(source.toString().mid(prefix.size()), &size, QSize(side, side));
}

// Counts pixels that are mostly opaque and within 30 of the colour in each channel, so faint
// smoothed edges are left out.
int inkOf(const QImage &image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 128 && std::abs(pixel.red() - colour.red()) < 30 && std::abs(pixel.green() - colour.green()) < 30
                && std::abs(pixel.blue() - colour.blue()) < 30)
                ++count;
        }
    }
    return count;
}

// Every icon of the library window draws in its colour at the size it is shown.
TEST(PathIconSource, EveryLibraryIconDrawsInItsColour)
{
    const QColor amber(0xE8, 0xA1, 0x3A);
    for (const QString &name : LibraryIcons::names()) {
        const QUrl source = PathIconSource::iconSource(LibraryIcons::path(name), 24, amber, 1.8, LibraryIcons::isFilled(name));
        const QImage image = decode(source, 32);
        ASSERT_EQ(image.size(), QSize(32, 32)) << name.toStdString();
        EXPECT_GT(inkOf(image, amber), 8) << name.toStdString();
    }
    EXPECT_TRUE(PathIconSource::iconSource({}, 24, amber, 1.8, false).isEmpty());
    // An id that cannot be unpacked must give a null image, here also with no size pointer to
    // write to.
    EXPECT_TRUE(PathIconProvider().requestImage(QStringLiteral("not-an-icon"), nullptr, QSize(16, 16)).isNull());
}

// Path text cannot end its attribute: what is not path data is left out of the document.
TEST(PathIconSource, PathTextStaysInsideItsAttribute)
{
    // The quote in this text would close the attribute and let a second and third element follow
    // if it were written out unchanged.
    const QByteArray document = PathIconSource::document(
        QStringLiteral("M2 2 L22 22\"/><image href=\"file:///etc/passwd\"/><path d=\"M0 0"), 24, Qt::white, 2, false);
    EXPECT_EQ(document.count("<path"), 1);
    EXPECT_FALSE(document.contains("<image"));
    EXPECT_TRUE(document.contains("stroke-width=\"2\""));
    // An alpha of 128 is 128 / 255 = 0.50196, written with three decimals.
    EXPECT_TRUE(PathIconSource::document(QStringLiteral("M0 0h4v4z"), 24, QColor(255, 255, 255, 128), 2, true)
                    .contains("fill-opacity=\"0.502\""));
}

} // namespace
} // namespace pelko
