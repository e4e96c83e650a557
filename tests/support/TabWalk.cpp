/*
 * Presses Tab in the harness's window and reads the window's active focus item after a press to
 * learn where the keys went. The ring checks subtract amber pixel counts between two pictures, so
 * amber that belongs to the scene itself cancels out. The order check takes no pictures: it walks
 * full rounds from a start control, then compares names and positions with the caller's table.
 * Pictures and final positions are taken after the window has settled, since focus can change
 * before the new state is drawn.
 */
#include "TabWalk.h"

#include "HandInput.h"
#include "ScreenshotHarness.h"
#include "common/Darkroom.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace pelko::test {
namespace {

// The outermost item of the popup (or window) that holds `item`.
QQuickItem *regionOf(QQuickItem *item)
{
    QQuickItem *region = item;
    // The popup item is matched by class name through the meta-object, so no private Qt header is
    // needed. Without a popup the loop ends at the topmost parent, and a walk then counts the
    // whole window as inside.
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->inherits("QQuickPopupItem"))
            return up;
        region = up;
    }
    return region;
}

QString nameOf(QQuickItem *item)
{
    // An item with its own name gives "okButton"; an unnamed one inside it gives "okButton>" and
    // its class name, which keeps unnamed children of one control apart from the control itself.
    for (QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            return up->objectName() + (up == item ? QString() : QStringLiteral(">") + item->metaObject()->className());
    }
    return QString::fromLatin1(item->metaObject()->className());
}

int amberAround(const QImage &image, const QRectF &r)
{
    const QColor amber = Darkroom::amber();
    // The pixels counted reach five outside the edges and one inside, so amber in the control's
    // middle does not count. A 100 by 40 control at (10, 10) gives a 110 by 50 band at (5, 5) less
    // a 98 by 38 inner part. Clipping to the picture keeps pixelColor() within bounds at the
    // window's edge.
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
        // On the first press `first` is still null, so this cannot match before one stop has been
        // recorded.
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
            // The larger of two differences is kept: amber gained when the keys came, and amber
            // lost when they left. A control focused from the start may show 200 before and 200
            // now, a gain of 0; once the keys leave and 0 remain, the loss gives 200.
            last.ringInk = std::max(last.ringInk, lastInk - amberAround(now, last.rect));
        }
        TabStop stop;
        stop.name = nameOf(focus);
        stop.rect = screen.sceneRect(focus);
        // isAncestorOf() is false for an item and itself, so the region needs its own test.
        stop.inside = focus == region || region->isAncestorOf(focus);
        lastInk = amberAround(now, stop.rect);
        stop.ringInk = lastInk - amberAround(before, stop.rect);
        stops << stop;
    }
    // No later stop measured the last one's loss. If the walk ended by coming round, the ring is
    // gone by now; if it ran out of presses, the ring still shows, the difference is near 0 and
    // the earlier gain stands.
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
    // Coming back to an earlier control does not end this loop, so a control may be listed more
    // than once. When the presses run out, `reached` stays false and the stops tell where the keys
    // went.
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
            // This is the gain alone: a control that already showed its ring before the first
            // press measures about 0 here.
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
    // A stop reads "okButton(212)", or "okButton(212, outside)" when it lies beyond the region.
    for (const TabStop &stop : stops)
        names << QStringLiteral("%1(%2%3)").arg(stop.name).arg(stop.ringInk).arg(stop.inside ? "" : ", outside");
    return names.join(QStringLiteral(", "));
}

namespace {

struct OrderStop {
    QString name;
    QRectF rect;
};

// The control's objectName, else its nearest named ancestor's.
QString controlName(const QQuickItem *item)
{
    // Unlike nameOf(), this adds no type for an unnamed child, so the result can equal a plain
    // name in the caller's table.
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (!up->objectName().isEmpty())
            return up->objectName();
    }
    return QString::fromLatin1(item->metaObject()->className());
}

QQuickItem *webPageOf(QQuickItem *item)
{
    // A null item is accepted and gives null, so the active focus item can be passed without a
    // check. The keys may rest on a child of the view, hence the climb.
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickWebEngineView"))
            return item;
    }
    return nullptr;
}

// Where the item stands in the window with every list around it scrolled to its start: a scrolled
// page moves its controls while they take the keys.
QRectF unscrolledRect(const QQuickItem *item)
{
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (!up->inherits("QQuickFlickable"))
            continue;
        const auto *content = up->property("contentItem").value<QQuickItem *>();
        // A control seen at y 120 in a list with contentY 300 and originY 0 is placed at 420.
        // Subtracting the origin matters because a list view's content need not begin at 0. Nested
        // lists each add their own offset, and items outside the content item, which do not
        // scroll, are left alone.
        if (content && content->isAncestorOf(item))
            rect.translate(up->property("contentX").toReal() - up->property("originX").toReal(),
                           up->property("contentY").toReal() - up->property("originY").toReal());
    }
    return rect;
}

QString listed(const QList<OrderStop> &stops)
{
    QStringList out;
    for (const OrderStop &stop : stops)
        out << QStringLiteral("%1@%2,%3").arg(stop.name).arg(stop.rect.x()).arg(stop.rect.y());
    return out.join(u' ');
}

