#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include "WindowEventWatcher.h"

namespace pelko {

// Gives a window's Escape to its innermost open menu, popover or sheet, and to nothing behind
// it. A popup that closes on Escape is closed though the keyboard focus stayed outside it; an
// Escape pressed while the popup is still opening or closing is spent on it. The window's own
// Escape (its key table) so acts only on a press made while no popup was shown. Tool tips do
// not count. Main thread.
class InnermostEscape : public pelko::WindowEventWatcher {
    Q_OBJECT
    QML_ELEMENT
public:
    using WindowEventWatcher::WindowEventWatcher;


    // The popups the window shows, the innermost last.
    static QList<QObject *> shownPopups(const QQuickWindow *window);
    // The item a popup shows itself in, on the window's overlay; null while it has none.
    static QQuickItem *popupItem(const QObject *popup);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
};

} // namespace pelko
