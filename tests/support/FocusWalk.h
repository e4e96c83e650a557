#pragma once

// The keyboard focus walked with Tab as a person walks it: the controls it stops on, whether each
// shows that it holds the focus, and whether it is in sight when it does.
//
//   const FocusWalk walk = walkFocus(screen);             // Tab until the focus is back where it began
//   EXPECT_THAT(walk.names(), IsSupersetOf({"apiKeyField", "testButton"}));
//   EXPECT_EQ(walk.unmarked(), QStringList{});
//
// A control shows its focus when the pixels on and just around it change as the focus leaves it
// (the theme's ring, a field's amber border). Each stop is grabbed as `<test>_<prefix><n>_<name>`.

#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>

#include <Qt>

#include <functional>

class QImage;

namespace pelko::test {

class ScreenshotHarness;

struct FocusStop {
    QPointer<QQuickItem> item;
    QString name;      // the objectName, else the class name
    int focusInk = 0;  // pixels around the control that its focus changes
    bool inSight = false; // whole inside the window and every clipping view around it
};

struct FocusWalk {
    QList<FocusStop> stops;
    bool cameBack = false; // the focus returned to where the walk began, or to its first stop

    QStringList names() const;
    // The stops that show no focus, or show it out of sight, with what was measured.
    QStringList unmarked(int minimumInk = 40) const;
    bool reaches(const QString &name) const { return names().contains(name); }
};

// Presses `key` (Tab or Backtab) until the focus is back on the item it started on, reaches
// `until` when given, comes back to the walk's first stop, stays put, or `limit` presses have
// been made. `away` is an item that may hold the focus while a stop is measured (a plain item of
// the walk's own when null).
FocusWalk walkFocus(ScreenshotHarness &screen, int limit = 60, Qt::Key key = Qt::Key_Tab,
                    const std::function<bool(QQuickItem *)> &until = {}, QQuickItem *away = nullptr,
                    const QString &prefix = QStringLiteral("tab"));

// The pixels around `item` that change when the focus leaves it for `away`; the focus is given
// back by Tab's reason afterwards.
int focusInk(ScreenshotHarness &screen, QQuickItem *item, QQuickItem *away = nullptr);

// The item lies whole inside its window and inside every clipping item around it.
bool inSight(const QQuickItem *item);

} // namespace pelko::test
