/*
 * Drives the clip list through its rows, renaming and deletion, without a window. ClipList puts
 * three clips into the studio's item and attaches the list model to it, and the tests then act on
 * the list and look at the item, the studio model, the player's seeks and the save counter. That
 * shows both what the list displays and what it passes on.
 */
#include "ClipListModel.h"

#include "StudioFixture.h"

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// A new id for each clip keeps clips apart even when title and times agree.
Clip clip(const QString &title, double start, double end)
{
    return Clip{QUuid::createUuid(), title, start, end, 0.5};
}

struct ClipList : Studio {
    ClipList()
    {
        // The clips are in the item before the studio is attached, so attaching alone must fill
        // the rows.
        item->setClips({clip(QStringLiteral("开场"), 0, 30.2), clip(QStringLiteral("中段"), 65, 95.1),
                        clip(QStringLiteral("结尾"), 100, 135.1)});
        rows.setStudio(model.get());
    }
    QString title(int row) const { return rows.data(rows.index(row), ClipListModel::TitleRole).toString(); }
    ClipListModel rows;
};

TEST(ClipListModel, RowsNoteAndSelection)
{
    ClipList list;
    ASSERT_EQ(list.rows.count(), 3);
    // The lengths are 30.2 + 30.1 + 35.1 = 95.4 seconds, shown as 1:35.
    EXPECT_EQ(list.rows.note(), QStringLiteral("3 个 · 共 1:35"));
    EXPECT_EQ(list.rows.data(list.rows.index(1), ClipListModel::TimesRole).toString(), QStringLiteral("1:05 – 1:35 · 0:30"));

    ClipSuggestion s;
    s.start = 200;
    s.end = 210;
    list.item->setClipSuggestions({s});
    // Selected first so that the click on a clip has a suggestion selection to clear.
    list.model->selectSuggestion(s, false);
    list.rows.select(1);
    EXPECT_EQ(list.model->selectedClipID(), list.item->clips()[1].id);
    EXPECT_FALSE(list.model->selectedSuggestionID()) << "a clip click drops the suggestion selection";
    EXPECT_EQ(list.player.seeks.last(), 65);
    EXPECT_TRUE(list.rows.data(list.rows.index(1), ClipListModel::SelectedRole).toBool());

    EXPECT_EQ(list.rows.tab(), QStringLiteral("clips"));
    // The tab is kept by the studio model; the list translates between its names and the enum.
    list.rows.setTab(QStringLiteral("style"));
    EXPECT_EQ(list.model->inspectorTab(), StudioModel::InspectorTab::Style);
}

TEST(ClipListModel, RenameCommitsOnceEscapeCancelsAndBlankKeepsTheTitle)
{
    struct Case {
        const char *name;
        QString draft;
        bool escape;
        QString title;
        int saves;
    };
    // The first draft is trimmed and saved once. Blank and unchanged drafts end the rename without
    // a save.
    const QList<Case> cases = {
        {"return", QStringLiteral("  新名字 "), false, QStringLiteral("新名字"), 1},
        {"escape, then the field loses focus", QStringLiteral("不要"), true, QStringLiteral("中段"), 0},
        {"spaces and line breaks only", QStringLiteral("  \n "), false, QStringLiteral("中段"), 0},
        {"unchanged", QStringLiteral("中段"), false, QStringLiteral("中段"), 0},
    };
    for (const Case &c : cases) {
        // A new list per case starts the save counter at zero and restores the old title.
        ClipList list;
        list.rows.startRename(1);
        EXPECT_EQ(list.rows.renamingRow(), 1) << c.name;
        EXPECT_EQ(list.rows.draft(), QStringLiteral("中段")) << c.name;
        list.rows.setDraft(c.draft);
        if (c.escape)
            EXPECT_TRUE(list.rows.cancelRename()) << c.name;
        else
            EXPECT_TRUE(list.rows.commitRename()) << c.name;
        // Ending a rename, by either route, must close it at once, or the cancelled draft would be
        // saved after all.
        EXPECT_FALSE(list.rows.commitRename()) << c.name << ": the focus loss that follows does nothing";
        EXPECT_EQ(list.rows.renamingRow(), -1) << c.name;
        EXPECT_EQ(list.title(1), c.title) << c.name;
        EXPECT_EQ(list.saves, c.saves) << c.name;
    }
}

TEST(ClipListModel, DeletingTheSelectedClipCanBeTakenBack)
{
    ClipList list;
    list.rows.select(0);
    list.rows.remove(0);
    EXPECT_EQ(list.rows.count(), 2);
    EXPECT_FALSE(list.model->selectedClipID());
    EXPECT_EQ(list.rows.deletionNotice(), QStringLiteral("已删除「开场」"));
    list.rows.undoRemove();
    EXPECT_EQ(list.rows.count(), 3);
    // The clip returns to its old row and is not appended at the end.
    EXPECT_EQ(list.title(0), QStringLiteral("开场"));
    EXPECT_EQ(list.rows.deletionNotice(), QString());
    // One save for the removal and one for taking it back; selecting saves nothing.
    EXPECT_EQ(list.saves, 2);
}

TEST(ClipListModel, EmptyHintFollowsTheFilm)
{
    ClipList list;
    EXPECT_TRUE(list.rows.emptyHint().startsWith(QStringLiteral("在左边")));
    // Linking an audio file changes the hint, which now points to the transcript.
    list.item->setLinkedVideoPath(QStringLiteral("/films/talk.m4a"));
    EXPECT_TRUE(list.rows.emptyHint().startsWith(QStringLiteral("在文稿里")));
}

} // namespace
} // namespace pelko::test
