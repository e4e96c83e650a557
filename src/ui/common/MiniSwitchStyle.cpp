/*
 * Keeps one on/off flag from which the knob position, track and ring are computed on demand, so
 * one signal refreshes them.
 */
#include "MiniSwitchStyle.h"

#include "common/Darkroom.h"

namespace pelko {

void MiniSwitchStyle::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    emit onChanged();
}

QColor MiniSwitchStyle::trackColor() const
{
    return m_on ? Darkroom::amber() : Darkroom::hairline();
}

QColor MiniSwitchStyle::trackRingColor() const
{
    QColor ring = m_on ? Darkroom::amber() : Darkroom::text();
    // Off, the ring is text colour at 12% opacity.
    ring.setAlphaF(m_on ? 1.0f : 0.12f);
    return ring;
}

QColor MiniSwitchStyle::knobColor() const
{
    return Darkroom::text();
}

} // namespace pelko
