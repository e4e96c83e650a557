/*
 * Shows the timeline panel in a real window over a ten-second film and checks it by pixels, by
 * synthetic input and by the repaints it asks for. Input goes to the window, reaches the canvas
 * and ends in the studio model or the player, where the tests read the result. Positions follow
 * one rule while the canvas is not scrolled: x is 8 plus the seconds times the points per second.
 * The tests settle the screen before they measure the canvas or send input, since positions are
 * taken from the laid-out scene.
 */
#include "StudioFixture.h"
#include "TimelineCanvasItem.h"

#include "common/Darkroom.h"
#include "studio/TimelineFrames.h"
#include "studio/TimelinePanelModel.h"

#include "support/HandInput.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::cue;
using pelko::test::handClick;
using pelko::test::handDrag;
using pelko::test::MediaFixtures;
using pelko::test::ScreenshotHarness;
using pelko::test::Studio;

namespace {

// A 10-second film with its sound, a transcript, two clips and three suggestions.
struct TimelineFilm : Studio {
    explicit TimelineFilm(bool withPicture = true) : Studio(10)
    {
        // Without a linked video the film still has its lines, clips and suggestions, but no
        // thumbnails load.
        if (withPicture)
            item->setLinkedVideoPath(MediaFixtures::path(MediaFixtures::Kind::LongVideo));
        player.lines = {cue(0.5, 2.5, QStringLiteral("大家好，欢迎收看"), QStringLiteral("Hello and welcome")),
                        cue(3, 4.5, QStringLiteral("今天我们聊聊剪辑"), QStringLiteral("Today: editing")),
                        cue(5, 8.8, QStringLiteral("先看时间线"), QStringLiteral("The timeline first"))};
        // This lies within the second line, 3 to 4.5 s, so the tests can move playback inside a
        // line or on into the third.
        player.time = 3.5;
        item->setClips({Clip{QUuid::createUuid(), QStringLiteral("开场白"), 0.5, 2.5, 0.5},
                        Clip{QUuid::createUuid(), QStringLiteral("时间线"), 5, 8.8, 0.5}});
        item->setClipSuggestions({ClipSuggestion{QUuid::createUuid(), 1, QStringLiteral("欢迎"), {}, 0.5, 4.5},
                                  ClipSuggestion{QUuid::createUuid(), 2, QStringLiteral("剪辑要点"), {}, 3, 4.5},
                                  ClipSuggestion{QUuid::createUuid(), 3, QStringLiteral("收尾"), {}, 9, 9.9}});
        model->setSelectedClipID(item->clips()[1].id);
        // Fixes the scale for the coordinates in the tests: ten seconds take 1200 points, from x 8
        // to x 1208.
        model->setPixelsPerSecond(120);
    }
};

TEST(TimelinePanelScreens, ShowsLanesClipsSuggestionsAndWaveform)
{
    TimelineFilm film;
    // The wait succeeds only for a signal that arrives while it is waiting, so the peaks have to
    // come through the event loop and not from within loadPeaks itself.
    QSignalSpy peaks(film.model.get(), &StudioModel::peaksChanged);
    film.model->loadPeaks();
    ASSERT_TRUE(peaks.wait(10000));
    ASSERT_TRUE(film.model->peaks());

    // The whole film fits in the wide panel but runs past the edge of the narrow one. The sampled
    // points lie near the left, so the same coordinates serve both.
    for (const QSize size : {QSize(1600, 220), QSize(960, 220)}) {
        // Declared before the harness so that it is destroyed after it: the view holds only a
        // plain pointer to the panel.
        TimelinePanelModel panel(*film.model);
        panel.setTime(3.5);
        ScreenshotHarness screen;
        QQuickItem *view = screen.showComponent(QStringLiteral("StudioTimelinePanel"),
                                                {{QStringLiteral("panel"), QVariant::fromValue<QObject *>(&panel)},
                                                 {QStringLiteral("width"), size.width()}},
                                                size);
        ASSERT_TRUE(view);
        // The thumbnails arrive from the film in the background.
        ASSERT_TRUE(screen.waitUntil([&panel] { return panel.frames()->keys().size() >= 3; }, 10000));
        ASSERT_TRUE(screen.settle());
        screen.grab(QString::number(size.width()));

        EXPECT_EQ(screen.find(QStringLiteral("suggestionsSwitchText"))->property("text").toString(),
                  QStringLiteral("AI 建议 3"));
        EXPECT_EQ(panel.laneNames().size(), 2) << "no track chosen: only the picture and the sound are named";
        const QRectF canvas = screen.sceneRect(QStringLiteral("timelineCanvas"));
        // The playhead at 3.5 s: x 8 + 420.
        EXPECT_TRUE(screen.pixelNear({canvas.left() + 428.5, canvas.top() + 150}, Darkroom::text(), 40));
        // The selected clip's start handle at 5 s, x 608.
        EXPECT_TRUE(screen.pixelNear({canvas.left() + 608, canvas.top() + 90}, Darkroom::amber(), 10));
        // A thumbnail tile holds a picture, not the empty tile colour.
        EXPECT_FALSE(screen.pixelNear({canvas.left() + 40, canvas.top() + 45}, Darkroom::base(), 2));
    }
}

TEST(TimelinePanelScreens, AMouseDragMarksAsTheGesturesSay)
{
    TimelineFilm film;
    TimelinePanelModel panel(*film.model);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("StudioTimelinePanel"),
                                     {{QStringLiteral("panel"), QVariant::fromValue<QObject *>(&panel)},
                                      {QStringLiteral("width"), 1600}},
                                     QSize(1600, 220)));
    ASSERT_TRUE(screen.settle());
    const QPointF origin = screen.sceneRect(QStringLiteral("timelineCanvas")).topLeft();
    // At 120 pt/s, 6 s lies at x 728 and 7 s at 848, inside the second clip's body.
    const QPoint from = (origin + QPointF(728, 80)).toPoint();
    const QPoint to = (origin + QPointF(848, 90)).toPoint();
    // The drag goes through the window's own event handling. Starting on the selected clip's body,
    // it marks a range and does not move the clip.
    handDrag(screen.window(), from, to);
    EXPECT_EQ(film.model->inPoint(), 6.0);
    EXPECT_EQ(film.model->outPoint(), 7.0);

    // The same points through the gestures alone.
    TimelineGestures pure;
    std::optional<std::pair<double, double>> marked;
    pure.callbacks.mark = [&marked](double a, double b) { marked = {a, b}; };
    TimelineCanvasState state = panel.state();
    // The state is a local copy that already carries the range from the mouse drag. Clearing both
    // points gives the gestures the same start that the mouse had.
    state.inPoint.reset();
    state.outPoint.reset();
    pure.press({728, 80}, state, panel.layout());
    // Moves of 2, 60 and 120 points from the press; the last one decides the end of the range.
    pure.drag({730, 80}, state, panel.layout(), 3.5);
    pure.drag({788, 85}, state, panel.layout(), 3.5);
    pure.drag({848, 90}, state, panel.layout(), 3.5);
    pure.release();
    EXPECT_EQ(marked, (std::pair{6.0, 7.0}));

    // Playback within a cue repaints nothing; into the next cue, exactly the two cue columns.
    auto *canvasItem = qobject_cast<TimelineCanvasItem *>(screen.find(QStringLiteral("timelineCanvas")));
    ASSERT_TRUE(canvasItem);
    // Puts the panel in the second cue before the list is cleared, so that only repaints caused by
    // the later time changes are counted.
    panel.setTime(3.5);
    canvasItem->clearRequestedRepaints();
    const double before = canvasItem->playheadX();
    panel.setTime(3.9);
    EXPECT_TRUE(canvasItem->requestedRepaints().isEmpty());
    // 0.4 s at 120 points per second is 48 points, covered without any repaint request from the
    // canvas.
    EXPECT_NEAR(canvasItem->playheadX() - before, 48, 1) << "the playhead moved";
    panel.setTime(5.5);
    // 5.5 s is in the third cue: one column loses the highlight and the other gains it.
    EXPECT_EQ(canvasItem->requestedRepaints().size(), 2);

    // A press in the ruler seeks at once.
    film.player.seeks.clear();
    // x 128 is 120 points past the left inset of 8, which is exactly 1 s.
    handClick(screen.window(), (origin + QPointF(128, 10)).toPoint());
    EXPECT_EQ(film.player.seeks.value(0), 1.0);
}

