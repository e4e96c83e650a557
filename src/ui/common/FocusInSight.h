#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace pelko {

// Scrolls the control that takes the keyboard focus in `window` into sight: every scroll view
// (Flickable) it lies in moves, as little as it can, until the control and the ring around it
// show. Tab so never lands on a control hidden below the fold of a panel. `bringIntoSight` does
// the same for any item (the chosen row of a list that holds the focus as a whole). Main thread.
class FocusInSight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
public:
    using QObject::QObject;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    // The content position that shows [start, end) of the content in a view `extent` long that
    // shows from `position` on now; the content runs from `origin` for `length`.
    static qreal scrolledTo(qreal position, qreal extent, qreal start, qreal end, qreal origin, qreal length);
    // Moves the scroll views around `item` until it shows.
    static void reveal(QQuickItem *item);
    Q_INVOKABLE void bringIntoSight(QQuickItem *item) const { reveal(item); }

signals:
    void windowChanged();

private:
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_connection;
};

} // namespace pelko
