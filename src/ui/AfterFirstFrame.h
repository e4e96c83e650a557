#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

class QQuickWindow;

namespace pelko {

// The one list of what the program starts once its first window is on screen: everything that
// window's first frame does not need (the web engine's profile, the content blocker, the tool
// check, the desktop entry). Steps run in the order added, each on a turn of the event loop of
// its own after the first frame has been swapped, so the frame is not held back and input is
// taken between them. Main thread.
class AfterFirstFrame : public QObject {
    Q_OBJECT

public:
    explicit AfterFirstFrame(QObject *parent = nullptr);

    // Adds a step; one added after the steps began runs after those before it.
    void add(const QString &name, std::function<void()> step);
    // Starts the steps once `window` has swapped a frame.
    void startAfterFirstFrameOf(QQuickWindow &window);
    // Starts them now (a program without a window, tests).
    void start();

    // The names of the steps that ran, in order.
    const QStringList &ran() const { return m_ran; }

signals:
    void finished(); // the last step added so far has run

private:
    void scheduleNext();
    void runNext();

    struct Step {
        QString name;
        std::function<void()> run;
    };
    QList<Step> m_steps;
    QStringList m_ran;
    bool m_started = false;
    bool m_scheduled = false;
};

} // namespace pelko
