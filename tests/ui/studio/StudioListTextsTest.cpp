/*
 * Checks the short texts of the studio's clip lists, the state of an in-place rename, and a
 * deletion that can be undone once. The text tests compare strings built from hand-made clips and
 * suggestions, while tests that touch stored clips run on a Studio, whose item holds them and
 * whose saves counter tells a stored change from an ignored one. A rename goes through start,
 * setDraft and then one of commit, cancel or focusLost; the first of these ends it, so a later one
 * yields nothing.
 */
#include "ClipDeletion.h"
#include "ClipRename.h"
#include "StudioListTexts.h"

#include "StudioFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pelko::test {
namespace {

ClipSuggestion suggestion(double start, double end)
{
    ClipSuggestion s;
    s.start = start;
    s.end = end;
    return s;
}

// Each call makes a fresh id, so two clips with equal times still differ. A test that has to refer
// to a clip later must keep the returned value.
Clip clip(double start, double end, const QString &title = QStringLiteral("片段"))
{
    return Clip{QUuid::createUuid(), title, start, end, 0.5};
}

TEST(StudioListTexts, RangeLines)
{
    struct Case {
        double start, end;
        QString text;
    };
    // Hours appear only when a time needs them. 80.4 − 65 = 15.4 shows as 0:15, and a range that
    // runs backwards keeps both its times but has the length 0:00 instead of −10 seconds.
    const QList<Case> cases = {
        {65, 95, QStringLiteral("1:05 – 1:35 · 0:30")},
        {65, 80.4, QStringLiteral("1:05 – 1:20 · 0:15")},
        {3600, 3725, QStringLiteral("1:00:00 – 1:02:05 · 2:05")},
        {30, 20, QStringLiteral("0:30 – 0:20 · 0:00")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StudioListTexts::rangeLine(c.start, c.end), c.text) << c.start << " " << c.end;
}

TEST(StudioListTexts, NotesSumTheLengths)
{
    // 30 + 30 + 35 = 95 seconds, which is 1:35.
    EXPECT_EQ(StudioListTexts::suggestionsNote({suggestion(0, 30), suggestion(65, 95), suggestion(100, 135)}),
              QStringLiteral("3 段 · 共 1:35"));
    // 30.2 + 30.1 + 35.1 = 95.4 seconds, shown as 1:35.
    EXPECT_EQ(StudioListTexts::clipsNote({clip(0, 30.2), clip(65, 95.1), clip(100, 135.1)}),
              QStringLiteral("3 个 · 共 1:35"));
    // A clip that ends before its start counts nothing.
    EXPECT_EQ(StudioListTexts::clipsNote({clip(0, 3725), clip(50, 10)}), QStringLiteral("2 个 · 共 1:02:05"));
    EXPECT_EQ(StudioListTexts::clipsNote({}), QStringLiteral("0 个 · 共 0:00"));
}

TEST(StudioListTexts, EmptyHintNamesWhereTheLinesAre)
{
    EXPECT_TRUE(StudioListTexts::emptyHint(true).startsWith(QStringLiteral("在文稿里")));
    EXPECT_TRUE(StudioListTexts::emptyHint(false).startsWith(QStringLiteral("在左边")));
    EXPECT_TRUE(StudioListTexts::emptyHint(false).endsWith(QStringLiteral("然后按 Ctrl+B。")));
}

TEST(ClipRename, ReturnCommitsOnceAndEscapeCancels)
{
    ClipRename rename;
    EXPECT_FALSE(rename.commit()) << "nothing to commit before a rename starts";
    rename.start(QStringLiteral("旧名"));
    EXPECT_EQ(rename.draft(), QStringLiteral("旧名"));
    rename.setDraft(QStringLiteral("新名"));
    EXPECT_EQ(rename.commit(), QStringLiteral("新名"));
    EXPECT_FALSE(rename.focusLost()) << "the focus loss after Return commits nothing more";

    rename.start(QStringLiteral("旧名"));
    rename.setDraft(QStringLiteral("不要这个"));
    EXPECT_TRUE(rename.cancel());
    EXPECT_FALSE(rename.focusLost()) << "the focus loss after Escape must not rename";
    EXPECT_FALSE(rename.isEditing());

    // Losing the focus in the middle of a rename commits the draft just as Return does.
    rename.start(QStringLiteral("旧名"));
    rename.setDraft(QStringLiteral("点到别处"));
    EXPECT_EQ(rename.focusLost(), QStringLiteral("点到别处"));
}

TEST(ClipRename, BlankTitlesKeepTheOldOneAndSaveNothing)
{
    Studio studio;
    const Clip original = clip(10, 20, QStringLiteral("开场"));
    studio.item->setClips({original});
    // The last draft ends in U+3000, the ideographic space, so blank means more than ASCII spaces.
    for (const QString &blank : {QString(), QStringLiteral("   "), QStringLiteral(" \n\t \u3000")}) {
        ClipRename rename;
        rename.start(original.title);
        rename.setDraft(blank);
        // The dereference needs commit() to hand on a blank draft as a value; it is renameClip
        // that then keeps the old title.
        studio.model->renameClip(original, *rename.commit());
        EXPECT_EQ(studio.item->clips().first().title, QStringLiteral("开场"));
    }
    EXPECT_EQ(studio.saves, 0);

    // Outer whitespace is cut off before the title is stored, and this is the first call here that
    // saves.
    studio.model->renameClip(original, QStringLiteral("  高潮 \n"));
    EXPECT_EQ(studio.item->clips().first().title, QStringLiteral("高潮"));
    EXPECT_EQ(studio.saves, 1);
}

TEST(ClipDeletion, ADeletedClipCanBeTakenBackInItsPlace)
{
    Studio studio;
    const QList<Clip> clips = {clip(0, 5, QStringLiteral("甲")), clip(10, 15, QStringLiteral("乙")),
                               clip(20, 25, QStringLiteral("丙"))};
    studio.item->setClips(clips);
    // Selected first, so that the removal has a selection to clear.
    studio.model->setSelectedClipID(clips[1].id);
    ClipDeletion deletion(*studio.model);
    EXPECT_FALSE(deletion.canUndo());

    deletion.remove(clips[1].id);
    EXPECT_EQ(studio.item->clips(), QList<Clip>({clips[0], clips[2]}));
    EXPECT_FALSE(studio.model->selectedClipID()) << "deleting the selected clip leaves none selected";
    EXPECT_EQ(deletion.notice(), QStringLiteral("已删除「乙」"));
    EXPECT_EQ(studio.saves, 1);

    deletion.undo();
    // Comparing whole lists also checks the order: a clip put back at the end would fail here.
    // Undo stores its result too, hence the second save.
    EXPECT_EQ(studio.item->clips(), clips);
    EXPECT_EQ(studio.saves, 2);
    EXPECT_FALSE(deletion.canUndo());
    deletion.undo();
    EXPECT_EQ(studio.item->clips(), clips) << "one deletion is taken back once";

    deletion.remove(QUuid::createUuid());
    EXPECT_FALSE(deletion.canUndo()) << "an unknown clip deletes nothing";
    EXPECT_EQ(studio.saves, 2);
}

} // namespace
} // namespace pelko::test
