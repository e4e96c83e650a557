#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include "RingAfterPopup.h"
#include "WindowEventWatcher.h"

namespace pelko {

// Tab and Shift+Tab in a window walk its controls as they stand on screen, not in the order
// the views happen to have been built or re-parented: top to bottom, and left to right within
// a row. Groups keep together: the controls of one panel or bar are walked before the panel
// beside or below it, each panel placed by its own bounds, and a part laid over a panel from
// elsewhere (a layer's button over a page) is walked inside that panel, where it stands. A
// control that shows only once the one before it loses the keys is the next stop. Shift+Tab
// retraces the same walk exactly. An open sheet (a modal popup) and a popup holding the keys keep the walk
// inside themselves until they close; `home` (the window's key area) begins and ends the walk
// of the window itself. Menus keep their own keys, and so do the controls that take Tab for
// themselves: a web page walks its own links and fields (and hands the keys back to the walk,
// from its place on screen, when Tab leaves its last one or Shift+Tab its first), a text editor
// that is no stop of the walk types the Tab, and a control with its own KeyNavigation for Tab
// goes where that says. A popup closed by the keyboard gives the ring back to the control
// reached with Tab that opened it. Main thread.
class ScreenTabOrder : public pelko::WindowEventWatcher {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *home READ home WRITE setHome NOTIFY homeChanged)
public:
    using WindowEventWatcher::WindowEventWatcher;

    QQuickItem *home() const { return m_home; }
    void setHome(QQuickItem *home);

    // The reading order of boxes on screen: rows from the top, each row left to right. A box
    // joins the row of the topmost box still unplaced when at least half of the lower of the
    // two overlaps it vertically. Ties keep the given order.
    static QList<int> readingOrder(const QList<QRectF> &boxes);
    // The controls Tab stops on under `root`, in walking order; popups' own items are left out.
    static QList<QQuickItem *> stops(QQuickItem *root);
    // The walk Tab takes in the window now: the innermost sheet's or focused popup's stops,
    // else `home` followed by the window's stops. Empty when a menu holds the keys.
    static QList<QQuickItem *> walk(QQuickWindow *window, QQuickItem *home);
    // Moves the focus one stop on (or back) from `from` (the item with the keys when null), as
    // Tab (Shift+Tab) does; false when nothing moved.
    static bool step(QQuickWindow *window, QQuickItem *home, bool backwards, QQuickItem *from = nullptr);
    // The control holding `focus` that takes Tab for itself (see above), or null.
    static QQuickItem *keepsTab(QQuickItem *focus);

signals:
    void homeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void windowReplaced(QQuickWindow *previous) override;

private:
    void focusMoved();

    QPointer<QQuickItem> m_home;
    // The web page that Tab (Shift+Tab with `m_leftBackwards`) has just left, in Qt's own order.
    QPointer<QQuickItem> m_leftPage;
    bool m_leftBackwards = false;
    RingAfterPopup m_ringAfterPopup;
};

} // namespace pelko
