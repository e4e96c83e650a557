#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include "WindowEventWatcher.h"

namespace pelko {

// Gives the ring back to the control reached with Tab when a popup it opened (a card, a menu, a
// popover) is closed by the keyboard. Qt hands the keys back with the popup's own reason, which
// draws no ring, so the control would hold the keys unseen. A press of a mouse button since the
// popup took the keys means the mouse closed it: the control then takes the keys back without
// the ring, as after a click. Main thread.
class RingAfterPopup : public pelko::WindowEventWatcher {
public:
    using WindowEventWatcher::WindowEventWatcher;

    // Whether the item lies on the window's overlay, in a popup or menu.
    static bool isInPopup(const QQuickItem *item);
    // Whether the item took the keys from Tab, Shift+Tab or a shortcut: it shows its ring.
    static bool cameByKeyboard(const QQuickItem *item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void windowReplaced(QQuickWindow *previous) override;

private:
    void focusMoved();

    QMetaObject::Connection m_focusConnection;
    // The control outside popups that last took the keys from the keyboard.
    QPointer<QQuickItem> m_reachedByKeyboard;
    quint64 m_presses = 0;
    quint64 m_pressesWhenPopupTookKeys = 0;
    bool m_popupHasKeys = false;
};

} // namespace pelko
