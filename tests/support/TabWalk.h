#pragma once

// Walks a window with Tab, as a keyboard-only user does, and notes at each stop which control
// took the keys, whether it lies inside a given item (a sheet that must keep them) and how much
// of the theme's amber ring showed around it that was not there before the walk.
//
//   const QList<TabStop> stops = walkWithTab(screen, screen.find("importTitle"), 12);
//   for (const TabStop &stop : stops)
//       EXPECT_GT(stop.ringInk, 60) << stop.name.toStdString();

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class QQuickItem;

namespace pelko::test {

class ScreenshotHarness;

struct TabStop {
    QString name;     // the control's objectName, else its nearest named ancestor's, with its type
    QRectF rect;      // in window coordinates
    bool inside = false;
    int ringInk = 0;  // amber pixels just outside its edges, less those there before the walk
};

// Up to `maxStops` presses of Tab (Shift+Tab with `backwards`), stopping early once the keys
// come back to the first stop. `within` is any item of the region that must keep the keys
// (its popup, for a sheet); null takes the whole window.
QList<TabStop> walkWithTab(ScreenshotHarness &screen, QQuickItem *within, int maxStops, bool backwards = false);

// A keyboard user looking for one control: presses Tab (held as a hand holds it) until the
// control with the keys is one that `wanted` accepts, at most `maxStops` times. Every stop is
// named; the ring is measured at the last one only, against the picture before the first press.
struct TabSearch {
    QList<TabStop> stops;
    bool reached = false;
};
TabSearch tabUntil(ScreenshotHarness &screen, const std::function<bool(QQuickItem *)> &wanted, int maxStops,
                   bool backwards = false);

// The stops' names, for messages.
QString stopNames(const QList<TabStop> &stops);

// The order a window's controls take the keys in, as a table: panels (a bar, a column), each of
// rows from the top, each of names from the left.
using ScreenOrder = QList<QList<QStringList>>;

// From `start` (given the keys first) round with Tab, and again, and back with Shift+Tab: each
// round stops on the table's controls in its order, the same every round, and Shift+Tab retraces
// it exactly; the stops stand on screen as the table says (each row's side by side from the
// left, each row below the one before, each panel beside or below the one before). Failures
// are reported to the running test, with the stops and where they stood.
void expectTabFollowsScreen(ScreenshotHarness &screen, QQuickItem *start, const ScreenOrder &order);

} // namespace pelko::test
