#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include "WindowEventWatcher.h"

namespace pelko {

// Gives the ring back to the control reached with Tab when a popup it opened (a card, a menu, a
// popover, or a panel opened from a card) is closed by the keyboard. Qt hands the keys back with
// the popup's own reason, which draws no ring, so the control would hold the keys unseen. Each
// layer (the window, and each popup over it) keeps the control it last reached with Tab; the
// control takes its ring back when the keys return to it from another layer. A press of a mouse
// button forgets them all: a popup the mouse opened or closed gives the keys back without the
// ring, as after a click. Main thread.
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
    struct Layer {
        QPointer<const QQuickItem> popup; // null for the window itself
        QPointer<QQuickItem> reached;
        bool keysAway = false;
    };
    Layer &layerOf(const QQuickItem *popup);
    void focusMoved();

    QMetaObject::Connection m_focusConnection;
    Layer m_windowLayer;
    QList<Layer> m_popupLayers;
    // The popup the keys were last in (null: the window), and whether they were in one.
    QPointer<const QQuickItem> m_lastPopup;
    bool m_lastInPopup = false;
};

} // namespace pelko
