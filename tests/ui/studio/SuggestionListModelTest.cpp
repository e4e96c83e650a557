/*
 * Fills a studio with clip suggestions and drives the list model's rows through selecting,
 * dismissing and accepting, then checks the effects on the film's clips, the player's seeks and
 * the usage events. The model takes its rows from the studio's item, so suggestions are set there
 * and read back through roles. A separate table checks the static rule that decides which rows
 * want a cover.
 */
#include "SuggestionListModel.h"

#include "StudioFixture.h"

#include <QSignalSpy>

#include <limits>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

ClipSuggestion suggestion(qint64 number, double start, double end, const QString &reason = {})
{
    ClipSuggestion s;
    s.number = number;
    s.title = QStringLiteral("建议 %1").arg(number);
    s.reason = reason;
    s.start = start;
    s.end = end;
    return s;
}

QVariant role(const SuggestionListModel &rows, int row, SuggestionListModel::Role r)
{
    return rows.data(rows.index(row), r);
}

TEST(SuggestionListModel, RowsShowTheFilmsSuggestionsAndFollowTheSelection)
{
    Studio studio;
    // The rows keep this order, which is not the order of start times. The lengths 35, 30 and 30
    // add up to 95 seconds, shown as 1:35 in the note.
    studio.item->setClipSuggestions({suggestion(1, 100, 135, QStringLiteral("好笑")), suggestion(3, 65, 95),
                                     suggestion(4, 0, 30)});
    SuggestionListModel rows;
    rows.setStudio(studio.model.get());
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(rows.note(), QStringLiteral("3 段 · 共 1:35"));
    EXPECT_EQ(role(rows, 1, SuggestionListModel::TimesRole).toString(), QStringLiteral("1:05 – 1:35 · 0:30"));
    EXPECT_EQ(role(rows, 1, SuggestionListModel::NumberRole).toInt(), 3) << "the number found, not the place";
    EXPECT_EQ(role(rows, 0, SuggestionListModel::ReasonRole).toString(), QStringLiteral("好笑"));

    QSignalSpy changed(&rows, &SuggestionListModel::dataChanged);
    rows.select(1);
    EXPECT_TRUE(role(rows, 1, SuggestionListModel::SelectedRole).toBool());
    EXPECT_FALSE(role(rows, 0, SuggestionListModel::SelectedRole).toBool());
    EXPECT_EQ(changed.size(), 1);
    // The one entry is the row's start, so attaching the studio did not seek by itself.
    EXPECT_EQ(studio.player.seeks, QList<double>{65});
    rows.select(1);
    EXPECT_EQ(studio.player.seeks, (QList<double>{65, 65})) << "a click on the selected row seeks again";

    rows.dismiss(0);
    EXPECT_EQ(rows.count(), 2);
    EXPECT_EQ(role(rows, 1, SuggestionListModel::NumberRole).toInt(), 4) << "no renumbering";
    // Without the 35-second suggestion, 30 + 30 seconds are left.
    EXPECT_EQ(rows.note(), QStringLiteral("2 段 · 共 1:00"));
}

TEST(SuggestionListModel, AcceptingTakesSuggestionsInAsClipsInStartOrder)
{
    Studio studio;
    studio.item->setClipSuggestions({suggestion(1, 100, 135), suggestion(2, 65, 95), suggestion(3, 0, 30)});
    SuggestionListModel rows;
    rows.setStudio(studio.model.get());

    // Row 1 starts at 65 s; the suggestions from 100 s and 0 s stay, in that order.
    rows.accept(1);
    ASSERT_EQ(studio.item->clips().size(), 1);
    EXPECT_EQ(studio.model->selectedClipID(), studio.item->clips().first().id);
    EXPECT_EQ(rows.count(), 2);

    // Selects a suggestion first, so that the check after acceptAll shows the selection being
    // cleared rather than never set.
    rows.select(0);
    rows.acceptAll();
    EXPECT_EQ(rows.count(), 0);
    EXPECT_FALSE(studio.model->selectedSuggestionID());
    ASSERT_EQ(studio.item->clips().size(), 3);
    // The clip from 65 s was taken first and 100 s stood before 0 s in the list, so only sorting
    // by start gives this order.
    EXPECT_EQ(studio.item->clips()[0].start, 0);
    EXPECT_EQ(studio.item->clips()[1].start, 65);
    EXPECT_EQ(studio.item->clips()[2].start, 100);
    EXPECT_EQ(studio.usage.named(QStringLiteral("clip_created")).last().second.value(QStringLiteral("source")),
              QStringLiteral("suggestion_all"));

    rows.accept(5); // a stale row from a list that has changed
    EXPECT_EQ(studio.item->clips().size(), 3);
}

// A row decodes its cover within one sight's height of what is in sight.
TEST(SuggestionListModel, CoversAreWantedNearTheRowsInSight)
{
    struct Case {
        double top, bottom, viewTop, viewBottom;
        bool wanted;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // For the view from 0 to 500 the height is 500, so covers are wanted from −500 to 1000. A row
    // whose bottom is exactly −500 still counts, while one ending at −501 does not.
    const QList<Case> cases = {
        {100, 160, 0, 500, true},      // in sight
        {900, 960, 0, 500, true},      // within a sight below
        {1001, 1060, 0, 500, false},   // beyond it
        {-560, -500, 0, 500, true},    // within a sight above
        {-600, -501, 0, 500, false},
        {5000, 5060, -inf, inf, true}, // a list that is not scrolled shows every cover
    };
    // The tops differ from case to case, so printing the top is enough to tell which one failed.
    for (const Case &c : cases)
        EXPECT_EQ(SuggestionListModel::coverWanted(c.top, c.bottom, c.viewTop, c.viewBottom), c.wanted) << c.top;
}

} // namespace
} // namespace pelko
