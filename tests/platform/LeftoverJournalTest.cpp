// The start-up sweep of what ended runs left: it removes a partial file or work folder only
// while a whole, checked record names it and it is still what the run made; a torn, damaged
// or crafted journal removes nothing of the user's.
#include "platform/LeftoverJournal.h"

#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace pelko;
using namespace pelko::test;

namespace {

QByteArray encoded(const QString &path) { return QFile::encodeName(path).toPercentEncoding("/"); }

// A well-formed record, as a journal holds one; for journals that lie.
QByteArray wellFormed(char kind, const QString &path, const QByteArray &extra = {})
{
    QByteArray body = QByteArray(1, kind) + ' ' + encoded(path);
    if (!extra.isEmpty())
        body += ' ' + extra;
    return body + ' ' + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex().left(16) + '\n';
}

// The identity a run records for a folder it made.
QByteArray identity(const QString &path)
{
    struct statx info {};
    ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info);
    return QByteArray::number(quint64(makedev(info.stx_dev_major, info.stx_dev_minor))) + ' '
         + QByteArray::number(quint64(info.stx_ino)) + ' '
         + ((info.stx_mask & STATX_BTIME) ? QByteArray::number(qint64(info.stx_btime.tv_sec)) + '.'
                                                + QByteArray::number(info.stx_btime.tv_nsec)
                                          : QByteArrayLiteral("-"));
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// What a run made through the journal, and the journal it left: this process's own, taken
// under another name as if its run had ended.
struct EndedRun {
    QString home = QDir::homePath();
    QString work = home + QStringLiteral("/deep/work");     // the user's: TMPDIR of a run
    QString notes = work + QStringLiteral("/notes.txt");    // the user's
    QString films = home + QStringLiteral("/films");
    QString folder;                                          // the run's work folder
    QString partial;                                         // the run's partial output
    QByteArray journal;

    EndedRun()
    {
        QDir().mkpath(work);
        QDir().mkpath(films);
        writeFile(notes, "the user's");
        partial = LeftoverJournal::createFile(films + QStringLiteral("/.Film-XXXXXX.part.mp4"));
        folder = LeftoverJournal::createFolder(work + QStringLiteral("/Pelko-XXXXXX"));
        writeFile(folder + QStringLiteral("/watermark.png"), "made");
        const QDir journals(LeftoverJournal::folder());
        const QStringList own = journals.entryList({QString::number(::getpid()) + QStringLiteral("-*.journal")}, QDir::Files);
        EXPECT_EQ(own.size(), 1);
        QFile file(journals.filePath(own.value(0)));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        journal = file.readAll();
        // This run lets its own journal go; what it made stays for the sweep.
        LeftoverJournal::forget(partial);
        LeftoverJournal::forget(folder);
    }
};

struct JournalCase {
    const char *what;
    // The ended run's journal, from what the run wrote and what it made.
    std::function<QByteArray(EndedRun &)> journal;
    bool folderRemoved;
    bool partialRemoved;
};

class LeftoverSweep : public ::testing::TestWithParam<JournalCase> {};

} // namespace

TEST_P(LeftoverSweep, RemovesOnlyWhatAWholeRecordNamesAndIsStillTheRunsOwn)
{
    const JournalCase &c = GetParam();
    EndedRun run;
    const QByteArray journal = c.journal(run);
    writeFile(LeftoverJournal::folder() + QStringLiteral("/4242-ended.journal"), journal);
    const QStringList expected = [&] {
        QStringList removed;
        if (c.partialRemoved)
            removed << run.partial;
        if (c.folderRemoved)
            removed << run.folder;
        return removed;
    }();

    QStringList removed = LeftoverJournal::removeLeftoversOfEndedRuns();
    removed.sort();
    QStringList sortedExpected = expected;
    sortedExpected.sort();
    EXPECT_EQ(removed, sortedExpected) << c.what;
    EXPECT_EQ(QFileInfo::exists(run.folder), !c.folderRemoved) << c.what;
    EXPECT_EQ(QFileInfo::exists(run.partial), !c.partialRemoved) << c.what;
    EXPECT_TRUE(QFileInfo(run.notes).isFile()) << c.what << ": the user's file went";
    EXPECT_TRUE(QFileInfo(run.home + QStringLiteral("/films")).isDir()) << c.what;
    EXPECT_EQ(QDir(LeftoverJournal::folder()).entryList({QStringLiteral("*.journal")}, QDir::Files), QStringList())
        << c.what << ": the journal is left";
}

INSTANTIATE_TEST_SUITE_P(Journals, LeftoverSweep, ::testing::Values(
    JournalCase{"whole records", [](EndedRun &run) { return run.journal; }, true, true},
    JournalCase{"the last line torn where the work folder's path reaches its parent",
                [](EndedRun &run) {
                    const qsizetype parentEnd = run.journal.lastIndexOf(encoded(run.work) + "/Pelko-") + encoded(run.work).size();
                    return run.journal.left(parentEnd);
                },
                false, true},
    JournalCase{"the last line without its end",
                [](EndedRun &run) { return run.journal.chopped(1); }, false, true},
    JournalCase{"a line damaged inside",
                [](EndedRun &run) {
                    QByteArray journal = run.journal;
                    const qsizetype at = journal.indexOf("Film-") + 1;
                    journal[at] = 'f';
                    return journal;
                },
                true, false},
    JournalCase{"a crafted last line naming the home, without its end",
                [](EndedRun &run) { return run.journal + "D " + encoded(run.home); }, true, true},
    JournalCase{"well-formed records naming the user's own folder and file",
                [](EndedRun &run) {
                    return run.journal + wellFormed('D', run.work) + wellFormed('M', run.work, identity(run.work))
                         + wellFormed('F', run.notes);
                },
                true, true},
    JournalCase{"the work folder replaced by the user's own of the same name",
                [](EndedRun &run) {
                    QDir(run.folder).removeRecursively();
                    QDir().mkdir(run.folder);
                    writeFile(run.folder + QStringLiteral("/mine.txt"), "the user's");
                    return run.journal;
                },
                false, true},
    JournalCase{"the partial file replaced by a link to the user's file",
                [](EndedRun &run) {
                    QFile::remove(run.partial);
                    QFile::link(run.notes, run.partial);
                    return run.journal;
                },
                true, false},
    JournalCase{"a run that noted tens of thousands of files (4 MiB) before what it left",
                [](EndedRun &run) {
                    QByteArray noted;
                    QByteArray forgotten;
                    for (int i = 0; noted.size() + forgotten.size() < 4 * 1024 * 1024; ++i) {
                        const QString path = run.films + QStringLiteral("/.Film %1-aB3dE5.part.mp4").arg(i);
                        noted += wellFormed('F', path);
                        forgotten += wellFormed('-', path);
                    }
                    return noted + forgotten + run.journal;
                },
                true, true}));

TEST(LeftoverSweepOfForgotten, PathsThatTookTheirFinalNameStay)
{
    EndedRun run;
    // The run's partial took its final name, and a later one of the same name is the user's.
    writeFile(LeftoverJournal::folder() + QStringLiteral("/4242-ended.journal"),
              run.journal + wellFormed('-', run.partial) + wellFormed('-', run.folder));
    EXPECT_EQ(LeftoverJournal::removeLeftoversOfEndedRuns(), QStringList());
    EXPECT_TRUE(QFileInfo(run.partial).isFile());
    EXPECT_TRUE(QFileInfo(run.folder).isDir());
}
