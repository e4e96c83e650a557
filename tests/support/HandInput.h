#pragma once

// Mouse input as a hand makes it. A person moves the pointer, presses, holds the button for a
// tenth of a second or more while the program's timers run, and releases; a double-click has a
// real pause between its two clicks. A press and release in one go hides faults that only show
// when events run in between (a control that loses its press when something takes the focus).
//
//   pelko::test::handClick(window, screen.centreOf("exportButton"));
//   pelko::test::handClick(screen, "exportButton");          // the centre of a named item
//   pelko::test::handDoubleClick(window, rowCentre);
//
// QTest::mouseClick stays for tests that are about a quick press and release.
//
// Keys the same way: handKey presses, lets events run while the key is held, then releases,
// so that what the press opens (a popup, a panel) is there when the release comes.

#include <QPointF>
#include <QString>
#include <Qt>

#include <functional>

class QQuickItem;
class QQuickWindow;
class QWindow;

namespace pelko::test {

class ScreenshotHarness;

// How long a hand holds the button down.
inline constexpr int handHoldMs = 120;

// Moves the pointer to `point` (window coordinates) and lets the hover settle.
void handMove(QWindow *window, QPointF point);
// Moves there, presses, runs events for handHoldMs, releases.
void handClick(QWindow *window, QPointF point, Qt::MouseButton button = Qt::LeftButton,
               Qt::KeyboardModifiers modifiers = {});
// Two such clicks within the desktop's double-click interval.
void handDoubleClick(QWindow *window, QPointF point, Qt::MouseButton button = Qt::LeftButton,
                     Qt::KeyboardModifiers modifiers = {});
// Two held clicks 150 ms apart at one place on the screen, each press and release delivered, as
// the window system delivers it, to the window under the pointer at that moment: a window that
// the first click opens there takes the second. `between` runs after the first click (the test
// awaits there what the click opened); the hand's pace is what the events' times tell.
void handDoubleClickOnScreen(QWindow *window, QPointF point, const std::function<void()> &between = {});
// Presses at `from`, drags to `to` in steps while events run, releases there.
void handDrag(QWindow *window, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = {});

// Presses `key` in `window`, runs events for handHoldMs, releases it.
void handKey(QWindow *window, Qt::Key key, Qt::KeyboardModifiers modifiers = {});

// The centre of an item (false and a test failure when it is missing or not visible).
bool handClick(QQuickItem *item, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {});
bool handDoubleClick(QQuickItem *item);
// The centre of the harness's item of that objectName.
bool handClick(ScreenshotHarness &screen, const QString &objectName, Qt::MouseButton button = Qt::LeftButton);
bool handDoubleClick(ScreenshotHarness &screen, const QString &objectName);

} // namespace pelko::test
