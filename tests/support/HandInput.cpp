/*
 * Sends mouse and key events with pauses between them in which the event loop runs. The mouse
 * gestures are built from send(), which delivers one event, and pause(), which waits and moves
 * QTest's mouse clock on by the same amount. That clock and the held buttons are QTest's own
 * globals, so these gestures can be mixed with QTest's calls. The item and name overloads check
 * that there is something visible to click, then pass its centre to the window versions.
 */
#include "support/HandInput.h"

#include "support/ScreenshotHarness.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

// Declared by hand to reach Qt's own entry for mouse events, which takes the held buttons and the
// timestamp as arguments.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

namespace pelko::test {
namespace {

// Events carry the test clock of QTest, so that QTest's own clicks before and after stay in order;
// it advances by the real time each pause takes.
void send(QWindow *window, QPointF point, QEvent::Type type, Qt::MouseButton button,
          Qt::KeyboardModifiers modifiers)
{
    // The held buttons are updated before the event goes out: a press already includes its button
    // and a release no longer does.
    Qt::MouseButtons &held = QTestPrivate::qtestMouseButtons;
    if (type == QEvent::MouseButtonPress)
        held.setFlag(button, true);
    else if (type == QEvent::MouseButtonRelease)
        held.setFlag(button, false);
    // Two events without a pause between them still get different, rising times.
    QTest::lastMouseTimestamp += 1;
    // A move names no button as its cause, even when the caller passes one; during a drag the held
    // buttons tell that the button is down.
    qt_handleMouseEvent(window, point, window->mapToGlobal(point), held,
                        type == QEvent::MouseMove ? Qt::NoButton : button, type, modifiers,
                        QTest::lastMouseTimestamp);
    QCoreApplication::processEvents();
}

void pause(int ms)
{
    QTest::qWait(ms);
    QTest::lastMouseTimestamp += ms;
}

// Adds a test failure without ending the test, so callers must stop on false themselves.
bool usable(QQuickItem *item, const char *what)
{
    if (!item) {
        ADD_FAILURE() << "nothing to click: " << what << " is missing";
        return false;
    }
    if (!item->window() || !item->isVisible()) {
        ADD_FAILURE() << "nothing to click: " << what << " is not shown";
        return false;
    }
    return true;
}

QPointF centre(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
}

} // namespace

void handMove(QWindow *window, QPointF point)
{
    send(window, point, QEvent::MouseMove, Qt::NoButton, {});
    pause(30);
}

void handClick(QWindow *window, QPointF point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    handMove(window, point);
    send(window, point, QEvent::MouseButtonPress, button, modifiers);
    // On the test clock the release comes 121 ms after the press: 120 from the pause and 1 from
    // the send.
    pause(handHoldMs);
    send(window, point, QEvent::MouseButtonRelease, button, modifiers);
    // The next click of the test is a new click, never the second half of a double-click.
    QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    QCoreApplication::processEvents();
}

void handDoubleClick(QWindow *window, QPointF point, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    handMove(window, point);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Scales the pace to the desktop's interval. At 400 ms the hold is 66, so the second press
    // comes 134 ms after the first; at 600 ms the hold is capped at 70. The lower limit of 20
    // still leaves a short hold when the interval is small.
    const int hold = std::clamp(interval / 6, 20, 70);
    send(window, point, QEvent::MouseButtonPress, button, modifiers);
    pause(hold);
    send(window, point, QEvent::MouseButtonRelease, button, modifiers);
    pause(hold);
    send(window, point, QEvent::MouseButtonPress, button, modifiers);
    pause(hold);
    send(window, point, QEvent::MouseButtonRelease, button, modifiers);
    QTest::lastMouseTimestamp += interval + 1;
    QCoreApplication::processEvents();
}

void handDoubleClickOnScreen(QWindow *window, QPointF point, const std::function<void()> &between)
{
    // The screen position is fixed before the first click, so the second lands on the same spot
    // even if that click moves the window or opens another over it.
    const QPoint global = window->mapToGlobal(point).toPoint();
    const auto windowAt = [&] {
        QWindow *under = QGuiApplication::topLevelAt(global);
        return under ? under : window;
    };
    constexpr int hold = 60;
    constexpr int gap = 150;
    handMove(window, point);
    send(window, point, QEvent::MouseButtonPress, Qt::LeftButton, {});
    pause(hold);
    send(window, point, QEvent::MouseButtonRelease, Qt::LeftButton, {});
    // The presses are 212 ms apart on the test clock (60 + 150 and two sends). Time that the
    // callback merely spends waiting is not added, so a slow window does not turn the pair into
    // two single clicks.
    pause(gap);
    if (between)
        between();
    // Looked up only after the callback, when a window opened by the first click can be found; the
    // point is then converted to that window's coordinates.
    QWindow *second = windowAt();
    const QPointF local = second->mapFromGlobal(QPointF(global));
    send(second, local, QEvent::MouseButtonPress, Qt::LeftButton, {});
    pause(hold);
    send(second, local, QEvent::MouseButtonRelease, Qt::LeftButton, {});
    QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    QCoreApplication::processEvents();
}

void handDrag(QWindow *window, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers)
{
    handMove(window, from);
    send(window, from, QEvent::MouseButtonPress, Qt::LeftButton, modifiers);
    pause(60);
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // The last step lands exactly on the target, so the release happens without a jump. A drag
        // of 120 pixels moves 10 at a time.
        send(window, from + (to - from) * (double(i) / steps), QEvent::MouseMove, Qt::LeftButton, modifiers);
        pause(16);
    }
    pause(60);
    send(window, to, QEvent::MouseButtonRelease, Qt::LeftButton, modifiers);
    QTest::lastMouseTimestamp += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
    QCoreApplication::processEvents();
}

void handKey(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyPress(window, key, modifiers);
    QTest::qWait(handHoldMs);
    // The press may have moved the keys to another window (a panel of its own, an alert).
    QWindow *focus = QGuiApplication::focusWindow();
    // With no focused window the release goes to the window that got the press.
    QTest::keyRelease(focus ? focus : window, key, modifiers);
    QCoreApplication::processEvents();
}

bool handClick(QQuickItem *item, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // The name is read only when the item exists; a null item still reaches the check, which
    // reports it.
    if (!usable(item, item ? qPrintable(item->objectName()) : "the item"))
        return false;
    handClick(item->window(), centre(item), button, modifiers);
    return true;
}

bool handDoubleClick(QQuickItem *item)
{
    if (!usable(item, item ? qPrintable(item->objectName()) : "the item"))
        return false;
    handDoubleClick(item->window(), centre(item));
    return true;
}

bool handClick(ScreenshotHarness &screen, const QString &objectName, Qt::MouseButton button)
{
    QQuickItem *item = screen.find(objectName);
    // Checked here with the name that was asked for, so the failure says which item is missing.
    if (!usable(item, qPrintable(objectName)))
        return false;
    handClick(item, button);
    return true;
}

bool handDoubleClick(ScreenshotHarness &screen, const QString &objectName)
{
    QQuickItem *item = screen.find(objectName);
    if (!usable(item, qPrintable(objectName)))
        return false;
    return handDoubleClick(item);
}

} // namespace pelko::test