// A change that redraws the whole canvas, followed in the same frame by a seek into the next
// cue, which redraws only the two cue columns: the picture is the one a fresh full paint gives.
TEST(TimelinePanelScreens, AFullRepaintStaysFullWhenASeekFollowsInTheSameFrame)
{
    struct Change {
        const char *name;
        std::function<void(TimelineFilm &)> apply;
    };
    // Each change touches something drawn outside the two cue columns, so a repaint cut down to
    // those columns would leave old pixels behind.
    const Change changes[] = {
        {"another clip selected", [](TimelineFilm &film) { film.model->setSelectedClipID(film.item->clips()[0].id); }},
        {"a transcript line marked", [](TimelineFilm &film) { film.model->setRange(5.0, 8.8); }},
        {"a suggestion selected",
         [](TimelineFilm &film) { film.model->setSelectedSuggestionID(film.item->clipSuggestions()[1].id); }},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        TimelineFilm film(false); // no picture: no thumbnail arrives between the two grabs
        TimelinePanelModel panel(*film.model);
        panel.setTime(3.5);
        ScreenshotHarness screen;
        ASSERT_TRUE(screen.showComponent(QStringLiteral("StudioTimelinePanel"),
                                         {{QStringLiteral("panel"), QVariant::fromValue<QObject *>(&panel)},
                                          {QStringLiteral("width"), 1600}},
                                         QSize(1600, 220)));
        ASSERT_TRUE(screen.settle());
        auto *canvas = qobject_cast<TimelineCanvasItem *>(screen.find(QStringLiteral("timelineCanvas")));
        ASSERT_TRUE(canvas);
        const QRect area = screen.sceneRect(canvas).toAlignedRect();

        // No events are processed between the change and the seek, so both requests are pending
        // when the next frame is drawn. Settling in between would paint the change first and the
        // test would no longer cover the combination.
        change.apply(film);
        panel.setTime(5.5);
        const QImage changed = screen.grab(QStringLiteral("after")).copy(area);

        // update() without a rectangle asks for the whole item, which makes the second grab the
        // reference picture.
        canvas->update();
        ASSERT_TRUE(screen.settle());
        const QImage fresh = screen.grab(QStringLiteral("fresh")).copy(area);
        // The loop runs over the reference's size and reads both images at the same coordinates,
        // so the sizes must agree first.
        ASSERT_EQ(changed.size(), fresh.size());
        int differing = 0;
        for (int y = 0; y < fresh.height(); ++y) {
            for (int x = 0; x < fresh.width(); ++x)
                differing += changed.pixel(x, y) != fresh.pixel(x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}

// A touchpad pinch on the window zooms around the fingers as Ctrl+wheel does, within the same
// limits: the film time under the fingers stays under them.
TEST(TimelinePanelScreens, APinchZoomsAroundTheFingersLikeControlWheel)
{
    // The numbers are the system id 7, at most two touch points and no buttons. The gesture events
    // keep a pointer to this device, so it has to outlive them.
    const QPointingDevice touchpad(QStringLiteral("touchpad"), 7, QInputDevice::DeviceType::TouchPad,
                                   QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 2, 0);
    struct Step {
        const char *name;
        std::optional<double> magnification; // none: one Ctrl+wheel notch up
        double pixelsPerSecond;
        double contentX;
    };
    // At 120 pt/s from offset 0, x 300 is 2.4333 s; at p pt/s it returns under x 300 at
    // offset 2.4333 × p + 8 − 300.
    const Step steps[] = {
        {"pinch out by half", 0.5, 180, 146},
        {"Ctrl+wheel", std::nullopt, 132, 29.2},
        {"pinch by a tenth", 0.1, 132, 29.2},
        {"pinch to the widest", 3, 200, 194.67},
        {"pinch in past the fit", -0.95, 16, 0},
        {"pinch without motion", 0, 120, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        // A new film and panel for each step, so that each zoom starts from 120 points per second
        // and offset 0, as the expected values assume.
        TimelineFilm film;
        TimelinePanelModel panel(*film.model);
        ScreenshotHarness screen;
        ASSERT_TRUE(screen.showComponent(QStringLiteral("StudioTimelinePanel"),
                                         {{QStringLiteral("panel"), QVariant::fromValue<QObject *>(&panel)},
                                          {QStringLiteral("width"), 960}},
                                         QSize(960, 220)));
        ASSERT_TRUE(screen.settle());
        auto *canvas = qobject_cast<TimelineCanvasItem *>(screen.find(QStringLiteral("timelineCanvas")));
        ASSERT_TRUE(canvas);
        const QPointF at = screen.sceneRect(canvas).topLeft() + QPointF(300, 90);
        const QPointF global = screen.window()->mapToGlobal(at);
        if (step.magnification) {
            // A pinch arrives as a sequence of begin, zoom and end, and only the zoom event
            // carries a magnification.
            QNativeGestureEvent begin(Qt::BeginNativeGesture, &touchpad, 2, at, at, global, 0, {});
            QNativeGestureEvent zoom(Qt::ZoomNativeGesture, &touchpad, 2, at, at, global, *step.magnification, {});
            QNativeGestureEvent end(Qt::EndNativeGesture, &touchpad, 2, at, at, global, 0, {});
            // sendEvent delivers at once and does not take ownership, so the events can live on
            // the stack and the results can be read straight after.
            for (QNativeGestureEvent *event : {&begin, &zoom, &end})
                QCoreApplication::sendEvent(screen.window(), event);
        } else {
            // An angle delta of 120 is one notch of a standard wheel; the pixel delta stays empty,
            // as with a plain mouse.
            QWheelEvent wheel(at, global, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(screen.window(), &wheel);
        }
        EXPECT_NEAR(film.model->pixelsPerSecond(), step.pixelsPerSecond, 1e-9);
        EXPECT_NEAR(canvas->contentX(), step.contentX, 0.01);
        EXPECT_FALSE(panel.takeZoomAnchor()) << "the anchor was used or, at a limit, never left";
    }
}

} // namespace
