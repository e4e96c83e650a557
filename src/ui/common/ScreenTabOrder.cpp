#include "ScreenTabOrder.h"

#include "InnermostEscape.h"

#include <QFocusEvent>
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

// A web page is one stop: its links and fields are the page's own to walk.
bool isWebPage(const QQuickItem *item)
{
    return item->inherits("QQuickWebEngineView");
}

QQuickItem *webPageOf(QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (isWebPage(item))
            return item;
    }
    return nullptr;
}

// Where KeyNavigation names a control for Tab (or Shift+Tab), that is where it goes.
bool navigatesTab(const QQuickItem *item, bool backwards)
{
    for (const QObject *child : item->children()) {
        if (child->inherits("QQuickKeyNavigationAttached"))
            return child->property(backwards ? "backtab" : "tab").value<QQuickItem *>() != nullptr;
    }
    return false;
}

// An editor of several lines that Tab does not leave types it.
bool typesTab(const QQuickItem *item)
{
    return item->inherits("QQuickTextEdit") && !item->activeFocusOnTab() && !item->property("readOnly").toBool();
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
    if (isWebPage(item))
        return group;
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

qreal area(const QRectF &box)
{
    return box.width() * box.height();
}

// `guests` are parts laid over this group from outside it (a button floated over a page by a
// layer of the window): they are walked with the group's own parts, where they stand.
void flatten(const Group &group, QList<QQuickItem *> &out, const QList<const Group *> &guests = {})
{
    if (group.stop)
        out.append(group.item);
    QList<const Group *> parts;
    parts.reserve(group.children.size() + guests.size());
    for (const Group &child : group.children)
        parts.append(&child);
    parts.append(guests);
    QList<QRectF> boxes;
    boxes.reserve(parts.size());
    for (const Group *part : parts)
        boxes.append(placeOf(*part, group.own));
    // A part lying wholly over a larger part with controls of its own is walked inside it.
    const auto covers = [&](qsizetype host, qsizetype part) {
        return host != part && !parts[host]->children.isEmpty() && area(boxes[host]) > area(boxes[part]) &&
               boxes[host].adjusted(-1, -1, 1, 1).contains(boxes[part]);
    };
    QList<bool> covered(parts.size(), false);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        for (qsizetype j = 0; j < parts.size() && !covered[i]; ++j)
            covered[i] = covers(j, i);
    }
    QList<QList<const Group *>> hosted(parts.size());
    QList<QRectF> placed;
    QList<qsizetype> placedParts;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        qsizetype host = -1;
        for (qsizetype j = 0; j < parts.size() && covered[i]; ++j) {
            if (!covered[j] && covers(j, i) && (host < 0 || area(boxes[j]) < area(boxes[host])))
                host = j;
        }
        if (host >= 0) {
            hosted[host].append(parts[i]);
        } else {
            placed.append(boxes[i]);
            placedParts.append(i);
        }
    }
    for (const int at : ScreenTabOrder::readingOrder(placed))
        flatten(*parts[placedParts[at]], out, hosted[placedParts[at]]);
}

bool inside(const QQuickItem *scope, const QQuickItem *item)
{
    return item && (item == scope || scope->isAncestorOf(item));
}

} // namespace

void ScreenTabOrder::windowReplaced(QQuickWindow *previous)
{
    if (previous)
        disconnect(previous, nullptr, this, nullptr);
    m_leftPage = nullptr;
    m_ringAfterPopup.setWindow(window());
    if (window())
        connect(window(), &QQuickWindow::activeFocusItemChanged, this, &ScreenTabOrder::focusMoved);
}

// Tab has left a web page in Qt's own order of the items: the walk goes on from the page.
void ScreenTabOrder::focusMoved()
{
    QPointer<QQuickItem> page = m_leftPage;
    m_leftPage = nullptr;
    if (!page || !window() || webPageOf(window()->activeFocusItem()) == page)
        return;
    // After Qt has finished its own move, never inside it.
    QMetaObject::invokeMethod(this, [this, page, backwards = m_leftBackwards] {
        if (page && window() && webPageOf(window()->activeFocusItem()) != page)
            step(window(), m_home, backwards, page);
    }, Qt::QueuedConnection);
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

QQuickItem *ScreenTabOrder::keepsTab(QQuickItem *focus)
{
    if (!focus)
        return nullptr;
    if (QQuickItem *page = webPageOf(focus))
        return page;
    if (typesTab(focus) || navigatesTab(focus, false) || navigatesTab(focus, true))
        return focus;
    return nullptr;
}

bool ScreenTabOrder::step(QQuickWindow *window, QQuickItem *home, bool backwards, QQuickItem *from)
{
    const QList<QQuickItem *> all = walk(window, home);
    if (all.isEmpty())
        return false;
    qsizetype at = -1;
    for (QQuickItem *item = from ? from : window->activeFocusItem(); item && at < 0; item = item->parentItem())
        at = all.indexOf(item);
    const auto after = [backwards](const QList<QQuickItem *> &list, qsizetype index) {
        return index < 0 ? (backwards ? list.size() - 1 : 0) : (index + (backwards ? list.size() - 1 : 1)) % list.size();
    };
    const Qt::FocusReason reason = backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason;
    QQuickItem *target = all[after(all, at)];
    target->forceActiveFocus(reason);
    // A control that shows only while the one it follows has not the keys (a button inside a
    // field, hidden while the field is edited) is the next stop once it shows.
    if (at >= 0) {
        const QList<QQuickItem *> now = walk(window, home);
        const qsizetype was = now.indexOf(all[at]);
        if (was >= 0 && now.contains(target)) {
            QQuickItem *shown = now[after(now, was)];
            if (shown != target && !all.contains(shown))
                shown->forceActiveFocus(reason);
        }
    }
    return true;
}

bool ScreenTabOrder::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched != window()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
            m_leftPage = webPageOf(qobject_cast<QQuickItem *>(watched));
            m_leftBackwards = reason == Qt::BacktabFocusReason;
        }
        watched->removeEventFilter(this);
        return false;
    }
    if (watched != window() || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (others != Qt::NoModifier)
        return false;
    const bool backwards = key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && key->modifiers() & Qt::ShiftModifier);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return false;
    QQuickItem *focus = window()->activeFocusItem();
    if (QQuickItem *keeper = keepsTab(focus)) {
        // The page hands the keys on by itself, later, in Qt's order: its last control's
        // losing them says where the walk goes on from.
        if (isWebPage(keeper))
            focus->installEventFilter(this);
        return false;
    }
    if (!step(window(), m_home, backwards))
        return false;
    key->accept();
    return true;
}

} // namespace pelko
