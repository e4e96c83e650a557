// Library folders hold whatever other programs put there: the library reads and writes only its
// own plain files and never follows a link out of the library.
#include "LibraryTestSupport.h"

#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "model/SpeakerMap.h"
#include "common/FileSystemError.h"

#include <QBuffer>
#include <QImage>
#include <QSignalSpy>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Builds a record that no service knows about, with a fresh id, so a test can plant a film by
// writing the encoded bytes into a folder itself.
MediaItemRecord recordNamed(const QString &title)
{
    MediaItemRecord record;
    record.id = QUuid::createUuid();
    record.title = title;
    record.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return record;
}

QStringList titles(const LibraryService &service)
{
    QStringList list;
    for (const MediaItem::Ptr &item : service.items())
        list << item->title();
    return list;
}

// Creates the parent folder first, since the film folder around the link usually does not exist
// yet. The fatal assertion returns from this helper only, so the calling test carries on after a
// failure.
void makeLink(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

// One row of the parameter table: the name is printed when an expectation fails, and the function
// plants the file.
struct HostileRecord {
    const char *name;
    // Puts something that is no record at `path` ("<film>/item.json" or the manifest).
    std::function<void(const QString &path)> make;
};

// Opening a fifo for reading blocks until a writer appears, so a reader that just opened this path
// would hang.
void fifoAt(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
}

// Each kind defeats a plain open-and-read in its own way: the fifo blocks, /dev/zero never ends,
// two files are too large, and the last one leads to a valid record that lies outside the library.
const HostileRecord hostileRecords[] = {
    {"fifo", fifoAt},
    {"link to /dev/zero", [](const QString &path) { makeLink(QStringLiteral("/dev/zero"), path); }},
    {"huge file", [](const QString &path) {
         writeFile(path, QByteArray());
         // Extending by truncate gives a length of 300 MiB without writing the data, so the case
         // stays quick and takes hardly any disk space.
         ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 300LL * 1024 * 1024), 0); // sparse
     }},
    {"oversized record", [](const QString &path) {
         QByteArray padded = recordNamed(QStringLiteral("Padded")).encode();
         // The padding goes in just before the closing brace, so the JSON stays well formed and
         // only its size, over 5 MiB, can rule the record out.
         padded.insert(padded.lastIndexOf('}'), ",\"pad\":\"" + QByteArray(5 * 1024 * 1024, 'x') + "\"");
         writeFile(path, padded);
     }},
    {"link to a record outside", [](const QString &path) {
         // The target is a complete, valid record, so a followed link would show up as a film
         // titled "Outside".
         const QString outside = TestEnvironment::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("/item.json");
         writeFile(outside, recordNamed(QStringLiteral("Outside")).encode());
         makeLink(outside, path);
     }},
};

class HostileRecordFile : public ::testing::TestWithParam<HostileRecord> {};

} // namespace

// Plants the bad file as the record of one folder beside a good film. The rescan must finish, skip
// the bad folder and list the good one.
TEST_P(HostileRecordFile, IsNoFilmAndTheRestOfTheLibraryStillLists)
{
    OpenLibrary library;
    writeFile(library.root + QStringLiteral("/Good/item.json"), recordNamed(QStringLiteral("Good")).encode());
    GetParam().make(library.root + QStringLiteral("/Bad/item.json"));
    library.rescan();
    EXPECT_EQ(titles(*library.service), QStringList{QStringLiteral("Good")}) << GetParam().name;

    // The disk queue is not stalled: a save still lands.
    const MediaItem::Ptr good = library.service->items().value(0);
    // QList::value gives a null pointer for an empty list, so this stops the test before the item
    // is used.
    ASSERT_TRUE(good);
    good->setTitle(QStringLiteral("Saved"));
    await(library.service->saveAndWait(good));
    EXPECT_EQ(library.recordOnDisk(good).title, QStringLiteral("Saved"));
}

