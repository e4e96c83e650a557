#include "FocusInSight.h"

#include <QQuickWindow>

#include <algorithm>

namespace pelko {

void FocusInSight::setFlickable(QQuickItem *flickable)
{
    if (m_flickable == flickable)
        return;
    if (m_flickable)
        disconnect(m_flickable, nullptr, this, nullptr);
    m_flickable = flickable;
    if (m_flickable)
        connect(m_flickable, &QQuickItem::windowChanged, this, &FocusInSight::watchWindow);
    watchWindow();
    emit flickableChanged();
}

void FocusInSight::watchWindow()
{
    QQuickWindow *window = m_flickable ? m_flickable->window() : nullptr;
    if (window == m_window)
        return;
    disconnect(m_focusConnection);
    m_window = window;
    if (m_window)
        m_focusConnection = connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusInSight::focusMoved);
}

void FocusInSight::focusMoved()
{
    if (m_window)
        reveal(m_window->activeFocusItem());
}

qreal FocusInSight::contentYShowing(qreal contentY, qreal viewHeight, qreal contentHeight, qreal top, qreal bottom,
                                    qreal margin)
{
    const qreal highest = std::max<qreal>(0, contentHeight - viewHeight);
    qreal y = contentY;
    if (bottom - top + 2 * margin > viewHeight)
        y = top - margin; // taller than the view: its top shows
    else if (top - margin < contentY)
        y = top - margin;
    else if (bottom + margin > contentY + viewHeight)
        y = bottom + margin - viewHeight;
    return std::clamp<qreal>(y, 0, highest);
}

void FocusInSight::reveal(QQuickItem *item)
{
    if (!m_flickable || !item)
        return;
    auto *content = m_flickable->property("contentItem").value<QQuickItem *>();
    if (!content || item == m_flickable || !content->isAncestorOf(item))
        return;
    const QRectF rect = item->mapRectToItem(content, item->boundingRect());
    const qreal contentY = m_flickable->property("contentY").toReal();
    const qreal wanted = contentYShowing(contentY, m_flickable->height(), m_flickable->property("contentHeight").toReal(),
                                         rect.top(), rect.bottom());
    if (!qFuzzyCompare(wanted + 1, contentY + 1))
        m_flickable->setProperty("contentY", wanted);
}

} // namespace pelko
