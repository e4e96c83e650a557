#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace pelko {

// Return and Enter press the button that has the keyboard focus, as Space does: Qt Quick's
// buttons take Space only. The key is handed to the button as a Space press and release, so
// that it is pressed, released and clicked (or toggled) the one way a click does it. A
// shortcut bound to Return (a sheet's default button) still comes first, since shortcuts are
// matched before a key press is delivered. Main thread.
class ReturnPressesButton : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
public:
    using QObject::QObject;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // Whether Return on this item presses it.
    static bool pressesOnReturn(const QQuickItem *item);

signals:
    void windowChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
};

} // namespace pelko
