/*
 * Shows the studio inspector in a test window and works it with clicks and keys. InspectedFilm
 * adds a film file and a library to the clip finder's studio and supplies the properties the
 * component needs; ScreenshotHarness loads it, finds items by name and takes pictures. The tests
 * change clips and suggestions on the item, let the screen settle, and check both what is visible
 * and what reached the model.
 */
#include "ClipFinderFixture.h"

#include "common/Darkroom.h"
#include "library/LibraryService.h"
#include "player/ClipFrameLoader.h"

#include "support/HandInput.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// The clip finder bar's studio with a film file and a library for the style tab.
struct InspectedFilm : Bar {
    InspectedFilm()
    {
        // A real film file, so that the covers have frames to decode.
        studio.item->setLinkedVideoPath(MediaFixtures::path(MediaFixtures::Kind::LongVideo));
        library.open(LibraryService::create(TestEnvironment::makeFolder(QStringLiteral("lib")) + "/Films"));
    }
    QVariantMap properties(int width, int height = 700) const
    {
        return {{QStringLiteral("studio"), QVariant::fromValue<QObject *>(studio.model.get())},
                {QStringLiteral("finder"), QVariant::fromValue<QObject *>(bar.get())},
                {QStringLiteral("library"), QVariant::fromValue<QObject *>(const_cast<LibraryService *>(&library))},
                {QStringLiteral("width"), width},
                {QStringLiteral("height"), height}};
    }
    LibraryService library;
};

// A missing item yields a marker with its name, so a failed comparison tells which item was not
// found.
QString text(const ScreenshotHarness &screen, const QString &name)
{
    QQuickItem *item = screen.find(name);
    return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
}

// Sends one key click per character through toLatin1(), so the text has to stay within Latin-1.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The frame loaders of the views under an item (QML parents them to their items).
QList<ClipFrameLoader *> loadersUnder(QQuickItem *item)
{
    // Direct children only, because the walk through childItems() reaches the deeper items itself;
    // a recursive search here could count a loader more than once.
    QList<ClipFrameLoader *> found = item->findChildren<ClipFrameLoader *>(Qt::FindDirectChildrenOnly);
    for (QQuickItem *child : item->childItems())
        found += loadersUnder(child);
    return found;
}

// isVisible() also takes hidden parents into account. An item that was not created counts as not
// shown, so a negative check passes for it too.
bool shown(const ScreenshotHarness &screen, const QString &name)
{
    QQuickItem *item = screen.find(name);
    return item && item->isVisible();
}

TEST(StudioInspectorScreens, EmptyClipsSuggestionsAndStyle)
{
    InspectedFilm film;
    film.connectProvider();
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("StudioInspector"), film.properties(320), QSize(320, 700)));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("empty"));
    EXPECT_TRUE(shown(screen, QStringLiteral("clipEmptyState")));
    EXPECT_TRUE(text(screen, QStringLiteral("clipEmptyHint")).endsWith(QStringLiteral("然后按 Ctrl+B。")));

    ClipSuggestion s;
    s.number = 1;
    s.title = QStringLiteral("开场白");
    s.reason = QStringLiteral("节奏快");
    s.start = 0.5;
    s.end = 3;
    film.studio.item->setClipSuggestions({s});
    film.studio.item->setClips({Clip{QUuid::createUuid(), QStringLiteral("时间线"), 5, 8.8, 0.5},
                                Clip{QUuid::createUuid(), QStringLiteral("收尾"), 9, 9.9, 0.5}});
    film.studio.model->setSelectedClipID(film.studio.item->clips()[0].id);
    // Covers are decoded in the background. Each round takes a new picture and looks 40 points
    // right and 26 down from the row's corner, until the base colour there has given way to a
    // frame.
    ASSERT_TRUE(screen.waitUntil([&screen] {
        screen.grab();
        return !screen.pixelNear(screen.sceneRect(QStringLiteral("clipRow0")).topLeft() + QPointF(40, 26),
                                 Darkroom::base(), 2);
    }, 10000));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("clips"));
    EXPECT_FALSE(shown(screen, QStringLiteral("clipEmptyState")));
    EXPECT_TRUE(shown(screen, QStringLiteral("suggestionList")));
    EXPECT_EQ(screen.find(QStringLiteral("clipHeading"))->property("topPadding").toDouble(), 14);
    // Times are rounded, not cut: the end at 8.8 seconds shows as 0:09 and the length of 3.8 as
    // 0:04.
    EXPECT_EQ(text(screen, QStringLiteral("clipTimes0")), QStringLiteral("0:05 – 0:09 · 0:04"));

    handClick(screen.window(), screen.centreOf(QStringLiteral("segment1")).toPoint());
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("style"));
    // The click has to reach the model, not just change what the view shows.
    EXPECT_EQ(film.studio.model->inspectorTab(), StudioModel::InspectorTab::Style);
    EXPECT_TRUE(shown(screen, QStringLiteral("studioStyleTab")));
    EXPECT_FALSE(shown(screen, QStringLiteral("clipTab")));
}

