#pragma once

// How often a window is drawn while something in it moves, for tests of animations that must
// not redraw a still window at display rate:
//
//   MovingViews moving;                       // before the harness: its views animate
//   ScreenshotHarness screen;
//   screen.showComponent("SteppedBusyIndicator", {{"running", true}});
//   const FramesOverBeats drawn = framesOverBeats(screen.window(), 6);
//   EXPECT_LE(drawn.frames, drawn.beats + 2);
//
// The span is counted in the beats of a StepClock at its default rate (eight a second), so the
// test awaits signals and asserts no durations.

#include <QByteArray>

class QQuickWindow;

namespace pelko::test {

// While one lives, views made after it animate: the screenshot tests hold them still
// (PELKO_REDUCE_MOTION=1), which is put back at its end.
class MovingViews {
public:
    MovingViews();
    ~MovingViews();
    MovingViews(const MovingViews &) = delete;
    MovingViews &operator=(const MovingViews &) = delete;

private:
    QByteArray m_before;
};

struct FramesOverBeats {
    int frames = 0;
    int beats = 0; // 0 when the beats did not come
};

// The frames `window` swaps while a StepClock beats `beats` times.
FramesOverBeats framesOverBeats(QQuickWindow *window, int beats);

} // namespace pelko::test
