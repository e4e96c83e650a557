#pragma once

#include <QFont>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// How wide a pop-up list of choices must be to show every choice whole: a narrow field may cut
// its own value, but its list never cuts two choices that begin alike into the same text.
// QML: `ChoiceListWidth.of(model, textRole, font, padding)`.
class ChoiceListWidth : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // The widest of `choices` (texts, or maps whose `textRole` is the text) in `font`, also in
    // its semibold cut (a list's current row), plus `padding`; whole pixels.
    Q_INVOKABLE static qreal of(const QVariant &choices, const QString &textRole, const QFont &font, qreal padding);
};

} // namespace pelko
