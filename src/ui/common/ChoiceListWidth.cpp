/*
 * Measures each choice's text in the given font and in its semibold cut, and returns the widest
 * advance plus the padding.
 */
#include "ChoiceListWidth.h"

#include <QFontMetricsF>
#include <QJSValue>

#include <algorithm>
#include <cmath>

namespace pelko {

qreal ChoiceListWidth::of(const QVariant &choices, const QString &textRole, const QFont &font, qreal padding)
{
    // A JavaScript array can arrive wrapped in a QJSValue; it is unwrapped so that toList() finds
    // its elements.
    const QVariant list = choices.canConvert<QJSValue>() ? choices.value<QJSValue>().toVariant() : choices;
    QFont semibold(font);
    semibold.setWeight(QFont::DemiBold);
    const QFontMetricsF plain(font);
    const QFontMetricsF bold(semibold);
    qreal widest = 0;
    for (const QVariant &choice : list.toList()) {
        const QString text = textRole.isEmpty() ? choice.toString() : choice.toMap().value(textRole).toString();
        widest = std::max({widest, plain.horizontalAdvance(text), bold.horizontalAdvance(text)});
    }
    // Rounded up, so 80.2 + 24 gives 105.
    return std::ceil(widest + padding);
}

} // namespace pelko