// The stops of one round from `start`, `start` first, in the order of the keys (Shift+Tab's
// round read backwards), each where it stands once the keys have left it (a field may widen
// while it is edited); empty with a failure when the keys never come back to `start`.
QList<OrderStop> round(ScreenshotHarness &screen, QQuickItem *start, bool backwards)
{
    QQuickWindow *window = screen.window();
    start->forceActiveFocus(Qt::TabFocusReason);
    screen.settle(1);
    QList<OrderStop> stops{{controlName(start), unscrolledRect(start)}};
    // Runs parallel to `stops`, index for index, so both must be appended to together. The guarded
    // pointers turn null if a control is destroyed during the round, and its first measured place
    // is then kept.
    QList<QPointer<QQuickItem>> items{start};
    const auto back = [&] {
        screen.settle(1);
        // Starts at 1 because `start` holds the keys again by now; its place stays as measured at
        // the beginning.
        for (qsizetype i = 1; i < stops.size(); ++i) {
            if (items[i])
                stops[i].rect = unscrolledRect(items[i]);
        }
        if (backwards)
            std::reverse(stops.begin() + 1, stops.end());
        return stops;
    };
    for (int i = 0; i < 120; ++i) {
        QTest::keyClick(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        screen.settle(1);
        QQuickItem *focus = window->activeFocusItem();
        if (!focus) {
            ADD_FAILURE() << "no control has the keys after " << listed(stops).toStdString();
            return {};
        }
        // The keys may land on a child of `start`, for instance when it is a focus scope, and that
        // also closes the round.
        if (focus == start || start->isAncestorOf(focus))
            return back();
        // A web page walks its own links and fields, then hands the keys on, a moment later.
        if (QQuickItem *page = webPageOf(focus)) {
            stops.append({QStringLiteral("webPage"), unscrolledRect(page)});
            items.append(page);
            // The page counts as one stop however many links it holds. Each pass waits up to three
            // seconds for the keys to leave and only then presses again, so a slow handover is not
            // met with an extra press that would skip a control.
            for (int inPage = 0; inPage < 10 && webPageOf(window->activeFocusItem()) == page; ++inPage) {
                if (screen.waitUntil([&] { return webPageOf(window->activeFocusItem()) != page; }, 3000))
                    break;
                QTest::keyClick(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            }
            screen.settle(1);
            // Read afresh, because the keys have moved on by themselves: the control they reached
            // is recorded below without another press.
            focus = window->activeFocusItem();
            if (!focus || webPageOf(focus) == page) {
                ADD_FAILURE() << "the keys never left the web page after " << listed(stops).toStdString();
                return {};
            }
            if (focus == start || start->isAncestorOf(focus))
                return back();
        }
        stops.append({controlName(focus), unscrolledRect(focus)});
        items.append(focus);
    }
    ADD_FAILURE() << "the keys never came back to " << controlName(start).toStdString() << ": " << listed(stops).toStdString();
    return {};
}

QStringList names(const QList<OrderStop> &stops)
{
    QStringList out;
    for (const OrderStop &stop : stops)
        out << stop.name;
    return out;
}

} // namespace

void expectTabFollowsScreen(ScreenshotHarness &screen, QQuickItem *start, const ScreenOrder &order)
{
    // The assertion also returns from this function, so round() is not given a null start.
    ASSERT_TRUE(start);
    const QList<OrderStop> first = round(screen, start, false);
    const QList<OrderStop> second = round(screen, start, false);
    const QList<OrderStop> backwards = round(screen, start, true);
    EXPECT_EQ(names(second), names(first)) << "another round";
    EXPECT_EQ(names(backwards), names(first)) << "Shift+Tab";

    QStringList expected;
    for (const QList<QStringList> &panel : order)
        for (const QStringList &row : panel)
            expected << row;
    // This must stop the check on a mismatch, since the loops below index `first` by counting
    // through the table and rely on equal lengths.
    ASSERT_EQ(names(first), expected) << listed(first).toStdString();

    qsizetype at = 0;
    QRectF panelBefore;
    for (const QList<QStringList> &panel : order) {
        QRectF panelBox;
        QRectF rowBefore;
        for (const QStringList &row : panel) {
            QRectF rowBox;
            for (qsizetype i = 0; i < row.size(); ++i, ++at) {
                const QRectF rect = first[at].rect;
                if (i > 0) {
                    const QRectF left = first[at - 1].rect;
                    // One pixel of overlap is allowed: after a control ending at x 180, the next
                    // may begin at 179. The two checks below need the neighbours to share some
                    // height, not to line up exactly.
                    EXPECT_GE(rect.left(), left.right() - 1) << row[i].toStdString() << " after " << row[i - 1].toStdString();
                    EXPECT_LT(rect.top(), left.bottom()) << row[i].toStdString() << " beside " << row[i - 1].toStdString();
                    EXPECT_GT(rect.bottom(), left.top()) << row[i].toStdString() << " beside " << row[i - 1].toStdString();
                }
                rowBox = rowBox.isNull() ? rect : rowBox.united(rect);
            }
            if (!rowBefore.isNull())
                EXPECT_GT(rowBox.center().y(), rowBefore.center().y()) << row.first().toStdString() << " below the row before";
            rowBefore = rowBox;
            panelBox = panelBox.isNull() ? rowBox : panelBox.united(rowBox);
        }
        if (!panelBefore.isNull())
            EXPECT_TRUE(panelBox.left() >= panelBefore.right() - 1 || panelBox.top() >= panelBefore.bottom() - 1)
                << panel.first().first().toStdString() << " beside or below the panel before";
        panelBefore = panelBox;
    }
}

} // namespace pelko::test
