/*
 * Follows a window's active focus item and scrolls the Flickables around it. Each focus change
 * leads to reveal(), which walks up the parents and asks scrolledTo() for a new position on each
 * axis.
 */
#include "FocusInSight.h"

#include <QQuickItem>

#include <algorithm>

namespace pelko {
namespace {

// Room for the focus ring, drawn a few pixels outside the control.
constexpr qreal ringRoom = 6;

} // namespace

void FocusInSight::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    // Without this, focus changes in the former window would go on scrolling.
    disconnect(m_connection);
    m_window = window;
    if (m_window) {
        m_connection = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, [this] {
            if (m_window)
                reveal(m_window->activeFocusItem());
        });
    }
    emit windowChanged();
}

qreal FocusInSight::scrolledTo(qreal position, qreal extent, qreal start, qreal end, qreal origin, qreal length)
{
    qreal to = position;
    // An item longer than the view shows its start. Otherwise the nearer edge decides: a view of
    // 100 at 0 moves to 80 for an item at 150 to 180.
    if (end - start > extent || start < position)
        to = start;
    else if (end > position + extent)
        to = end - extent;
    // Content shorter than the view would put the last position before the origin; max() keeps the
    // clamp's bounds in order.
    const qreal last = std::max(origin, origin + length - extent);
    return std::clamp(to, origin, last);
}

void FocusInSight::reveal(QQuickItem *item)
{
    if (!item || !item->isVisible())
        return;
    // Innermost view first: once it has scrolled, the next one out maps the item at its new place.
    for (QQuickItem *view = item->parentItem(); view; view = view->parentItem()) {
        if (!view->inherits("QQuickFlickable"))
            continue;
        auto *content = view->property("contentItem").value<QQuickItem *>();
        if (!content || !content->isAncestorOf(item))
            continue;
        const QRectF shown = item->mapRectToItem(content, QRectF(0, 0, item->width(), item->height()))
                                 .adjusted(-ringRoom, -ringRoom, ringRoom, ringRoom);
        const qreal y = scrolledTo(view->property("contentY").toReal(), view->height(), shown.top(), shown.bottom(),
                                   view->property("originY").toReal(), view->property("contentHeight").toReal());
        const qreal x = scrolledTo(view->property("contentX").toReal(), view->width(), shown.left(), shown.right(),
                                   view->property("originX").toReal(), view->property("contentWidth").toReal());
        view->setProperty("contentY", y);
        view->setProperty("contentX", x);
    }
}

} // namespace pelko
