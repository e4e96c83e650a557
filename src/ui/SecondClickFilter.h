#pragma once

#include <QObject>

class QWindow;

namespace pelko {

// Keeps the second click of a double-click out of a window that did not take its first click.
// The first click may open a window under the pointer (a card opens its film's window), and the
// second press then lands on the new window, where it must not act (the stage would take it as
// a double-click and toggle theater mode). The press, its double-click and its release are
// dropped; the window's own clicks and double-clicks pass. Lives as a child of its window.
class SecondClickFilter : public QObject {
    Q_OBJECT
public:
    // Watches `window`, which owns the filter.
    explicit SecondClickFilter(QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The time of the last press this window took, in the events' clock.
    quint64 m_lastPress = 0;
    bool m_pressed = false;
    bool m_dropping = false;
};

} // namespace pelko
