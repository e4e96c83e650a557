/*
 * Checks a queue of start-up steps that is released either by a window's first frame or by a
 * direct start. Steps record their names in a list as they run, which is compared with what the
 * queue itself reports as run.
 */
#include "AfterFirstFrame.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace pelko {
namespace {

// What the program starts after its first frame waits for that frame, runs in order, and
// leaves the event loop a turn between steps.
TEST(AfterFirstFrame, RunsItsStepsInOrderOnceTheWindowHasDrawn)
{
    QQuickWindow window;
    window.resize(200, 120);
    AfterFirstFrame later;
    QStringList happened;
    later.add(QStringLiteral("profile"), [&] {
        happened << QStringLiteral("profile");
        // Posted from inside the first step, this lands before "tools" only if the event loop
        // turns between the two steps.
        QTimer::singleShot(0, [&] { happened << QStringLiteral("input"); });
    });
    later.add(QStringLiteral("tools"), [&] {
        happened << QStringLiteral("tools");
        // Added while the queue is already running, so it has to be picked up before the finished
        // signal goes out.
        later.add(QStringLiteral("late"), [&] { happened << QStringLiteral("late"); });
    });
    QSignalSpy finished(&later, &AfterFirstFrame::finished);
    later.startAfterFirstFrameOf(window);
    QCoreApplication::processEvents();
    EXPECT_TRUE(later.ran().isEmpty()) << "nothing before the first frame";

    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return later.ran().size() == 3; }, 10000));
    EXPECT_EQ(finished.size(), 1); // once, after the step added last
    EXPECT_EQ(later.ran(), (QStringList{QStringLiteral("profile"), QStringLiteral("tools"), QStringLiteral("late")}));
    EXPECT_EQ(happened, (QStringList{QStringLiteral("profile"), QStringLiteral("input"), QStringLiteral("tools"),
                                     QStringLiteral("late")}));

    // Later frames start nothing again.
    window.requestUpdate();
    // requestUpdate() only schedules the frame, so a spy made here still catches its swap.
    QSignalSpy drawn(&window, &QQuickWindow::frameSwapped);
    ASSERT_TRUE(drawn.wait(10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(later.ran().size(), 3);
}

TEST(AfterFirstFrame, StartedWithoutAWindowRunsAtOnce)
{
    AfterFirstFrame later;
    later.add(QStringLiteral("only"), [] {});
    QSignalSpy finished(&later, &AfterFirstFrame::finished);
    later.start();
    later.start();
    // wait() counts only signals that arrive after it begins, so start() must not finish inside
    // the call itself. The extra turn of the loop below lets a second run show up.
    ASSERT_TRUE(finished.wait(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(later.ran(), QStringList{QStringLiteral("only")});
}

} // namespace
} // namespace pelko
