/*
 * Holds the state of a selectable row and derives its colours from it. The setters share one
 * signal, lookChanged, so a change to any of them makes QML read again every property that
 * notifies through it.
 */
#include "TrackRowLook.h"

#include "common/Darkroom.h"

namespace pelko {

void TrackRowLook::setIsOn(bool on)
{
    // Setting the same value emits nothing, which spares the bindings a needless pass.
    if (m_isOn == on)
        return;
    m_isOn = on;
    emit lookChanged();
}

void TrackRowLook::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    emit lookChanged();
}

void TrackRowLook::setBadgeSymbol(const QString &symbol)
{
    if (m_badgeSymbol == symbol)
        return;
    m_badgeSymbol = symbol;
    emit lookChanged();
}

QColor TrackRowLook::primary(double opacity)
{
    QColor colour = Darkroom::text();
    // Replaces the alpha of the theme's text colour; 0.10 gives a tenth of full opacity.
    colour.setAlphaF(float(opacity));
    return colour;
}

QColor TrackRowLook::accent()
{
    return Darkroom::amber();
}

QColor TrackRowLook::badgeFill() const
{
    return m_isOn ? Darkroom::amber() : primary(0.10);
}

QColor TrackRowLook::badgeInk() const
{
    return m_isOn ? Darkroom::onAmber() : primary(0.80);
}

QColor TrackRowLook::titleColor() const
{
    return Darkroom::text();
}

QColor TrackRowLook::background() const
{
    // Being chosen outranks hovering, so the pointer does not change a chosen row's background.
    if (m_isOn)
        return colorFromHex(Darkroom::amberRgb, 0.14);
    return m_hovering ? primary(0.07) : QColor(Qt::transparent);
}

} // namespace pelko
