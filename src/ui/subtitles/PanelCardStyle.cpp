/*
 * Derives a card's ring and heading colours from one stored tone, while its other colours stay
 * fixed. A change of tone emits the single signal both derived properties share, so bindings read
 * them again together.
 */
#include "PanelCardStyle.h"

#include "TrackRowLook.h"
#include "common/Darkroom.h"

#include <QCoreApplication>

namespace pelko {

void PanelCardStyle::setTone(Tone tone)
{
    if (m_tone == tone)
        return;
    // Stored before the signal goes out, because slots read the colours back through m_tone.
    m_tone = tone;
    emit toneChanged();
}

QColor PanelCardStyle::ringColor() const
{
    return colorFromHex(m_tone == Tone::Failure ? Darkroom::coralRgb : Darkroom::amberRgb, 0.35);
}

QColor PanelCardStyle::titleColor() const
{
    return m_tone == Tone::Failure ? Darkroom::coral() : TrackRowLook::primary(0.85);
}

QColor PanelCardStyle::fillColor()
{
    return TrackRowLook::primary(0.06);
}

QColor PanelCardStyle::bodyColor()
{
    return TrackRowLook::primary(0.45);
}

QColor PanelCardStyle::linkColor()
{
    return Darkroom::amber();
}

QString PanelCardStyle::cancelTitle()
{
    return QCoreApplication::translate("Player", "取消");
}

} // namespace pelko
