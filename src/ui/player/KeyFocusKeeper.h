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
// A focused control that is hidden (its popup closed) also hands the focus back. Main thread.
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

private:
    void watchWindow();
    void focusMoved();
    void reclaimLater();
    void reclaim();

    QPointer<QQuickItem> m_keys;
    QPointer<QQuickWindow> m_window;
    QPointer<QQuickItem> m_watched;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_visibleConnection;
    bool m_reclaimQueued = false;
};

} // namespace pelko
