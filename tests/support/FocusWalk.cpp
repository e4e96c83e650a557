/*
 * Walks the keyboard focus through a window and measures how each stop shows it. walkFocus presses
 * the key, lets the screen settle and records the focused item; for each stop it asks inSight
 * about geometry and focusInk about pixels. focusInk moves the focus away and back again, so the
 * next key press starts from the stop just measured. The results are judged afterwards through
 * FocusWalk.
 */
#include "support/FocusWalk.h"

#include "support/ScreenshotHarness.h"

#include <QImage>
#include <QQuickWindow>
#include <QTest>

#include <cstdlib>
#include <memory>

namespace pelko::test {
namespace {

QString nameOf(const QQuickItem *item)
{
    return item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
}

QImage drawn(ScreenshotHarness &screen)
{
    screen.settle();
    return screen.window()->grabWindow().convertToFormat(QImage::Format_RGB32);
}

} // namespace

QStringList FocusWalk::names() const
{
    QStringList out;
    for (const FocusStop &stop : stops)
        out << stop.name;
    return out;
}

// A stop is listed once: one with too little ink is reported for that alone, even when it is out
// of sight as well.
QStringList FocusWalk::unmarked(int minimumInk) const
{
    QStringList out;
    for (const FocusStop &stop : stops) {
        if (stop.focusInk < minimumInk)
            out << QStringLiteral("%1 (no focus shown: %2)").arg(stop.name).arg(stop.focusInk);
        else if (!stop.inSight)
            out << QStringLiteral("%1 (out of sight)").arg(stop.name);
    }
    return out;
}

bool inSight(const QQuickItem *item)
{
    if (!item || !item->window() || !item->isVisible())
        return false;
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    const QRectF window(0, 0, item->window()->width(), item->window()->height());
    // Half a pixel of slack keeps rounding in the scene mapping from failing an item that exactly
    // fills its window or clipping parent.
    if (!window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
        return false;
    for (const QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
        if (at->clip() && !at->mapRectToScene(at->boundingRect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
            return false;
    }
    return true;
}

// The item must already hold the focus when this is called, because the first picture is taken
// before any focus change. Returns 0 when the item or window is missing.
int focusInk(ScreenshotHarness &screen, QQuickItem *item, QQuickItem *away)
{
    QQuickWindow *window = screen.window();
    if (!item || !window)
        return 0;
    // A plain item of its own: the content item is a focus scope that hands the focus back.
    std::unique_ptr<QQuickItem> spare;
    if (!away) {
        spare = std::make_unique<QQuickItem>(window->contentItem());
        away = spare.get();
    }
    const QImage focused = drawn(screen);
    away->forceActiveFocus(Qt::OtherFocusReason);
    const QImage unfocused = drawn(screen);
    item->forceActiveFocus(Qt::TabFocusReason);
    screen.settle();
    // Six units on each side take in a ring drawn outside the item: a 100 by 30 item is compared
    // over 112 by 42, cut to the picture.
    const QRect around = item->mapRectToScene(item->boundingRect()).adjusted(-6, -6, 6, 6).toAlignedRect()
                             .intersected(focused.rect());
    int changed = 0;
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            const QColor a = focused.pixelColor(x, y);
            const QColor b = unfocused.pixelColor(x, y);
            // A pixel counts when its three channel differences add up to more than 60: 20 on each
            // channel does not count, 21 on each does.
            changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
        }
    }
    return changed;
}

FocusWalk walkFocus(ScreenshotHarness &screen, int limit, Qt::Key key, const std::function<bool(QQuickItem *)> &until,
                    QQuickItem *away, const QString &prefix)
{
    FocusWalk walk;
    QQuickWindow *window = screen.window();
    if (!window)
        return walk;
    QQuickItem *start = window->activeFocusItem();
    QQuickItem *previous = start;
    for (int press = 0; press < limit; ++press) {
        QTest::keyClick(window, key);
        screen.settle();
        QQuickItem *focus = window->activeFocusItem();
        if (!focus)
            break;
        if (focus == start || (!walk.stops.isEmpty() && focus == walk.stops.first().item)) {
            walk.cameBack = true;
            break;
        }
        // An item that meets the until condition ends the walk without being recorded as a stop.
        if (focus == previous || (until && until(focus)))
            break;
        // Keeps the item that really holds the focus, before the control may take its place below,
        // since the next press is compared with the window's own focus item.
        previous = focus;
        // A control's content item that holds its focus (a spin box's) stands for the control.
        QQuickItem *parent = focus->parentItem();
        if (parent && parent->inherits("QQuickControl") && parent->property("contentItem").value<QQuickItem *>() == focus)
            focus = parent;
        FocusStop stop{focus, nameOf(focus)};
        stop.inSight = inSight(focus);
        // Grabbed before the measurement, while the focus is still where the key put it.
        screen.grab(QStringLiteral("%1%2_%3").arg(prefix).arg(walk.stops.size() + 1).arg(stop.name));
        stop.focusInk = focusInk(screen, focus, away);
        walk.stops << stop;
    }
    return walk;
}

} // namespace pelko::test
