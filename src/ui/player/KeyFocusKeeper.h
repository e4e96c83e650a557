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
// focused text field ends its editing, as a click elsewhere ends a rename. Main thread.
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

signals:
    void keysChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindow();
    void focusMoved();
    void reclaimLater();
    void reclaim();

    QPointer<QQuickItem> m_keys;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_watched;
    // The text field that a press outside it ends, once the button is up.
    QPointer<QQuickItem> m_editEndsOnRelease;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_visibleConnection;
    bool m_reclaimQueued = false;
};

} // namespace pelko
