#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace pelko {

// Keeps a window's keyboard focus on its key area: a click on a button, a tab or any other
// control that takes the focus hands it back, so that the window's key table goes on acting
// instead of the control. Focus stays where the user types (an editable text field), inside
// an open popup or menu (its own keys: Escape closes it), and on a control reached with Tab.
// A focused control that is hidden (its popup closed) also hands the focus back.
// While a mouse button is held the pressed control keeps the focus (a Qt Quick button drops a
// press that loses it): the focus comes back once the button is released. A click outside the
// focused text field ends its editing, as a click elsewhere ends a rename; a click anywhere
// while a control reached with Tab has the focus gives the keys back to the window. A
// menu or popover opened from a control reached with Tab gives the focus back to it on closing.
// Main thread.
class KeyFocusKeeper : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *keys READ keys WRITE setKeys NOTIFY keysChanged)
public:
    using QObject::QObject;

    QQuickItem *keys() const { return m_keys; }
    void setKeys(QQuickItem *keys);

    // Whether the focus may stay on this item rather than return to the key area.
    static bool keepsFocus(const QQuickItem *item, const QQuickItem *keys);
    // Whether the window's keys are being typed into a text field: the keys it leaves (an
    // arrow at the end of its text) are not for the window's key table.
    Q_INVOKABLE bool isTyping() const;

signals:
    void keysChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void focusMoved();
    void reclaimLater();
    void reclaim();
    bool backFromPopup(const QQuickItem *item) const;

    QPointer<QQuickItem> m_keys;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_watched;
    // The text field or control reached with Tab that a press outside it leaves, once the
    // button is up.
    QPointer<QQuickItem> m_focusEndsOnRelease;
    // The control last reached with Tab, which takes the focus back from a popup it opened.
    QPointer<QQuickItem> m_reachedByKeyboard;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_visibleConnection;
    bool m_reclaimQueued = false;
};

} // namespace pelko
