#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// The keys that open a focused item's context menu, as on any desktop: the Menu key, or
// Shift+F10. QML: `MenuKey.opens(event.key, event.modifiers)`.
class MenuKey : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static bool opens(int key, int modifiers);
};

} // namespace pelko
