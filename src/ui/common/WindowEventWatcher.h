#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace pelko {

// Sees one window's events (its keys, its mouse buttons) before the window's items do, through
// `eventFilter`; the window is set from QML, or by the owner. Main thread.
class WindowEventWatcher : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
public:
    using QObject::QObject;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

signals:
    void windowChanged();

protected:
    // The watched window has changed from `previous` (null at first); called before
    // windowChanged.
    virtual void windowReplaced(QQuickWindow *previous) { Q_UNUSED(previous) }

private:
    QPointer<QQuickWindow> m_window;
};

} // namespace pelko
