#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// Stateless helpers of the pictures for QML: `RisoText.timecode(seconds)`.
class RisoText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString timecode(double seconds) const;
};

} // namespace pelko