// Swaps the manifest for the bad file before any service opens the folder, so opening must cope
// without a readable manifest and still list the films.
TEST_P(HostileRecordFile, AsTheManifestStillOpensTheLibrary)
{
    const QString root = LibraryService::create(TestEnvironment::makeFolder(QStringLiteral("parent")) + QStringLiteral("/Lib"));
    writeFile(root + QStringLiteral("/Good/item.json"), recordNamed(QStringLiteral("Good")).encode());
    QFile::remove(root + QStringLiteral("/library.json"));
    GetParam().make(root + QStringLiteral("/library.json"));
    LibraryService service;
    service.open(root);
    await(service.waitForReload());
    EXPECT_EQ(titles(service), QStringList{QStringLiteral("Good")}) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileRecordFile, ::testing::ValuesIn(hostileRecords));

TEST(LinkedTargets, NoWriteIntoAFilmFolderGoesThroughALink)
{
    OpenLibrary library;
    const MediaItem::Ptr film = library.service->createItem(QStringLiteral("Talk"));
    const QString folder = film->folderPath();
    const QString outside = TestEnvironment::makeFolder(QStringLiteral("outside"));
    // Puts a file with known content outside the library, replaces the named entry in the film
    // folder with a link to it, and returns the outside path so the caller can check that the
    // content is untouched. The entry may not exist yet, so the result of the removal is ignored.
    auto linkOut = [&](const QString &name) {
        const QString target = outside + QLatin1Char('/') + name;
        writeFile(target, "theirs");
        QFile::remove(folder + QLatin1Char('/') + name);
        makeLink(target, folder + QLatin1Char('/') + name);
        return target;
    };

    // The record: a plain save reports the failure and the other file stays as it was.
    const QString record = linkOut(QStringLiteral("item.json"));
    film->setTitle(QStringLiteral("Renamed"));
    EXPECT_THROW(await(library.service->saveAndWait(film)), FileSystemError);
    EXPECT_EQ(readFile(record), "theirs");

    // A rescan takes no linked record for a film and writes nothing through it: a second
    // folder whose record links to the film's would otherwise be taken for a copy and given an
    // identity of its own, written into the film's record.
    QFile::remove(folder + QStringLiteral("/item.json"));
    // QFile::remove above deleted the link itself, not its target, so this creates a plain record
    // again, with the film's own id.
    writeFile(folder + QStringLiteral("/item.json"), film->record().encode());
    // This link stays inside the library, which shows that a linked record is refused for being a
    // link and not for where it leads.
    makeLink(folder + QStringLiteral("/item.json"), library.root + QStringLiteral("/Copy/item.json"));
    library.rescan();
    library.flush();
    EXPECT_EQ(library.service->items().size(), 1);
    // The id on disk must still be the film's. A changed id would mean the copy had been given an
    // identity through the link.
    EXPECT_EQ(MediaItemRecord::decode(readFile(folder + QStringLiteral("/item.json"))).id, film->id());
    const MediaItem::Ptr again = library.service->items().value(0);
    ASSERT_TRUE(again);

    // Subtitles and the speaker map.
    SubtitleTrackContent english;
    english.cues = {SubtitleCue{1, 0.0, 0.9, QStringLiteral("a")}, SubtitleCue{2, 1.0, 1.9, QStringLiteral("b")}};
    english.languageCode = QStringLiteral("en");
    english.isOriginal = true;
    // This first save meets no link and has to succeed, so the failure of the same save below can
    // only come from the link put in its place.
    await(library.service->saveSubtitleTrack(english, again));
    const QString subtitles = linkOut(QStringLiteral("video.en.srt"));
    EXPECT_THROW(await(library.service->saveSubtitleTrack(english, again)), FileSystemError);
    EXPECT_EQ(readFile(subtitles), "theirs");

    const QString speakers = linkOut(SpeakerMap::fileName());
    english.speakers = QList<qint64>{0, 1};
    EXPECT_ANY_THROW(await(library.service->saveSubtitleTrack(english, again)));
    EXPECT_EQ(readFile(speakers), "theirs");

    // The cover.
    const QString cover = linkOut(QStringLiteral("cover.jpg"));
    // A real image is encoded here so that the refusal comes from the linked cover file and not
    // from bytes that cannot be decoded.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    EXPECT_THROW(await(library.service->writeCover(again, png)), FileSystemError);
    EXPECT_EQ(readFile(cover), "theirs");
}

