/*
 * Checks how the library service lays films out on disk: how a folder is named, when the record in
 * it is rewritten, and which staging folders and files go away. A typical test opens a library,
 * creates an item through the service, and then compares the item in memory, the service's list
 * and the record read back from the film's folder. Writes after creation may still be queued, so
 * the tests flush or await a save before they look at the disk. Rescans are used to show which
 * side wins when memory and disk disagree.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryError.h"
#include "common/RecordJson.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

using namespace pelko;
using namespace pelko::test;

namespace {
// Folder names carry the start of the formatted id: eight characters when a film has no other
// identifier, four more to tell clashing names apart.
QString idPart(const MediaItem::Ptr &item, int length)
{
    return RecordJson::formatUuid(item->id()).left(length);
}
} // namespace

TEST(FilmFolders, NamesAreCleanedTitlesWithAnIdentifier)
{
    OpenLibrary library;
    struct Case {
        QString title;
        QString expectedTitlePart;
    };
    // A separator becomes a space and runs of spaces shrink to one, so "Cats: the/movie?" gives
    // "Cats the movie". A title with nothing usable left falls back to "untitled", and 300 letters
    // are cut to 120.
    const QList<Case> cases = {
        {QStringLiteral("Cats: the/movie?"), QStringLiteral("Cats the movie")},
        {QStringLiteral("..."), QStringLiteral("untitled")},
        {QStringLiteral("   "), QStringLiteral("untitled")},
        {QString(), QStringLiteral("untitled")},
        {QString(300, QLatin1Char('a')), QString(120, QLatin1Char('a'))},
    };
    for (const Case &c : cases) {
        const MediaItem::Ptr item = library.service->createItem(c.title);
        EXPECT_EQ(QFileInfo(item->folderPath()).fileName(), QStringLiteral("%1 [%2]").arg(c.expectedTitlePart, idPart(item, 8)));
        // Cleaning applies to the folder name alone; the title stays exactly as given, even when
        // it is blank.
        EXPECT_EQ(item->title(), c.title);
        EXPECT_EQ(QFileInfo(item->folderPath()).absolutePath(), library.root);
        EXPECT_EQ(library.recordOnDisk(item), item->record());
    }
    EXPECT_EQ(library.service->items().size(), cases.size());
    EXPECT_EQ(library.service->items().first()->title(), cases.last().title); // newest first
}

TEST(FilmFolders, FilmsNeverShareAFolder)
{
    OpenLibrary library;
    // This folder belongs to no film, yet it occupies the plain name, so even the first film below
    // has to get a suffix.
    QDir().mkpath(library.root + QStringLiteral("/Song [dQw4w9WgXcQ]"));
    QList<QString> folders;
    for (int i = 0; i < 4; ++i) {
        const MediaItem::Ptr item = library.service->createItem(QStringLiteral("Song"), QStringLiteral("https://youtu.be/dQw4w9WgXcQ"),
                                                                QStringLiteral("dQw4w9WgXcQ"));
        folders << item->folderPath();
    }
    // The list is newest first, so index 3 of four items is the film created first, the one that
    // owns folders[0].
    EXPECT_EQ(QFileInfo(folders[0]).fileName(), QStringLiteral("Song [dQw4w9WgXcQ] %1").arg(idPart(library.service->items()[3], 4)));
    EXPECT_EQ(QSet<QString>(folders.begin(), folders.end()).size(), 4);

    // An identifier containing path separators must not move the folder: it still has to sit
    // directly under the library root.
    const MediaItem::Ptr escaping = library.service->createItem(QStringLiteral("x"), std::nullopt, QStringLiteral("../../etc"));
    EXPECT_EQ(QFileInfo(escaping->folderPath()).absolutePath(), library.root);
}

TEST(FilmFolders, NothingIsCreatedWithoutALibrary)
{
    // The service is never opened here, so it has no root to place a folder in, and both calls
    // must throw.
    LibraryService service;
    EXPECT_EQ(service.name(), QString());
    try {
        service.createItem(QStringLiteral("x"));
        FAIL();
    } catch (const LibraryError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("还没有打开资料库"));
    }
    EXPECT_THROW(service.partialDownloadFolder(QStringLiteral("job")), LibraryError);
}

TEST(FilmFolders, RenameTrimsAndSkipsEmptyOrSameTitles)
{
    OpenLibrary library;
    const MediaItem::Ptr item = library.service->createItem(QStringLiteral("Old"));
    library.service->rename(item, QStringLiteral("  New title\n"));
    library.flush();
    EXPECT_EQ(item->title(), QStringLiteral("New title"));
    EXPECT_EQ(library.recordOnDisk(item).title, QStringLiteral("New title"));
    // A blank title is empty once trimmed, and the second one equals the current title; neither
    // may change anything.
    for (const QString &title : {QStringLiteral("   "), QStringLiteral("New title")}) {
        library.service->rename(item, title);
        EXPECT_EQ(item->title(), QStringLiteral("New title"));
    }
}

TEST(FilmFolders, ADiscardedFilmIsGoneAndNeverWrittenAgain)
{
    OpenLibrary library;
    const MediaItem::Ptr item = library.service->createItem(QStringLiteral("Failed download"));
    library.service->discardItem(item);
    EXPECT_TRUE(library.service->items().isEmpty());
    // The caller still holds the item after the discard, so a late edit and save can reach the
    // service. Flushing before the check gives a wrongly queued write the chance to recreate the
    // folder and be noticed.
    item->setTitle(QStringLiteral("late"));
    library.service->save(item);
    library.flush();
    EXPECT_FALSE(QFileInfo::exists(item->folderPath()));
}

TEST(FilmFolders, AFailedSaveIsReportedAndNotRevertedByTheNextRescan)
{
    OpenLibrary library;
    const MediaItem::Ptr item = library.service->createItem(QStringLiteral("Original"));
    QSignalSpy failures(library.service.get(), &LibraryService::storageFailed);
    // A folder where the record should be makes the atomic write fail.
    const QString record = item->folderPath() + QStringLiteral("/item.json");
    const QByteArray stored = readFile(record);
    item->setTitle(QStringLiteral("Edited"));
    ASSERT_TRUE(QFile::remove(record));
    QDir().mkpath(record + QStringLiteral("/blocker"));
    QDir().mkpath(item->folderPath() + QStringLiteral("/.item.json.lock")); // unrelated hidden entry
    library.service->save(item);
    EXPECT_THROW(await(library.service->saveAndWait(item)), AppError);
    // The signal may already have arrived during the await above. QSignalSpy::wait looks only for
    // a new emission, so the count has to be tested first or the wait could time out.
    ASSERT_TRUE(failures.size() > 0 || failures.wait(10000));
    EXPECT_EQ(failures.first().at(0).value<QUuid>(), item->id());
    QDir(record).removeRecursively();
    // The restored record is valid and still says "Original". The rescan therefore finds an older
    // title on disk and must keep the unsaved edit.
    writeFile(record, stored);

    library.rescan();
    ASSERT_EQ(library.service->items().size(), 1);
    EXPECT_EQ(library.service->items().first()->title(), QStringLiteral("Edited"));
}

TEST(FilmFolders, StagingFoldersAndTheirPurge)
{
    OpenLibrary library;
    const QString staging = library.service->partialDownloadFolder(QStringLiteral("job/1"));
    EXPECT_EQ(staging, library.root + QStringLiteral("/.partial/job 1"));
    EXPECT_TRUE(QFileInfo(staging).isDir());

    const QString folder = TestEnvironment::makeFolder(QStringLiteral("purge"));
    // Creates a file and sets its modification time back by whole days of 86,400 seconds, so age
    // can be tested without waiting.
    auto age = [&](const QString &name, int days) {
        writeFile(folder + QLatin1Char('/') + name, "x");
        const time_t when = time(nullptr) - days * 86400;
        struct utimbuf times {when, when};
        utime(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &times);
    };
    // The ages bracket the limit: eight and nine days are purged, hidden or not, while six days
    // stays.
    age(QStringLiteral("old"), 8);
    age(QStringLiteral(".hidden-old"), 9);
    age(QStringLiteral("recent"), 6);
    // The link is brand new but its target does not exist, and it is expected to go regardless of
    // age. The listing below needs the System filter, because QDir leaves broken links out without
    // it, and Hidden for the dotted name.
    QFile::link(folder + QStringLiteral("/nowhere"), folder + QStringLiteral("/dangling"));
    LibraryService::purgeStagingFolder(folder);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("recent")});
}
