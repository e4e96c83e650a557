/*
 * Drives one KeyedRows model through a chain of target lists and checks that each update reaches
 * the target with the expected number of remove, insert, move and data-change signals, and never
 * with a reset. The rows are built from strings in which each letter is a row's id, so "acb" is
 * both the input and the readable form of the result.
 */
#include "KeyedRows.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// Builds one row per letter of ids. Letters that also occur in changed get another lineText, so
// the same id can arrive with new content.
QVariantList rows(const QString &ids, const QString &changed = {})
{
    QVariantList list;
    for (const QChar id : ids)
        list << QVariantMap{{QStringLiteral("id"), QString(id)},
                            {QStringLiteral("lineText"), changed.contains(id) ? QStringLiteral("渲染 40%") : QStringLiteral("排队中")}};
    return list;
}

QString idsOf(const KeyedRows &model)
{
    QString ids;
    for (int i = 0; i < model.rowCount(); ++i)
        ids += model.data(model.index(i), KeyedRows::IdRole).toString();
    return ids;
}

} // namespace

// Each step changes the rows one by one, so that the list animates what left, came or moved,
// and keeps the delegates of the rows that stayed.
TEST(KeyedRows, UpdatesRowByRowWithoutAReset)
{
    // The numbers count signals, not rows: three new rows must come as three separate insertions.
    struct Case {
        const char *name;
        const char *to;
        const char *changed;
        int removed, inserted, moved, dataChanged;
    };
    // The cases build on each other, each starting from the rows the one before left. From "acb"
    // to "cd", a and b go, c stays and d comes: two removals and one insertion. The move case
    // repeats "b" as changed so that b's content stays equal and only the move is signalled.
    const QList<Case> cases = {
        {"first rows arrive", "abc", "", 0, 3, 0, 0},
        {"the same rows change nothing", "abc", "", 0, 0, 0, 0},
        {"one row's progress", "abc", "b", 0, 0, 0, 1},
        {"a finished job moves to the end", "acb", "b", 0, 0, 1, 0},
        {"cleared and retried", "cd", "", 2, 1, 0, 0},
        {"all gone", "", "", 2, 0, 0, 0},
    };
    KeyedRows model("job");
    // The tester listens to the model throughout and aborts the run as soon as its signals and its
    // contents disagree.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (const Case &c : cases) {
        // These spies are made anew for each case so that their counts start at zero; the reset
        // spy outside the loop adds up over all cases.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        const QVariantList target = rows(QString::fromLatin1(c.to), QString::fromLatin1(c.changed));
        model.update(target);
        EXPECT_EQ(idsOf(model), QString::fromLatin1(c.to)) << c.name;
        for (int i = 0; i < model.rowCount(); ++i)
            EXPECT_EQ(model.data(model.index(i), KeyedRows::RowRole), target[i]) << c.name;
        EXPECT_EQ(removed.count(), c.removed) << c.name;
        EXPECT_EQ(inserted.count(), c.inserted) << c.name;
        EXPECT_EQ(moved.count(), c.moved) << c.name;
        EXPECT_EQ(changed.count(), c.dataChanged) << c.name;
    }
    EXPECT_EQ(resets.count(), 0);
    // Both role names derive from the constructor's argument: "job" names the whole row, and
    // "jobID" its id.
    EXPECT_EQ(model.roleNames().value(KeyedRows::RowRole), "job");
    EXPECT_EQ(model.roleNames().value(KeyedRows::IdRole), "jobID");
}
