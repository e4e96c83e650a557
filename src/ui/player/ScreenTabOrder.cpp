#include "ScreenTabOrder.h"

#include "InnermostEscape.h"

#include <QKeyEvent>

#include <algorithm>

namespace pelko {
namespace {

bool isStop(const QQuickItem *item)
{
    // A control that takes no room until it has the keys (a close button shown by its focus)
    // is a stop too.
    return item->activeFocusOnTab() && item->isVisible() && item->isEnabled();
}

// Popups are walked on their own, while they hold the keys.
bool isPopupLayer(const QQuickItem *item)
{
    return item->inherits("QQuickPopupItem") || item->inherits("QQuickOverlay");
}

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// A subtree with the stops in it: the box they take on screen, and the item's own.
struct Group {
    QQuickItem *item = nullptr;
    bool stop = false;
    QRectF stops;
    QRectF own;
    QList<Group> children;
};

Group gather(QQuickItem *item)
{
    Group group{item, isStop(item), {}, sceneRect(item), {}};
    if (group.stop)
        group.stops = group.own;
    for (QQuickItem *child : item->childItems()) {
        if (!child->isVisible() || isPopupLayer(child))
            continue;
        Group inner = gather(child);
        if (!inner.stop && inner.children.isEmpty())
            continue;
        group.stops = group.stops.isNull() ? inner.stops : group.stops.united(inner.stops);
        group.children.append(std::move(inner));
    }
    // A scrolled list stands where its view is, whatever lies scrolled out of it.
    if (item->inherits("QQuickFlickable") && !group.children.isEmpty())
        group.stops = group.own;
    return group;
}

// Where a part of `parent` stands: a panel or bar by its own bounds (a column whose only
// control sits at its foot still stands beside the column to its right), a part that fills
// its parent or lets its controls stray outside it by where its controls are.
QRectF placeOf(const Group &child, const QRectF &parent)
{
    const QRectF own = child.own;
    const bool fills = own.width() >= 0.9 * parent.width() && own.height() >= 0.9 * parent.height();
    if (own.isEmpty() || fills || !own.adjusted(-2, -2, 2, 2).contains(child.stops))
        return child.stops;
    return own;
}

void flatten(const Group &group, QList<QQuickItem *> &out)
{
    if (group.stop)
        out.append(group.item);
    QList<QRectF> boxes;
    boxes.reserve(group.children.size());
    for (const Group &child : group.children)
        boxes.append(placeOf(child, group.own));
    for (const int at : ScreenTabOrder::readingOrder(boxes))
        flatten(group.children[at], out);
}

bool inside(const QQuickItem *scope, const QQuickItem *item)
{
    return item && (item == scope || scope->isAncestorOf(item));
}

} // namespace

void ScreenTabOrder::setWindow(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    emit windowChanged();
}

void ScreenTabOrder::setHome(QQuickItem *home)
{
    if (m_home == home)
        return;
    m_home = home;
    emit homeChanged();
}

QList<int> ScreenTabOrder::readingOrder(const QList<QRectF> &boxes)
{
    QList<int> byTop(boxes.size());
    for (int i = 0; i < boxes.size(); ++i)
        byTop[i] = i;
    std::stable_sort(byTop.begin(), byTop.end(), [&](int a, int b) {
        return boxes[a].top() != boxes[b].top() ? boxes[a].top() < boxes[b].top() : boxes[a].left() < boxes[b].left();
    });
    const auto sameRow = [&](const QRectF &anchor, const QRectF &box) {
        const qreal overlap = std::min(anchor.bottom(), box.bottom()) - std::max(anchor.top(), box.top());
        return overlap >= 0 && overlap >= 0.5 * std::min(anchor.height(), box.height());
    };
    QList<bool> placed(boxes.size(), false);
    QList<int> order;
    order.reserve(boxes.size());
    for (qsizetype i = 0; i < byTop.size(); ++i) {
        if (placed[byTop[i]])
            continue;
        const QRectF anchor = boxes[byTop[i]];
        QList<int> row;
        for (qsizetype j = i; j < byTop.size(); ++j) {
            const int at = byTop[j];
            if (!placed[at] && (j == i || sameRow(anchor, boxes[at]))) {
                row.append(at);
                placed[at] = true;
            }
        }
        std::stable_sort(row.begin(), row.end(), [&](int a, int b) {
            if (boxes[a].left() != boxes[b].left())
                return boxes[a].left() < boxes[b].left();
            return boxes[a].top() != boxes[b].top() ? boxes[a].top() < boxes[b].top() : a < b;
        });
        order.append(row);
    }
    return order;
}

QList<QQuickItem *> ScreenTabOrder::stops(QQuickItem *root)
{
    QList<QQuickItem *> out;
    if (root)
        flatten(gather(root), out);
    return out;
}

QList<QQuickItem *> ScreenTabOrder::walk(QQuickWindow *window, QQuickItem *home)
{
    if (!window)
        return {};
    const QList<QObject *> popups = InnermostEscape::shownPopups(window);
    const QQuickItem *focus = window->activeFocusItem();
    QObject *scope = nullptr;
    for (auto it = popups.crbegin(); it != popups.crend() && !scope; ++it) {
        if (const QQuickItem *item = InnermostEscape::popupItem(*it); item && inside(item, focus))
            scope = *it;
    }
    // A sheet takes the keys though the focus stayed behind it.
    for (auto it = popups.crbegin(); it != popups.crend() && !scope; ++it) {
        if ((*it)->property("modal").toBool())
            scope = *it;
    }
    if (scope) {
        if (scope->inherits("QQuickMenu"))
            return {};
        return stops(InnermostEscape::popupItem(scope));
    }
    QList<QQuickItem *> all = stops(window->contentItem());
    if (home && home->isVisible() && home->window() == window) {
        all.removeAll(home);
        all.prepend(home);
    }
    return all;
}

bool ScreenTabOrder::step(QQuickWindow *window, QQuickItem *home, bool backwards)
{
    const QList<QQuickItem *> all = walk(window, home);
    if (all.isEmpty())
        return false;
    qsizetype at = -1;
    for (QQuickItem *item = window->activeFocusItem(); item && at < 0; item = item->parentItem())
        at = all.indexOf(item);
    const qsizetype count = all.size();
    const qsizetype next = at < 0 ? (backwards ? count - 1 : 0) : (at + (backwards ? count - 1 : 1)) % count;
    all[next]->forceActiveFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

bool ScreenTabOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (others != Qt::NoModifier)
        return false;
    const bool backwards = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    if (!step(m_window, m_home, backwards))
        return false;
    key->accept();
    return true;
}

} // namespace pelko
