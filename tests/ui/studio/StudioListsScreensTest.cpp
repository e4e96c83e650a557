/*
 * Shows the suggestion list and a single clip cover in a test window and checks what they draw and
 * how they answer the mouse. SuggestedFilm prepares the studio state, ScreenshotHarness shows a
 * QML component by name with the film's model as a property, and the checks look up items by name
 * or read pixels of the grabbed picture. Covers and waveform peaks arrive later than the
 * component, so the tests wait for them before they judge the picture. Clicks enter through the
 * window, and their effects are read back from the model, the item and the fixture's player.
 */
#include "StudioFixture.h"

#include "common/Darkroom.h"

#include "support/HandInput.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Only the listed fields are set; the others, the id among them, keep what ClipSuggestion gives
// them.
ClipSuggestion suggestion(qint64 number, const QString &title, const QString &reason, double start, double end)
{
    ClipSuggestion s;
    s.number = number;
    s.title = title;
    s.reason = reason;
    s.start = start;
    s.end = end;
    return s;
}

// A 10-second film with three suggestions; the titles come from an LLM, one of them marked up.
struct SuggestedFilm : Studio {
    explicit SuggestedFilm(MediaFixtures::Kind kind) : Studio(10)
    {
        item->setLinkedVideoPath(MediaFixtures::path(kind));
        // Each row brings its own case: a reason, a title with markup and no reason, and a title
        // too long for the list. The numbers skip 3, so a suggestion's number can't stand in for
        // its place in the list.
        item->setClipSuggestions(
            {suggestion(1, QStringLiteral("开场就有笑点"), QStringLiteral("主持人自嘲，节奏很快"), 0.5, 3),
             suggestion(2, QStringLiteral("<b>剪辑</b>的三个要点"), {}, 3.5, 6),
             suggestion(4, QStringLiteral("收尾金句，适合做结尾的一段很长很长的标题"), QStringLiteral("总结全片"), 7, 9.5)});
    }
};

TEST(StudioListsScreens, SuggestionRowsWithCoversSelectionAndHover)
{
    SuggestedFilm film(MediaFixtures::Kind::LongVideo);
    // Row 0 is selected and the pointer goes to row 2, which leaves row 1 in the plain state, so
    // one picture holds all three looks.
    film.model->selectSuggestion(film.item->clipSuggestions()[0], false);
    ScreenshotHarness screen;
    QQuickItem *list = screen.showComponent(QStringLiteral("SuggestionList"),
                                            {{QStringLiteral("studio"), QVariant::fromValue<QObject *>(film.model.get())},
                                             {QStringLiteral("width"), 292}},
                                            QSize(320, 300));
    ASSERT_TRUE(list);
    QTest::mouseMove(screen.window(), screen.centreOf(QStringLiteral("suggestionRow2")).toPoint());
    // The covers are frames of the film, decoded in the background.
    ASSERT_TRUE(screen.waitUntil([&screen] {
        // Grabbed again in each round, because the pixel check reads the harness's last picture
        // and an old one would never change.
        screen.grab();
        const QRectF row = screen.sceneRect(QStringLiteral("suggestionRow1"));
        // The point 40 across and 30 down lies on the row's cover; as long as it has the base
        // colour, no frame has been drawn there.
        return !screen.pixelNear(row.topLeft() + QPointF(40, 30), Darkroom::base(), 2);
    }, 10000));
    ASSERT_TRUE(screen.settle());
    screen.grab();

    // Three times 2.5 seconds is 7.5, rounded up to 0:08.
    EXPECT_EQ(screen.find(QStringLiteral("sectionNote"))->property("text").toString(), QStringLiteral("3 段 · 共 0:08"));
    // Start, end and length are rounded one by one: 0.5 becomes 0:01, 3 stays 0:03 and 2.5 becomes
    // 0:03. The shown length may therefore differ by a second from the difference of the shown
    // times.
    EXPECT_EQ(screen.find(QStringLiteral("suggestionTimes0"))->property("text").toString(), QStringLiteral("0:01 – 0:03 · 0:03"));
    EXPECT_EQ(screen.find(QStringLiteral("suggestionTitle1"))->property("text").toString(), QStringLiteral("<b>剪辑</b>的三个要点"))
        << "an LLM's title is shown as plain text";
    EXPECT_FALSE(screen.find(QStringLiteral("suggestionReason1"))->isVisible()) << "no empty reason line";
    EXPECT_TRUE(screen.find(QStringLiteral("suggestionActions0"))->isVisible());
    EXPECT_FALSE(screen.find(QStringLiteral("suggestionActions1"))->isVisible());
    EXPECT_TRUE(screen.find(QStringLiteral("quickAccept2"))->isVisible()) << "the hovered row offers a quick accept";
    EXPECT_FALSE(screen.find(QStringLiteral("quickAccept0"))->isVisible());

    // A click on a row selects it and seeks; "全部收进" empties the list in start order.
    handClick(screen.window(), (screen.sceneRect(QStringLiteral("suggestionRow1")).topLeft() + QPointF(150, 20)).toPoint());
    EXPECT_EQ(film.model->selectedSuggestionID(), film.item->clipSuggestions()[1].id);
    // value(0) gives a default when no seek was recorded, so a missing seek fails the comparison
    // instead of reading past the end.
    EXPECT_EQ(film.player.seeks.value(0), 3.5);
    handClick(screen.window(), screen.centreOf(QStringLiteral("acceptAllButton")).toPoint());
    EXPECT_TRUE(film.item->clipSuggestions().isEmpty());
    // Has to stop the test on failure, since the next line reads the third clip.
    ASSERT_EQ(film.item->clips().size(), 3);
    EXPECT_EQ(film.item->clips()[2].start, 7);
}

TEST(StudioListsScreens, AnAudioOnlyCoverShowsTheWaveformOnceThePeaksArrive)
{
    SuggestedFilm film(MediaFixtures::Kind::AudioOnly);
    // Replaces the three suggestions of the fixture with one that covers the same two seconds as
    // the cover below.
    film.item->setClipSuggestions({suggestion(1, QStringLiteral("一段声音"), {}, 0, 2)});
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("ClipCover"),
                                     {{QStringLiteral("studio"), QVariant::fromValue<QObject *>(film.model.get())},
                                      {QStringLiteral("start"), 0.0},
                                      {QStringLiteral("end"), 2.0},
                                      {QStringLiteral("width"), 64},
                                      {QStringLiteral("height"), 36}},
                                     QSize(120, 80)));
    screen.grab(QStringLiteral("before"));
    const QRectF cover = screen.root()->mapRectToScene(QRectF(0, 0, 64, 36));
    EXPECT_EQ(screen.countPixels(cover, Darkroom::amber(), 60), 0) << "no bars before the peaks";

    // wait() succeeds only for a signal that comes while it runs, so this relies on loadPeaks()
    // delivering its result through the event loop and not before it returns.
    QSignalSpy peaks(film.model.get(), &StudioModel::peaksChanged);
    film.model->loadPeaks();
    ASSERT_TRUE(peaks.wait(10000));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("after"));
    // The bars must fill more than 112 pixels, so a few stray amber ones don't pass for a
    // waveform.
    EXPECT_GT(screen.countPixels(cover, Darkroom::amber(), 60), 14 * 8);
}

} // namespace
} // namespace pelko::test
