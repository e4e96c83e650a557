#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include "WindowEventWatcher.h"

class QQuickItem;

namespace pelko {

// Return and Enter press the button that has the keyboard focus, as Space does: Qt Quick's
// buttons take Space only. The key is handed to the button as a Space press and release, so
// that it is pressed, released and clicked (or toggled) the one way a click does it. A
// shortcut bound to Return (a sheet's default button) still comes first, since shortcuts are
// matched before a key press is delivered. Main thread.
class ReturnPressesButton : public pelko::WindowEventWatcher {
    Q_OBJECT
    QML_ELEMENT
public:
    using WindowEventWatcher::WindowEventWatcher;


    // Whether Return on this item presses it.
    static bool pressesOnReturn(const QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
};

} // namespace pelko
