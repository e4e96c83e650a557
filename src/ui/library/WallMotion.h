#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// Whether the wall's cards move: off when reduced motion is asked for (PELKO_REDUCE_MOTION=1,
// which the screenshot tests set so that one frame shows the settled state). Stateless.
class WallMotion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool reduced READ isReduced CONSTANT)
public:
    using QObject::QObject;
    static bool isReduced();
};

} // namespace pelko