TEST(StudioInspectorScreens, RenameByKeysAndDeleteWithUndo)
{
    InspectedFilm film;
    film.studio.item->setClips({Clip{QUuid::createUuid(), QStringLiteral("时间线"), 5, 8.8, 0.5}});
    ScreenshotHarness screen;
    QQuickItem *inspector = screen.showComponent(QStringLiteral("StudioInspector"), film.properties(320, 500), QSize(320, 500));
    ASSERT_TRUE(inspector);
    ASSERT_TRUE(screen.settle());
    // The signal is looked up by name because the inspector is known here only as a QQuickItem,
    // which has no such member. The spy starts before the first rename so that it counts all
    // three.
    QSignalSpy refocused(inspector, SIGNAL(refocus()));

    // Measured once, while the title is at rest, and used again for the later double clicks and
    // the right click.
    const QPoint title = screen.centreOf(QStringLiteral("clipTitle0")).toPoint();
    // The assertions inside return from the lambda alone. The focus check matters because the keys
    // that follow go to whichever item has the focus.
    auto startRename = [&] {
        handDoubleClick(screen.window(), title);
        ASSERT_TRUE(screen.settle());
        ASSERT_TRUE(shown(screen, QStringLiteral("clipTitleField")));
        ASSERT_TRUE(screen.find(QStringLiteral("clipTitleField"))->hasActiveFocus());
    };
    startRename();
    typeText(screen.window(), QStringLiteral("abc"));
    screen.grab(QStringLiteral("renaming"));
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    ASSERT_TRUE(screen.settle());
    EXPECT_EQ(film.studio.item->clips()[0].title, QStringLiteral("时间线")) << "Escape keeps the old title";
    EXPECT_EQ(film.studio.saves, 0);

    startRename();
    // Spaces exercise the blank case through the real field: Return ends the rename, but neither
    // title nor save count changes.
    typeText(screen.window(), QStringLiteral("   "));
    QTest::keyClick(screen.window(), Qt::Key_Return);
    EXPECT_EQ(film.studio.item->clips()[0].title, QStringLiteral("时间线")) << "spaces keep the old title";
    EXPECT_EQ(film.studio.saves, 0);

    startRename();
    // The title becomes exactly "Intro", so typing replaces the old text instead of adding to it.
    typeText(screen.window(), QStringLiteral("Intro"));
    QTest::keyClick(screen.window(), Qt::Key_Return);
    EXPECT_EQ(film.studio.item->clips()[0].title, QStringLiteral("Intro"));
    EXPECT_EQ(film.studio.saves, 1);
    // One each for Escape, the blank title and the accepted one. If the focus loss after a key
    // also ended the rename, the count would be higher.
    EXPECT_EQ(refocused.size(), 3) << "every rename's end, once";

    handClick(screen.window(), title, Qt::RightButton);
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(shown(screen, QStringLiteral("deleteClip")));
    screen.grab(QStringLiteral("menu"));
    handClick(screen.window(), screen.centreOf(QStringLiteral("deleteClip")).toPoint());
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("deleted"));
    EXPECT_TRUE(film.studio.item->clips().isEmpty());
    EXPECT_EQ(text(screen, QStringLiteral("clipUndoNotice")), QStringLiteral("已删除「Intro」"));
    handClick(screen.window(), screen.centreOf(QStringLiteral("clipUndoButton")).toPoint());
    // Asserted, since the undo has to bring back the one clip; the notice must go away with it.
    ASSERT_EQ(film.studio.item->clips().size(), 1);
    EXPECT_FALSE(shown(screen, QStringLiteral("clipUndoBar")));
}

// In a 960 × 600 window the inspector is 300 points wide and about 330 high: the list scrolls
// under the finder bar, nothing is cut off sideways.
TEST(StudioInspectorScreens, FitsTheSmallestWindow)
{
    InspectedFilm film;
    film.connectProvider();
    QList<Clip> clips;
    // Titles this long would run past the edge of a 300-point inspector if they were not held
    // back.
    for (int i = 0; i < 6; ++i)
        clips.append(Clip{QUuid::createUuid(), QStringLiteral("第 %1 段：一个相当长的片段名称").arg(i + 1), i * 1.5, i * 1.5 + 1, 0.5});
    film.studio.item->setClips(clips);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("StudioInspector"), film.properties(300, 330), QSize(300, 330)));
    ASSERT_TRUE(screen.settle());
    screen.grab();
    // The title must end at 292 or before, which leaves 8 points free at the right edge.
    EXPECT_LE(screen.sceneRect(QStringLiteral("clipTitle0")).right(), 300 - 8);
    EXPECT_TRUE(shown(screen, QStringLiteral("clipScroll")));
}

