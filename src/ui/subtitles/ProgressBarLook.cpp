/*
 * Turns a possibly unknown progress value into the share of the bar to fill. Both setters raise
 * one signal, so the share and the opacity refresh together.
 */
#include "ProgressBarLook.h"

#include "SourceTrackStatus.h"
#include "TrackRowLook.h"
#include "common/Darkroom.h"

#include <cmath>

namespace pelko {

void ProgressBarLook::setHasFraction(bool has)
{
    if (m_hasFraction == has)
        return;
    m_hasFraction = has;
    emit lookChanged();
}

void ProgressBarLook::setFraction(double fraction)
{
    // NaN never equals itself; compare bit-for-bit sensibly so it is stored once.
    if (m_fraction == fraction || (std::isnan(m_fraction) && std::isnan(fraction)))
        return;
    m_fraction = fraction;
    emit lookChanged();
}

double ProgressBarLook::fillFraction() const
{
    // The stored fraction survives while the flag is off: 0.7 draws as 0.15 until hasFraction is
    // set, then as 0.7.
    return m_hasFraction ? clampedFraction(m_fraction) : 0.15;
}

QColor ProgressBarLook::trackColor()
{
    return TrackRowLook::primary(0.12);
}

QColor ProgressBarLook::fillColor()
{
    return Darkroom::amber();
}

} // namespace pelko
