/*
 * Hands the C++ palette to QML by forwarding each colour getter to the Darkroom function of the
 * same name.
 */
#include "DarkroomTheme.h"

#include "common/Darkroom.h"

namespace pelko {

// The properties are declared CONSTANT, so QML bindings are never told of a change: these colours
// must stay the same while the program runs.
QColor DarkroomTheme::base() const { return Darkroom::base(); }
QColor DarkroomTheme::panel() const { return Darkroom::panel(); }
QColor DarkroomTheme::raised() const { return Darkroom::raised(); }
QColor DarkroomTheme::hairline() const { return Darkroom::hairline(); }
QColor DarkroomTheme::text() const { return Darkroom::text(); }
QColor DarkroomTheme::textSecondary() const { return Darkroom::textSecondary(); }
QColor DarkroomTheme::textTertiary() const { return Darkroom::textTertiary(); }
QColor DarkroomTheme::textFaint() const { return Darkroom::textFaint(); }
QColor DarkroomTheme::amber() const { return Darkroom::amber(); }
QColor DarkroomTheme::amberSoft() const { return Darkroom::amberSoft(); }
QColor DarkroomTheme::onAmber() const { return Darkroom::onAmber(); }
QColor DarkroomTheme::coral() const { return Darkroom::coral(); }
QColor DarkroomTheme::green() const { return Darkroom::green(); }
QColor DarkroomTheme::markAmber() const { return Darkroom::markAmber(); }
QColor DarkroomTheme::markDark() const { return Darkroom::markDark(); }
QColor DarkroomTheme::speakerColor(int speaker) const { return Darkroom::speakerColor(speaker); }
QColor DarkroomTheme::colorFromHex(int value, double opacity) const
{
    // The `pelko::` prefix is needed, as the bare name would find this member and call it again.
    // The cast keeps the bits, so 0xFF8000 arrives unchanged.
    return pelko::colorFromHex(std::uint32_t(value), opacity);
}

} // namespace pelko