// A film with hundreds of suggestions (as an old reply could leave): only the rows in sight and
// near it decode their covers; scrolling down brings the covers of the rows it reaches.
TEST(StudioInspectorScreens, SuggestionCoversLoadAsTheirRowsComeNear)
{
    InspectedFilm film;
    film.connectProvider();
    QList<ClipSuggestion> many;
    // Starts lie 0.03 seconds apart, so the last suggestion begins at 299 × 0.03 = 8.97 and each
    // cover asks for a time of its own.
    for (int i = 0; i < 300; ++i)
        many.append(ClipSuggestion{QUuid::createUuid(), i + 1, QStringLiteral("建议 %1").arg(i + 1), {}, i * 0.03, i * 0.03 + 3});
    film.studio.item->setClipSuggestions(many);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("StudioInspector"), film.properties(320), QSize(320, 700)));
    ASSERT_TRUE(screen.settle());
    // Counts loaders that have begun at least one decode, not the decodes themselves: the
    // comparison adds 0 or 1 for each loader.
    const auto decoding = [&screen] {
        int started = 0;
        for (const ClipFrameLoader *loader : loadersUnder(screen.root()))
            started += loader->decodesStarted() > 0;
        return started;
    };
    // Gives -1 when the row or its loader does not exist, which keeps that apart from a loader
    // that has not decoded yet.
    const auto decodesOfRow = [&screen](int row) {
        QQuickItem *item = screen.find(QStringLiteral("suggestionRow%1").arg(row));
        const QList<ClipFrameLoader *> loaders = item ? loadersUnder(item) : QList<ClipFrameLoader *>();
        return loaders.isEmpty() ? -1 : loaders.first()->decodesStarted();
    };
    // All 300 rows and their loaders exist from the start; what waits for the scroll position is
    // the decoding.
    EXPECT_EQ(loadersUnder(screen.root()).size(), 300);
    // The limits are loose because the exact number depends on row height and on how far beyond
    // the view covers are loaded.
    EXPECT_GT(decoding(), 3);
    EXPECT_LT(decoding(), 40) << "covers out of sight were decoded";
    EXPECT_EQ(decodesOfRow(0), 1) << "one decode per cover, not one per property";
    EXPECT_EQ(decodesOfRow(299), 0);

    QQuickItem *scroll = screen.find(QStringLiteral("clipScroll"));
    ASSERT_TRUE(scroll);
    // Content height minus view height is the lowest position, so the last row comes into sight in
    // a single jump.
    scroll->setProperty("contentY", scroll->property("contentHeight").toDouble() - scroll->height());
    ASSERT_TRUE(screen.settle());
    EXPECT_EQ(decodesOfRow(299), 1);
    // The jump may add the rows near the bottom to those near the top, but not the hundreds it
    // passed over.
    EXPECT_LT(decoding(), 80);
    screen.grab(QStringLiteral("many-suggestions-bottom"));
}

// The font menu lists this machine's fonts for Chinese text, each name whole, inside the window.
TEST(StudioInspectorScreens, TheFontMenuListsTheMachinesChineseFonts)
{
    InspectedFilm film;
    // Set before the component is shown, so the inspector opens on the style tab without a click.
    film.studio.model->setInspectorTab(StudioModel::InspectorTab::Style);
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.showComponent(QStringLiteral("StudioInspector"), film.properties(320, 600), QSize(320, 600)));
    ASSERT_TRUE(screen.waitUntil([&] { return shown(screen, QStringLiteral("fontMenu")); }));
    QQuickItem *menu = screen.find(QStringLiteral("fontMenu"));
    // The name comes from the fonts installed on the machine, so this check needs Noto Sans CJK SC
    // to be present.
    EXPECT_EQ(menu->property("displayText").toString(), QStringLiteral("Noto Sans CJK SC"));
    ASSERT_TRUE(handClick(menu));
    // A Qt Quick popup is a QObject but not an item, so its place on screen is measured through
    // its contentItem further down.
    QObject *popup = menu->property("popup").value<QObject *>();
    ASSERT_TRUE(popup);
    // The property turns true once the opening transition is over; measured earlier, the list
    // could still be moving.
    ASSERT_TRUE(screen.waitUntil([&] { return popup->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("fonts"));
    const auto *list = popup->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(list);
    const QRectF shownList = screen.sceneRect(list);
    EXPECT_GE(shownList.top(), 0);
    EXPECT_LE(shownList.bottom(), 600);
    EXPECT_GE(shownList.left(), 0);
    EXPECT_LE(shownList.right(), 320);
    EXPECT_GE(menu->property("count").toInt(), 2);
    // No entry is cut: the popup is as wide as its longest name.
    for (QQuickItem *row : list->property("contentItem").value<QQuickItem *>()->childItems()) {
        // The list's content item can also hold children that are not entries; those without a
        // contentItem are passed over.
        if (auto *label = row->property("contentItem").value<QQuickItem *>())
            EXPECT_FALSE(label->property("truncated").toBool()) << row->property("text").toString().toStdString();
    }
    // Called by name because the popup is held as a plain QObject.
    QMetaObject::invokeMethod(popup, "close");
}

} // namespace
} // namespace pelko::test
