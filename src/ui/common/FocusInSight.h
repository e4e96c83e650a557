#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace pelko {

// Keeps the control that holds the keyboard focus in sight inside a scrolling view: when Tab
// (or anything else) gives the focus to an item inside the view's content, the view scrolls the
// least that shows the item whole, with a margin. `reveal` does the same for any item of the
// content (the chosen row of a list that holds the focus as a whole). Main thread.
class FocusInSight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *flickable READ flickable WRITE setFlickable NOTIFY flickableChanged)
public:
    using QObject::QObject;

    QQuickItem *flickable() const { return m_flickable; }
    void setFlickable(QQuickItem *flickable);

    Q_INVOKABLE void reveal(QQuickItem *item);

    // The content position that shows [top, bottom] (content coordinates) in a view of
    // `viewHeight` over content of `contentHeight`, moving as little as it can from `contentY`.
    static qreal contentYShowing(qreal contentY, qreal viewHeight, qreal contentHeight, qreal top, qreal bottom,
                                 qreal margin = 12);

signals:
    void flickableChanged();

private:
    void watchWindow();
    void focusMoved();

    QPointer<QQuickItem> m_flickable;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_focusConnection;
};

} // namespace pelko
