/*
 * Maps an on/off flag and a language name to the chip's tooltip and colours. The getters compute
 * from the two fields on each read, and both setters emit the same signal, so bindings refresh
 * together.
 */
#include "BilingualChipLook.h"

#include "TrackRowLook.h"
#include "common/Darkroom.h"

#include <QCoreApplication>

namespace pelko {

void BilingualChipLook::setIsOn(bool on)
{
    if (m_isOn == on)
        return;
    m_isOn = on;
    emit lookChanged();
}

void BilingualChipLook::setOriginalName(const QString &name)
{
    if (m_originalName == name)
        return;
    m_originalName = name;
    emit lookChanged();
}

QString BilingualChipLook::title()
{
    return QCoreApplication::translate("Player", "双语");
}

QString BilingualChipLook::tooltip() const
{
    return QCoreApplication::translate("Player", "在字幕下方同时显示原文（%1）").arg(m_originalName);
}

QColor BilingualChipLook::ink() const
{
    // Must switch on the same flag as fill(), since each ink is paired with one background.
    return m_isOn ? Darkroom::onAmber() : TrackRowLook::primary(0.85);
}

QColor BilingualChipLook::fill() const
{
    return m_isOn ? Darkroom::amber() : TrackRowLook::primary(0.12);
}

} // namespace pelko
