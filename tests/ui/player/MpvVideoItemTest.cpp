// The video item over the real libmpv in a window on the X display (Xvfb, Mesa): mpv draws a
// picture only when it has a new one or the item has a new size, however often the window
// draws the item again.
#include "MpvEngine.h"
#include "MpvVideoItem.h"

#include "support/MediaFixtures.h"

#include <QElapsedTimer>
#include <QImage>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

namespace pelko::test {
namespace {

bool settle(QQuickWindow &window, const std::function<bool()> &done, int timeoutMs = 15000)
{
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        window.update();
        frames.wait(100);
    }
    return true;
}

// Draws the window `times` over with the item marked dirty before each frame.
void redrawItem(QQuickWindow &window, QQuickItem &item, int times)
{
    QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
    for (int i = 0; i < times; ++i) {
        item.update();
        frames.wait(1000);
    }
}

TEST(MpvVideoItem, DrawsOnlyNewPicturesAndNewSizes)
{
    const QString film = MediaFixtures::make("ten-fps.mp4", {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=10:duration=2",
                                                             "-c:v", "libx264", "-pix_fmt", "yuv420p"});
    QQuickWindow window;
    window.resize(320, 180);
    MpvEngine engine(MpvEngine::Options{true, "null"});
    auto *item = new MpvVideoItem(window.contentItem());
    item->setSize({320, 180});
    item->setEngine(&engine);
    window.show();
    engine.load({QUrl::fromLocalFile(film), {}});
    ASSERT_TRUE(settle(window, [&] { return !engine.isLoading() && item->renderCount() > 0; }));

    engine.play();
    ASSERT_TRUE(settle(window, [&] { return engine.endReached(); }));
    redrawItem(window, *item, 5); // mpv's own redraw at the end may still come
    // How often mpv redraws while it plays depends on how late it runs, so only the idle
    // window below is held to an exact count.
    const int played = item->renderCount();
    EXPECT_GE(played, 10);
    redrawItem(window, *item, 15);
    EXPECT_EQ(item->renderCount(), played) << "drawn again without a new picture";

    // A new size is a new framebuffer, drawn once (and once more when mpv redraws for the size).
    item->setSize({240, 135});
    ASSERT_TRUE(settle(window, [&] { return item->renderCount() > played; }));
    redrawItem(window, *item, 5);
    const int resized = item->renderCount();
    EXPECT_LE(resized, played + 2);
    redrawItem(window, *item, 15);
    EXPECT_EQ(item->renderCount(), resized);
}

// mpv never draws a subtitle stream of the file by itself: the film's tracks are drawn by the
// player's overlay, the one the subtitle menu shows chosen, and 关闭 means no text at all.
TEST(MpvVideoItem, DrawsNoSubtitleStreamOfTheFile)
{
    const QString film = MediaFixtures::path(MediaFixtures::Kind::TwoEmbeddedSubtitles);
    QQuickWindow window;
    window.resize(640, 360);
    MpvEngine engine(MpvEngine::Options{true, "null"});
    auto *item = new MpvVideoItem(window.contentItem());
    item->setSize({640, 360});
    item->setEngine(&engine);
    window.show();
    engine.load({QUrl::fromLocalFile(film), {}});
    engine.seekExact(2.0); // the subtitles stand from 0.5 s to 3.5 s
    ASSERT_TRUE(settle(window, [&] { return !engine.isLoading() && item->renderCount() > 0 && engine.itemTime() > 1.5; }));
    redrawItem(window, *item, 5);
    const QImage picture = window.grabWindow();
    int bright = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            bright += qGray(picture.pixel(x, y)) > 128;
    }
    EXPECT_EQ(bright, 0) << "subtitle text drawn into the picture";
}

} // namespace
} // namespace pelko::test
