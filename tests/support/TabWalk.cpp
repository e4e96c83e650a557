#include "TabWalk.h"

#include "HandInput.h"
#include "ScreenshotHarness.h"
#include "common/Darkroom.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <algorithm>

namespace pelko::test {
namespace {

// The outermost item of the popup (or window) that holds `item`.
QQuickItem *regionOf(QQuickItem *item)
{
    QQuickItem *region = item;
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->inherits("QQuickPopupItem"))
            return up;
        region = up;
    }
    return region;
}

QString nameOf(QQuickItem *item)
{
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            return up->objectName() + (up == item ? QString() : QStringLiteral(">") + item->metaObject()->className());
    }
    return QString::fromLatin1(item->metaObject()->className());
}

int amberAround(const QImage &image, const QRectF &r)
{
    const QColor amber = Darkroom::amber();
    const QRect band = r.adjusted(-5, -5, 5, 5).toAlignedRect().intersected(image.rect());
    const QRect inner = r.adjusted(1, 1, -1, -1).toAlignedRect();
    int count = 0;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        for (int x = band.left(); x <= band.right(); ++x) {
            if (inner.contains(x, y))
                continue;
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - amber.red()) <= 40 && qAbs(c.green() - amber.green()) <= 40 &&
                qAbs(c.blue() - amber.blue()) <= 40)
                ++count;
        }
    }
    return count;
}

} // namespace

QList<TabStop> walkWithTab(ScreenshotHarness &screen, QQuickItem *within, int maxStops, bool backwards)
{
    QList<TabStop> stops;
    QQuickWindow *window = screen.window();
    if (!window)
        return stops;
    QQuickItem *region = within ? regionOf(within) : window->contentItem();
    screen.settle();
    const QImage before = screen.grab().copy();
    QQuickItem *first = nullptr;
    int lastInk = 0;
    for (int i = 0; i < maxStops; ++i) {
        QTest::keyClick(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab);
        QQuickItem *focus = window->activeFocusItem();
        if (!focus)
            break;
        if (focus == first)
            break;
        if (!first)
            first = focus;
        screen.settle();
        const QImage now = screen.grab();
        // The stop before has the keys no more: where its ring was is compared with this
        // picture too, for a control that had the keys already when the walk began.
        if (!stops.isEmpty()) {
            TabStop &last = stops.last();
            last.ringInk = std::max(last.ringInk, lastInk - amberAround(now, last.rect));
        }
        TabStop stop;
        stop.name = nameOf(focus);
        stop.rect = screen.sceneRect(focus);
        stop.inside = focus == region || region->isAncestorOf(focus);
        lastInk = amberAround(now, stop.rect);
        stop.ringInk = lastInk - amberAround(before, stop.rect);
        stops << stop;
    }
    if (!stops.isEmpty()) {
        screen.settle();
        TabStop &last = stops.last();
        last.ringInk = std::max(last.ringInk, lastInk - amberAround(screen.grab(), last.rect));
    }
    return stops;
}

TabSearch tabUntil(ScreenshotHarness &screen, const std::function<bool(QQuickItem *)> &wanted, int maxStops,
                   bool backwards)
{
    TabSearch search;
    QQuickWindow *window = screen.window();
    if (!window)
        return search;
    screen.settle();
    const QImage before = screen.grab().copy();
    for (int i = 0; i < maxStops; ++i) {
        handKey(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab);
        QQuickItem *focus = window->activeFocusItem();
        if (!focus)
            break;
        TabStop stop;
        stop.name = nameOf(focus);
        stop.rect = screen.sceneRect(focus);
        stop.inside = true; // no region is kept here
        search.reached = wanted(focus);
        if (search.reached) {
            screen.settle();
            stop.ringInk = amberAround(screen.grab(), stop.rect) - amberAround(before, stop.rect);
        }
        search.stops << stop;
        if (search.reached)
            break;
    }
    return search;
}

QString stopNames(const QList<TabStop> &stops)
{
    QStringList names;
    for (const TabStop &stop : stops)
        names << QStringLiteral("%1(%2%3)").arg(stop.name).arg(stop.ringInk).arg(stop.inside ? "" : ", outside");
    return names.join(QStringLiteral(", "));
}

} // namespace pelko::test
