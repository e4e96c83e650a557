#pragma once

#include <QImage>
#include <QString>

namespace pelko {

// Where a watermark image of a given reference length goes and how large its parts are.
struct WatermarkGeometry {
    double scale = 1;  // 1 for a picture whose shorter side is 1080
    int padding = 8;   // empty margin around the label, in pixels
    int right = 44;    // image offset from the picture's right edge
    int bottom = 38;   // image offset from the picture's bottom edge

    // scale = max(L ÷ 1080, 0.2); padding = ⌈8 × scale⌉; offsets 52 × scale and 46 × scale less
    // the padding, rounded half away from zero, never below 0. A length that is not a finite
    // positive number counts as the floor.
    static WatermarkGeometry forShortSide(double referenceLength);

    bool operator==(const WatermarkGeometry &) const = default;
};

// The watermark label: the product mark and "用 Pelko 剪辑" in one row, drawn headless.
// Needs a QGuiApplication (fonts); main thread.
class WatermarkLabel {
public:
    // The label at `scale`, padded by `padding` on every side, on a transparent ground. The
    // caption has a dark outline and a soft shadow, so that it reads on light pictures too.
    static QImage render(double scale, int padding);
    // The size `render` gives.
    static QSize size(double scale, int padding);
    // The lowest subtitle margin, in lines of a 1080-line picture, that keeps a subtitle block
    // clear above the watermark of a picture of this size: both stand at the picture's foot.
    static qint64 subtitleClearance(double pictureWidth, double pictureHeight);

    // Draws the mark on a square of side `size` at the painter's origin.
    static void paintMark(class QPainter &painter, double size);

    struct Rendered {
        QString fileName; // the destination's last path component
        int right = 0;
        int bottom = 0;
    };

    // Renders the label for a picture whose shorter side is `referenceLength` and writes it
    // to `destination` as PNG, atomically. Throws FileSystemError.
    static Rendered renderPNG(const QString &destination, double referenceLength);
};

} // namespace pelko
