/*
 * Supplies the colours and translated texts of the option rows, taking the colours from the shared
 * palette helpers so that the rows follow any change made there.
 */
#include "OptionRowLook.h"

#include "TrackRowLook.h"
#include "common/Darkroom.h"

#include <QCoreApplication>

namespace pelko {

QColor OptionRowLook::labelColor()
{
    return TrackRowLook::primary(0.70);
}

QColor OptionRowLook::infoColor()
{
    return Darkroom::textTertiary();
}

QString OptionRowLook::infoTooltip()
{
    return QCoreApplication::translate("Player", "看看开启前后的区别");
}

QString OptionRowLook::smartTranslationTitle()
{
    return QCoreApplication::translate("Player", "智能翻译");
}

QString OptionRowLook::smartTranslationInfoLabel()
{
    // A label of its own for the smart translation info button, separate from the general tooltip
    // above.
    return QCoreApplication::translate("Player", "关于智能翻译");
}

QColor OptionRowLook::smartTranslationColor()
{
    return Darkroom::textSecondary();
}

} // namespace pelko
