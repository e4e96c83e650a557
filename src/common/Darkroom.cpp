/*
 * Turns the theme's 24-bit constants into QColor objects and supplies the fixed-width font. Named
 * colours are built once and handed out by reference, while speaker colours are computed on each
 * call from a repeating palette.
 */
#include "common/Darkroom.h"

#include <QFontDatabase>

#include <algorithm>

namespace pelko {

QColor colorFromHex(std::uint32_t value, double opacity)
{
    // Each byte is divided by 255: 0xE8A13A gives about 0.91 red, 0.63 green and 0.23 blue.
    QColor color = QColor::fromRgbF(float(((value >> 16) & 0xFF) / 255.0), float(((value >> 8) & 0xFF) / 255.0),
                                    float((value & 0xFF) / 255.0));
    color.setAlphaF(float(opacity));
    return color;
}

namespace Darkroom {

QColor makeColor(double red, double green, double blue)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), 1.0f);
}

// Function-local statics: built once on first use, thread-safe by the language.
#define PELKO_DARKROOM_COLOR(name)                                                                       \
    const QColor &name()                                                                                 \
    {                                                                                                    \
        static const QColor color = colorFromHex(name##Rgb);                                             \
        return color;                                                                                    \
    }

// The macro joins the name with "Rgb", so base reads baseRgb. A new colour needs that constant and
// a declaration in the header as well as a line here.
PELKO_DARKROOM_COLOR(base)
PELKO_DARKROOM_COLOR(panel)
PELKO_DARKROOM_COLOR(raised)
PELKO_DARKROOM_COLOR(hairline)
PELKO_DARKROOM_COLOR(text)
PELKO_DARKROOM_COLOR(textSecondary)
PELKO_DARKROOM_COLOR(textTertiary)
PELKO_DARKROOM_COLOR(textFaint)
PELKO_DARKROOM_COLOR(amber)
PELKO_DARKROOM_COLOR(amberSoft)
PELKO_DARKROOM_COLOR(onAmber)
PELKO_DARKROOM_COLOR(coral)
PELKO_DARKROOM_COLOR(green)
PELKO_DARKROOM_COLOR(markAmber)
PELKO_DARKROOM_COLOR(markDark)
#undef PELKO_DARKROOM_COLOR

QColor speakerColor(int speaker)
{
    // Without the lower bound, speaker 0 would give index -1. Speaker 7 gives 6 % 5 = 1, the
    // second colour.
    const int n = std::max(speaker, 1);
    return colorFromHex(speakerPalette[(n - 1) % 5]);
}

QFont monoFont(qreal pointSize, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(pointSize);
    font.setWeight(weight);
    return font;
}

} // namespace Darkroom
} // namespace pelko
