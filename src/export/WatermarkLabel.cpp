/*
 * Draws the watermark, a mark with a caption beside it, and works out its place in the picture's
 * corner. The picture's short side gives a scale, from which WatermarkGeometry derives padding and
 * edge offsets; render() paints at that scale and renderPNG() saves the result.
 * subtitleClearance() uses the same geometry with size() to tell how far subtitles must rise, so
 * size() and render() have to compute the same dimensions.
 */
#include "export/WatermarkLabel.h"

#include "common/AtomicWrite.h"
#include "common/Darkroom.h"
#include "common/FileSystemError.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pelko {
namespace {

QColor rgb(std::uint32_t value, double opacity = 1)
{
    // Any alpha bits in the value are ignored; the opacity comes from the second argument alone.
    QColor color = QColor::fromRgb(QRgb(value));
    color.setAlphaF(float(opacity));
    return color;
}

QString caption()
{
    //: Watermark in the corner of the picture and of exported videos
    return QCoreApplication::translate("Studio", "用 Pelko 剪辑");
}

QFont captionFont(double scale)
{
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    // Scale 2 gives 60 pixels, and the lower bound keeps the size valid for Qt, which needs more
    // than zero.
    font.setPixelSize(std::max(1, int(std::lround(30 * scale))));
    font.setWeight(QFont::DemiBold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// A box blur of the alpha channel, run twice, close enough to a soft shadow of `radius`.
void blurAlpha(QImage &image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    // The alpha values move between two arrays, across from alpha to buffer, then down from buffer
    // to alpha, so neither step reads pixels it has already blurred.
    std::vector<int> alpha(size_t(w) * h);
    auto pixel = [&](int x, int y) -> QRgb & { return reinterpret_cast<QRgb *>(image.scanLine(y))[x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(pixel(x, y));
    std::vector<int> buffer(alpha.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                int n = 0;
                // The window is cut at the image's edge and n counts what remains: at x = 0 with
                // radius 3 it averages four pixels in a wide enough image, so the border does not
                // fade artificially.
                for (int k = std::max(0, x - radius); k <= std::min(w - 1, x + radius); ++k, ++n)
                    sum += alpha[size_t(y) * w + k];
                buffer[size_t(y) * w + x] = sum / std::max(n, 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                int n = 0;
                for (int k = std::max(0, y - radius); k <= std::min(h - 1, y + radius); ++k, ++n)
                    sum += buffer[size_t(k) * w + x];
                alpha[size_t(y) * w + x] = sum / std::max(n, 1);
            }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixel(x, y) = qPremultiply(qRgba(0, 0, 0, alpha[size_t(y) * w + x]));
}

} // namespace

WatermarkGeometry WatermarkGeometry::forShortSide(double referenceLength)
{
    // NaN, infinite, zero or negative lengths become 0, which the clamp below raises to the
    // smallest scale.
    const double length = std::isfinite(referenceLength) && referenceLength > 0 ? referenceLength : 0;
    // Beyond this the watermark would outgrow any picture; keeps the integers small.
    const double scale = std::clamp(length / 1080, 0.2, 100.0);
    // The image carries a transparent margin for the shadow, so the margin is taken off the
    // offsets to put the label itself at the intended distance. A short side of 1080 gives padding
    // 8 and offsets 44 and 38, leaving the label 52 and 46 from the edges.
    const int padding = int(std::ceil(8 * scale));
    const auto offset = [&](double base) { return std::max(int(std::round(base * scale - padding)), 0); };
    return {scale, padding, offset(52), offset(46)};
}

void WatermarkLabel::paintMark(QPainter &painter, double size)
{
    // The mark is laid out on a grid of 16 units; at size 36 a unit is 2.25 pixels.
    const double u = size / 16;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QPainterPath square;
    square.setFillRule(Qt::WindingFill);
    square.addRoundedRect(QRectF(0, 0, 16 * u, 16 * u), 3.5 * u, 3.5 * u);
    painter.fillPath(square, rgb(Darkroom::markAmberRgb));
    // Keeps the arch inside the rounded corners; restore() lifts the clip again.
    painter.setClipPath(square);

    QPainterPath arch;
    arch.moveTo(3 * u, 16 * u);
    arch.lineTo(3 * u, 12 * u);
    // Starts at the left and sweeps clockwise over the top to (13, 12), where the right side goes
    // down.
    arch.arcTo(QRectF(3 * u, 7 * u, 10 * u, 10 * u), 180, -180);
    arch.lineTo(13 * u, 16 * u);
    arch.closeSubpath();
    painter.fillPath(arch, rgb(Darkroom::markDarkRgb));

    const QColor cream = rgb(Darkroom::textRgb);
    QPainterPath shapes;
    // The stem and the triangle overlap between 3.5 and 4 units; winding fill joins them, where
    // the odd-even rule would cut a hole.
    shapes.setFillRule(Qt::WindingFill);
    shapes.addRoundedRect(QRectF(5 * u, 10 * u, 2 * u, 3 * u), u, u);
    shapes.addRoundedRect(QRectF(9 * u, 9 * u, 2 * u, 3 * u), u, u);
    shapes.addRect(QRectF(7 * u, u, 2 * u, 3 * u));
    QPolygonF triangle;
    triangle << QPointF(5 * u, 3.5 * u) << QPointF(11 * u, 3.5 * u) << QPointF(8 * u, 6.5 * u);
    shapes.addPolygon(triangle);
    shapes.closeSubpath();
    painter.fillPath(shapes, cream);
    painter.restore();
}

QSize WatermarkLabel::size(double scale, int padding)
{
    // Must follow the same arithmetic as render(), or the clearance will not match the drawn
    // label.
    const QFontMetricsF metrics(captionFont(scale));
    const double markSide = 36 * scale;
    const double textWidth = std::ceil(metrics.horizontalAdvance(caption()));
    const double rowHeight = std::max(markSide, std::ceil(metrics.height()));
    return {int(std::ceil(markSide + 12 * scale + textWidth)) + 2 * padding, int(std::ceil(rowHeight)) + 2 * padding};
}

qint64 WatermarkLabel::subtitleClearance(double pictureWidth, double pictureHeight)
{
    if (!(pictureWidth > 0) || !(pictureHeight > 0))
        return 0;
    const WatermarkGeometry mark = WatermarkGeometry::forShortSide(std::min(pictureWidth, pictureHeight));
    const QSize label = size(mark.scale, mark.padding);
    // The label's drawn top above the foot, and a gap.
    const double clear = mark.bottom + label.height() - mark.padding + 12 * mark.scale;
    // Converts pixels to a scale where the picture is 1080 high. With a text row 44 high, a
    // 1080x1920 picture gives 38 + 60 - 8 + 12 = 102 pixels, which becomes 57.4 and is rounded up
    // to 58.
    return qint64(std::ceil(clear * 1080.0 / pictureHeight));
}

QImage WatermarkLabel::render(double scale, int padding)
{
    const QFont font = captionFont(scale);
    const QFontMetricsF metrics(font);
    const QString text = caption();
    const double markSide = 36 * scale;
    const double spacing = 12 * scale;
    const double textWidth = std::ceil(metrics.horizontalAdvance(text));
    const double rowHeight = std::max(markSide, std::ceil(metrics.height()));
    const int width = int(std::ceil(markSide + spacing + textWidth)) + 2 * padding;
    const int height = int(std::ceil(rowHeight)) + 2 * padding;

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const double textX = padding + markSide + spacing;
    // drawText() and addText() take the baseline as y, so the text is centred in the row and then
    // moved down by its ascent.
    const double baseline = padding + (rowHeight - metrics.height()) / 2 + metrics.ascent();

    QImage shadow(image.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The block ends this painter before blurAlpha() writes to the shadow's pixels directly.
        QPainter painter(&shadow);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(QColor(0, 0, 0));
        painter.drawText(QPointF(textX, baseline + 1.5 * scale), text);
    }
    blurAlpha(shadow, int(std::lround(3 * scale)));

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setOpacity(0.45);
    painter.drawImage(0, 0, shadow);
    painter.setOpacity(0.9);
    // paintMark() draws from the origin, so the origin is moved to the mark's place; the caption's
    // coordinates count from the image's corner and need the transform reset.
    painter.translate(padding, padding + (rowHeight - markSide) / 2);
    paintMark(painter, markSide);
    painter.resetTransform();
    painter.setOpacity(1);
    // The outline under the caption: the light text alone is lost on a light picture.
    QPainterPath outline;
    outline.addText(QPointF(textX, baseline), font, text);
    // Stroked first, so the fill covers the inner half of the line and the letters keep their
    // weight.
    painter.strokePath(outline, QPen(QColor(0, 0, 0, 150), 2.5 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.fillPath(outline, rgb(Darkroom::textRgb, 0.85));
    painter.end();
    return image;
}

WatermarkLabel::Rendered WatermarkLabel::renderPNG(const QString &destination, double referenceLength)
{
    const WatermarkGeometry geometry = WatermarkGeometry::forShortSide(referenceLength);
    const QImage image = render(geometry.scale, geometry.padding);
    QByteArray png;
    QBuffer buffer(&png);
    // Encoding into memory first means a failed encoding throws before the destination is touched.
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || png.isEmpty())
        throw FileSystemError::cannotWrite(destination);
    writeFileAtomically(destination, png);
    // Returns the bare file name, without its folder, with offsets from the geometry the image was
    // drawn with.
    return {QFileInfo(destination).fileName(), geometry.right, geometry.bottom};
}

} // namespace pelko
