/*
 * Filters a window's key presses and hands Escape to the topmost shown popup. shownPopups() finds
 * the popups among the window's child objects and orders them through popupItem(); eventFilter()
 * takes the last one and either lets the key through to it, or closes it and swallows the key.
 */
#include "InnermostEscape.h"

#include <QKeyEvent>
#include <QQuickItem>

#include <algorithm>

namespace pelko {
namespace {

// QQuickPopup::CloseOnEscape.
constexpr int closesOnEscape = 0x10;

} // namespace

QQuickItem *InnermostEscape::popupItem(const QObject *popup)
{
    // The popup's own item is reached as the parent of its content or, failing that, of its
    // background.
    for (const char *part : {"contentItem", "background"}) {
        if (auto *item = popup->property(part).value<QQuickItem *>(); item && item->parentItem())
            return item->parentItem();
    }
    return nullptr;
}

QList<QObject *> InnermostEscape::shownPopups(const QQuickWindow *window)
{
    struct Shown {
        QObject *popup;
        qreal z;
        qsizetype order;
    };
    QList<Shown> shown;
    for (QObject *object : window->findChildren<QObject *>()) {
        if (!object->inherits("QQuickPopup") || object->inherits("QQuickToolTip"))
            continue;
        if (!object->property("visible").toBool())
            continue;
        QQuickItem *item = popupItem(object);
        QQuickItem *overlay = item ? item->parentItem() : nullptr;
        // Position among the overlay's children breaks ties in z, a later sibling being drawn on
        // top; -1 sorts a popup without an overlay below its equals.
        shown.append({object, object->property("z").toReal(), overlay ? overlay->childItems().indexOf(item) : -1});
    }
    std::stable_sort(shown.begin(), shown.end(), [](const Shown &a, const Shown &b) {
        return a.z != b.z ? a.z < b.z : a.order < b.order;
    });
    QList<QObject *> popups;
    for (const Shown &each : shown)
        popups.append(each.popup);
    return popups;
}

bool InnermostEscape::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != window() || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Escape)
        return false;
    const QList<QObject *> popups = shownPopups(window());
    if (popups.isEmpty())
        return false;
    QObject *innermost = popups.last();
    // A popup holding the focus takes its own keys, Escape among them.
    QQuickItem *item = popupItem(innermost);
    QQuickItem *focus = window()->activeFocusItem();
    // Only a fully opened popup gets the key itself; during its transitions the press is swallowed
    // below even if it holds the focus.
    if (innermost->property("opened").toBool() && item && focus && (focus == item || item->isAncestorOf(focus)))
        return false;
    if (innermost->property("closePolicy").toInt() & closesOnEscape)
        QMetaObject::invokeMethod(innermost, "close");
    // Swallowed even when the popup's policy keeps it open, so nothing behind it reacts.
    key->accept();
    return true;
}

} // namespace pelko