TEST(InterruptedWork, OpeningTheLibraryRemovesWhatWasLeftHidden)
{
    OpenLibrary library;
    const MediaItem::Ptr film = library.service->createItem(QStringLiteral("Talk"));
    const QString folder = film->folderPath();
    // A leading dot together with the ".part" ending marks a partial copy; the two files written
    // next each lack part of that pattern and must survive.
    writeFile(folder + QStringLiteral("/.video.mp4.1a2b3c4d.part"), QByteArray(4096, 'v'));
    writeFile(folder + QStringLiteral("/video.mp4"), "kept");
    writeFile(folder + QStringLiteral("/.notes"), "kept"); // hidden, but no partial copy
    // The leftover folder holds a valid record, so a scan that did not skip it would list a film
    // titled "Gone".
    writeFile(library.root + QStringLiteral("/.removing-0b1c/item.json"), recordNamed(QStringLiteral("Gone")).encode());
    library.flush();

    LibraryService reopened;
    reopened.open(library.root);
    await(reopened.waitForReload());
    // The reload and the clean-up need not end together; the barrier lets work already on the
    // library's disk queue finish before the files are checked.
    DiskQueue::library().barrier();
    EXPECT_FALSE(LibraryFiles::exists(folder + QStringLiteral("/.video.mp4.1a2b3c4d.part")));
    EXPECT_FALSE(LibraryFiles::exists(library.root + QStringLiteral("/.removing-0b1c")));
    EXPECT_TRUE(LibraryFiles::exists(folder + QStringLiteral("/video.mp4")));
    EXPECT_TRUE(LibraryFiles::exists(folder + QStringLiteral("/.notes")));
    EXPECT_EQ(titles(reopened), QStringList{QStringLiteral("Talk")});
}

namespace {

// A file that cannot be removed: immutable for root (who may remove anything else), in a
// folder without write rights for everyone else.
struct Unremovable {
    QString file;
    // True only once the flag was really set, which tells the destructor whether there is anything
    // to clear.
    bool immutable = false;

    explicit Unremovable(const QString &folder)
    {
        const QString locked = folder + QStringLiteral("/locked");
        file = locked + QStringLiteral("/stuck.txt");
        writeFile(file, "stuck");
        // Root is not held back by permission bits, so it needs the immutable flag. For other
        // users, removing an entry takes write permission on its folder, which is why the folder
        // is locked and not the file.
        if (::geteuid() == 0) {
            immutable = setImmutable(true);
        } else {
            ::chmod(QFile::encodeName(locked).constData(), 0555);
        }
    }
    // Undoes both kinds of lock, so the folder can be removed once the test is over.
    ~Unremovable()
    {
        if (immutable)
            setImmutable(false);
        ::chmod(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), 0755);
    }
    bool setImmutable(bool on) const
    {
        // Reading rights are enough to change the flags, and an immutable file could not be opened
        // for writing when the flag has to be cleared.
        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Starts from the flags just read so that other attributes of the file are kept. If
        // reading them failed, the short circuit below skips the write and the result is false.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    // As root this depends on the file system accepting the flag; if it did not, the file could be
    // removed and the test would prove nothing.
    bool works() const { return ::geteuid() != 0 || immutable; }
};

} // namespace

TEST(Removal, APermanentRemovalThatFailsPartWayLeavesTheFilmListedWithWhatIsLeft)
{
    OpenLibrary library;
    const MediaItem::Ptr film = library.service->createItem(QStringLiteral("Stuck"));
    const QString folder = film->folderPath();
    // Declared after the library, so it is destroyed first and the lock is gone before the library
    // object is torn down.
    const Unremovable stuck(folder);
    if (!stuck.works())
        GTEST_SKIP() << "this file system keeps no immutable flag";
    EXPECT_THROW(await(library.service->deletePermanently(film)), FileSystemError);
    EXPECT_TRUE(LibraryFiles::exists(stuck.file));
    EXPECT_EQ(library.service->items().size(), 1);
    // Listing the film again from disk shows that the folder is back under a visible name with a
    // readable record, and not merely still in the service's memory.
    library.rescan();
    EXPECT_EQ(titles(*library.service), QStringList{QStringLiteral("Stuck")});
    // The leftover folders start with a dot, so without the Hidden filter this list would be empty
    // in any case.
    EXPECT_TRUE(QDir(library.root).entryList({QStringLiteral(".removing-*")}, QDir::Dirs | QDir::Hidden).isEmpty());
}
