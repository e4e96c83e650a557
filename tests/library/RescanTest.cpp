/*
 * Checks that a scan brings the film list into line with the folders on disk without losing what
 * the user did meanwhile. Most tests change files behind the service's back, rescan, and compare
 * the listed films with the records on disk; a flush stands wherever a pending write must reach
 * the disk first. Films are recognised by the id in their record, which is why renames keep the
 * same object and copies need a new id. Other tests cover moved linked videos, records rebuilt
 * from a folder's contents, and the wording of the notice that reports such rebuilds.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryScanner.h"
#include "library/LinkCheck.h"
#include "library/RecordRepair.h"
#include "platform/FileIdentity.h"
#include "support/MediaFixtures.h"

#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// A fresh id at each call makes two records with the same title different films. No video is
// named, so a test that is about videos has to add one.
MediaItemRecord recordNamed(const QString &title)
{
    MediaItemRecord record;
    record.id = QUuid::createUuid();
    record.title = title;
    record.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return record;
}

// Copies the files directly inside the folder, hidden ones included, but no subfolders. The record
// is copied byte for byte, so both folders then claim the same id.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files | QDir::Hidden))
        QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name);
}

} // namespace

TEST(Rescan, FollowsFoldersAddedRenamedEditedAndDeleted)
{
    OpenLibrary library;
    const MediaItemRecord record = recordNamed(QStringLiteral("Found"));
    writeFile(library.root + QStringLiteral("/By hand/item.json"), record.encode());
    // Three folders that must not become films: one without a record, one whose record is valid
    // JSON but holds no id, and a hidden one whose record is good. The first two have no video
    // from which a film could be rebuilt.
    writeFile(library.root + QStringLiteral("/No record/notes.txt"), "x");
    writeFile(library.root + QStringLiteral("/Bad record/item.json"), "{}");
    writeFile(library.root + QStringLiteral("/.hidden/item.json"), recordNamed(QStringLiteral("Hidden")).encode());
    library.rescan();
    ASSERT_EQ(library.service->items().size(), 1);
    const MediaItem::Ptr film = library.service->items().first();
    EXPECT_EQ(film->id(), record.id);

    library.rescan(); // unchanged: the very same object, untouched
    EXPECT_EQ(library.service->items().first(), film);

    // Folder name and title change between the same two scans, and only the id stays. The scan
    // must match on it and update the existing object, so that pointers held elsewhere still refer
    // to the film.
    ASSERT_TRUE(QDir().rename(library.root + QStringLiteral("/By hand"), library.root + QStringLiteral("/Renamed")));
    MediaItemRecord edited = record;
    edited.title = QStringLiteral("Edited outside");
    writeFile(library.root + QStringLiteral("/Renamed/item.json"), edited.encode());
    library.rescan();
    ASSERT_EQ(library.service->items().size(), 1);
    EXPECT_EQ(library.service->items().first(), film);
    EXPECT_EQ(film->folderPath(), library.root + QStringLiteral("/Renamed"));
    EXPECT_EQ(film->title(), QStringLiteral("Edited outside"));

    QDir(library.root + QStringLiteral("/Renamed")).removeRecursively();
    library.rescan();
    EXPECT_TRUE(library.service->items().isEmpty());
}

TEST(Rescan, OnlyRealFoldersWithARecordAreFilmsInPathOrder)
{
    const QString root = TestEnvironment::makeFolder(QStringLiteral("scan"));
    QStringList expected;
    for (int i = 0; i < 60; ++i) {
        // Folder numbers run down while i runs up, so creation order is the reverse of path order:
        // i = 0 makes "Film 59" and i = 59 makes "Film 00". Padding to two digits makes text order
        // agree with number order, and prepending builds the expected list in ascending order.
        const QString folder = root + QStringLiteral("/Film %1").arg(59 - i, 2, 10, QLatin1Char('0'));
        MediaItemRecord record = recordNamed(QStringLiteral("Film %1").arg(i));
        record.video = QStringLiteral("video.mp4");
        writeFile(folder + QStringLiteral("/item.json"), record.encode());
        // Every record names a video, but only odd values of i get the file, so half of the films
        // must be reported as missing theirs.
        if (i % 2)
            writeFile(folder + QStringLiteral("/video.mp4"), "v");
        expected.prepend(folder);
    }
    // Three lookalikes that must stay out of the result: a symbolic link to a real film folder,
    // which would list that film twice, a plain file holding a good record, and a folder whose
    // item.json is itself a folder.
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/Film 00"), root + QStringLiteral("/Linked film")));
    writeFile(root + QStringLiteral("/A file"), recordNamed(QStringLiteral("File")).encode());
    QDir().mkpath(root + QStringLiteral("/Record is a folder/item.json"));

    const std::optional<QList<ScannedFolder>> scanned = LibraryScanner::scanFolders(root);
    ASSERT_TRUE(scanned);
    QStringList folders;
    for (const ScannedFolder &folder : *scanned) {
        folders << folder.folder;
        // The title carries i, not the folder's number. For i = 7 the folder is "Film 52" and the
        // title "Film 7"; mid(5) leaves "7", which is odd, so its video is there.
        EXPECT_EQ(folder.isVideoMissing, folder.record.title.mid(5).toInt() % 2 == 0) << qPrintable(folder.folder);
    }
    EXPECT_EQ(folders, expected);
    // A root that cannot be listed gives no value instead of an empty list, so a failure can be
    // told from a library without films.
    EXPECT_FALSE(LibraryScanner::scanFolders(root + QStringLiteral("/missing")));
}

TEST(Rescan, ACopiedFilmFolderGetsAnIdentityOfItsOwn)
{
    OpenLibrary library;
    const MediaItem::Ptr original = library.service->createItem(QStringLiteral("Trip"));
    // The copy below is taken from the disk, so the record has to be written out first.
    library.flush();
    const QString copy = original->folderPath() + QStringLiteral(" copy");
    copyFolder(original->folderPath(), copy);
    library.rescan();
    ASSERT_EQ(library.service->items().size(), 2);
    // The copy's new id is read from its file next, so it must have been saved by then.
    library.flush();
    const MediaItemRecord copied = MediaItemRecord::decode(readFile(copy + QStringLiteral("/item.json")));
    EXPECT_NE(copied.id, original->id());
    // The original keeps both its id and its folder; the copy is the one that changes. A further
    // scan must then find two distinct ids and leave the list at two.
    EXPECT_EQ(library.service->item(original->id())->folderPath(), original->folderPath());
    EXPECT_EQ(library.service->item(copied.id)->folderPath(), copy);
    library.rescan();
    EXPECT_EQ(library.service->items().size(), 2);
}

TEST(Rescan, SavesAndRemovalsDuringAScanWin)
{
    OpenLibrary library;
    const MediaItem::Ptr kept = library.service->createItem(QStringLiteral("Kept"));
    const MediaItem::Ptr removed = library.service->createItem(QStringLiteral("Removed"));
    library.flush();
    // This only starts the scan; the end is awaited further down. The save, the removal and the
    // creation fall in between, so what the scan read from disk may already be out of date when
    // its result is applied. The old title must not return, the discarded film must not reappear,
    // and the new one must not be dropped for being absent from the result.
    library.service->reload();
    kept->setTitle(QStringLiteral("Saved during the scan"));
    library.service->save(kept);
    library.service->discardItem(removed);
    const MediaItem::Ptr created = library.service->createItem(QStringLiteral("Created during the scan"));
    library.service->reload();
    library.service->reload(); // merged into one more pass
    await(library.service->waitForReload());
    EXPECT_EQ(kept->title(), QStringLiteral("Saved during the scan"));
    EXPECT_FALSE(library.service->item(removed->id()));
    EXPECT_TRUE(library.service->item(created->id()));
}

TEST(Rescan, AListingFailureKeepsTheFilms)
{
    OpenLibrary library;
    library.service->createItem(QStringLiteral("Still here"));
    library.flush();
    const QString away = library.root + QStringLiteral(".away");
    ASSERT_TRUE(QDir().rename(library.root, away)); // the volume went away for a moment
    // With the root gone the listing fails. Taking that for an empty library would clear the list.
    library.rescan();
    EXPECT_EQ(library.service->items().size(), 1);
    // Puts the root back where the service expects it before the library is torn down.
    ASSERT_TRUE(QDir().rename(away, library.root));
}

TEST(Rescan, LegacySubtitleNamesKeepTheirVariantAndNeverReplace)
{
    OpenLibrary library;
    MediaItemRecord record = recordNamed(QStringLiteral("Legacy"));
    const QString folder = library.root + QStringLiteral("/Legacy");
    // Three old names, each with its own outcome. The first moves from subtitles.en.srt to
    // video.en.srt; the second also takes its variant into the name, giving
    // video.zh.openai-gpt.srt; the third finds its new name already in use.
    SubtitleTrack original{QStringLiteral("en"), std::nullopt, true, QStringLiteral("subtitles.en.srt"), 1};
    SubtitleTrack translated{QStringLiteral("zh"), QStringLiteral("openai-gpt"), false, QStringLiteral("subtitles.zh.srt"), 1};
    SubtitleTrack blocked{QStringLiteral("ja"), std::nullopt, false, QStringLiteral("subtitles.ja.srt"), 1};
    record.subtitles = {original, translated, blocked};
    writeFile(folder + QStringLiteral("/item.json"), record.encode());
    writeFile(folder + QStringLiteral("/subtitles.en.srt"), "en");
    writeFile(folder + QStringLiteral("/subtitles.zh.srt"), "zh");
    writeFile(folder + QStringLiteral("/subtitles.ja.srt"), "old ja");
    // Occupies the name the Japanese track would move to. That track must keep its old file name,
    // and this file its contents.
    writeFile(folder + QStringLiteral("/video.ja.srt"), "someone else's");
    library.rescan();
    const MediaItemRecord migrated = MediaItemRecord::decode(readFile(folder + QStringLiteral("/item.json")));
    EXPECT_EQ(migrated.subtitles[0].fileName, QStringLiteral("video.en.srt"));
    EXPECT_EQ(migrated.subtitles[1].fileName, QStringLiteral("video.zh.openai-gpt.srt"));
    EXPECT_EQ(migrated.subtitles[2].fileName, QStringLiteral("subtitles.ja.srt"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/video.zh.openai-gpt.srt")), QByteArray("zh"));
    EXPECT_EQ(readFile(folder + QStringLiteral("/video.ja.srt")), QByteArray("someone else's"));
}

TEST(Rescan, MissingVideosAreFlaggedAndCleared)
{
    OpenLibrary library;
    MediaItemRecord record = recordNamed(QStringLiteral("Missing"));
    record.video = QStringLiteral("video.mp4");
    const QString folder = library.root + QStringLiteral("/Missing");
    writeFile(folder + QStringLiteral("/item.json"), record.encode());
    MediaItemRecord linked = recordNamed(QStringLiteral("Linked"));
    // Both a video and a link are set. The link decides: with its target gone the film counts as
    // having a broken link, not a missing video.
    linked.video = QStringLiteral("video.mp4");
    linked.linkedVideo = QStringLiteral("/nowhere/film.mp4");
    writeFile(library.root + QStringLiteral("/Linked/item.json"), linked.encode());
    library.rescan();
    EXPECT_TRUE(library.service->item(record.id)->isVideoMissing());
    EXPECT_FALSE(library.service->item(linked.id)->isVideoMissing());
    EXPECT_TRUE(library.service->item(linked.id)->isLinkBroken());
    // Only the file appears and the record is untouched, so the flag has to be worked out again at
    // each scan.
    writeFile(folder + QStringLiteral("/video.mp4"), "x");
    library.rescan();
    EXPECT_FALSE(library.service->item(record.id)->isVideoMissing());
}

TEST(LinkChecks, AMovedFileIsFoundAgainAndATrashedOneIsMissing)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("videos"));
    const QString path = folder + QStringLiteral("/a/film.mp4");
    writeFile(path, "video bytes");
    // The bookmark must be taken while the file is still at this path, since it is what identifies
    // the file after the move.
    const QByteArray bookmark = FileIdentity::of(path)->toBookmark();
    EXPECT_EQ(LinkCheck::check(path, bookmark), LinkCheck::found());
    // A film without a link has nothing that could be missing, so the answer is found.
    EXPECT_EQ(LinkCheck::check(std::nullopt, std::nullopt), LinkCheck::found());

    QDir().mkpath(folder + QStringLiteral("/b"));
    // A rename within one file system keeps the same file under another path, which is what lets
    // the old bookmark lead to it.
    ASSERT_TRUE(QFile::rename(path, folder + QStringLiteral("/b/moved.mp4")));
    const LinkCheck moved = LinkCheck::check(path, bookmark);
    EXPECT_EQ(moved.kind, LinkCheck::Kind::Moved);
    EXPECT_EQ(moved.path, folder + QStringLiteral("/b/moved.mp4"));
    // A moved result brings a bookmark for the new place, and its stored path has to agree with
    // the path reported.
    ASSERT_TRUE(moved.bookmark);
    EXPECT_EQ(FileIdentity::fromBookmark(*moved.bookmark)->path, moved.path);
    // Without a bookmark there is nothing to search by, and bytes that are no bookmark count the
    // same: both end as missing, not as an error.
    EXPECT_EQ(LinkCheck::check(path, std::nullopt), LinkCheck::missing());
    EXPECT_EQ(LinkCheck::check(path, QByteArray("opaque bytes from elsewhere")), LinkCheck::missing());

    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
    QDir().mkpath(trash);
    ASSERT_TRUE(QFile::rename(moved.path, trash + QStringLiteral("/moved.mp4")));
    // The file does exist at this path, but lying in the Trash makes it missing. The next check
    // starts from the old path, and the search by bookmark must not offer the trashed file either.
    EXPECT_EQ(LinkCheck::check(trash + QStringLiteral("/moved.mp4"), moved.bookmark), LinkCheck::missing());
    EXPECT_EQ(LinkCheck::check(path, moved.bookmark), LinkCheck::missing());
}

TEST(LinkChecks, ARescanFollowsAMovedLinkAndSavesIt)
{
    OpenLibrary library;
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("linked"));
    const QString path = folder + QStringLiteral("/film.mp4");
    QFile::copy(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), path);
    const MediaItem::Ptr film = await(library.service->importVideo(path, VideoImportMode::Link));
    const QString moved = folder + QStringLiteral("/renamed.mp4");
    ASSERT_TRUE(QFile::rename(path, moved));
    library.rescan();
    library.flush();
    EXPECT_FALSE(film->isLinkBroken());
    EXPECT_EQ(film->linkedVideoPath(), moved);
    // The new path has to be in the saved record as well as in memory, or the next start would
    // begin again from the old one.
    EXPECT_EQ(library.recordOnDisk(film).linkedVideo, moved);
}

TEST(Rescan, ASwitchDuringAScanEndsWithTheNewLibraryOnly)
{
    OpenLibrary library;
    library.service->createItem(QStringLiteral("Old library film"));
    library.flush();
    QList<int> counts;
    library.service->setFilmCountReporter([&](int count) { counts << count; });
    const QString other = LibraryService::create(TestEnvironment::makeFolder(QStringLiteral("next")) + QStringLiteral("/Next"));
    // The switch comes while the old library's scan is still pending, so its films could arrive
    // after the new library is open. They must not be added to it.
    library.service->reload();
    library.service->open(other);
    await(library.service->waitForReload());
    EXPECT_TRUE(library.service->items().isEmpty());
    EXPECT_EQ(library.service->rootPath(), other);
    // Reads the last count reported. If none was, the index is -1 and value() returns the fallback
    // -1, which fails the comparison without reading outside the list.
    EXPECT_EQ(counts.value(counts.size() - 1, -1), 0);
}

TEST(Rescan, AFilmWhoseRecordWasCutInHalfIsRebuiltFromItsFolderAndItsCopyKept)
{
    OpenLibrary library;
    const QString folder = library.root + QStringLiteral("/Talk [1A2B3C4D]");
    MediaItemRecord record = recordNamed(QStringLiteral("Talk"));
    record.video = QStringLiteral("video.mp4");
    record.cover = QStringLiteral("cover.jpg");
    record.subtitles = {SubtitleTrack{QStringLiteral("en"), std::nullopt, true, QStringLiteral("video.en.srt"), 1},
                        SubtitleTrack{QStringLiteral("zh-Hans"), QStringLiteral("openai-gpt-4o"), false,
                                      QStringLiteral("video.zh-Hans.openai-gpt-4o.srt"), 1}};
    record.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    // The speakers file begins with "video." like the subtitle files but is no subtitle. The
    // rebuilt list below must hold two tracks, not three.
    for (const QString &name : {QStringLiteral("video.mp4"), QStringLiteral("cover.jpg"), QStringLiteral("video.en.srt"),
                                QStringLiteral("video.zh-Hans.openai-gpt-4o.srt"), QStringLiteral("video.speakers.json")})
        writeFile(folder + QLatin1Char('/') + name, "x");
    const QByteArray whole = record.encode();
    // Cut in half while the program was closed: the id stays, the title and the video go.
    const QByteArray cut = whole.left(whole.size() / 2);
    // Guards the fixture: the midpoint of the encoded text depends on the order and length of the
    // fields. If it moved past the title or the video, the record would still supply what the
    // folder is meant to supply.
    ASSERT_TRUE(cut.contains("\"id\"") && !cut.contains("\"title\"") && !cut.contains("\"video\"")) << cut.constData();
    writeFile(folder + QStringLiteral("/item.json"), cut);

    // A second service stands for the program starting again. The spy is attached before open,
    // because the first scan is the one that rebuilds the record.
    LibraryService reopened;
    QSignalSpy rebuilt(&reopened, &LibraryService::recordsRebuilt);
    reopened.open(library.root);
    await(reopened.waitForReload());

    ASSERT_EQ(reopened.items().size(), 1);
    const MediaItem::Ptr film = reopened.items().first();
    EXPECT_EQ(film->id(), record.id);
    EXPECT_EQ(film->title(), QStringLiteral("Talk"));
    EXPECT_EQ(film->videoFileName(), std::optional<QString>(QStringLiteral("video.mp4")));
    EXPECT_FALSE(film->isVideoMissing());
    const MediaItemRecord onDisk = MediaItemRecord::decode(readFile(folder + QStringLiteral("/item.json")));
    EXPECT_EQ(onDisk.cover, std::optional<QString>(QStringLiteral("cover.jpg")));
    QStringList tracks;
    for (const SubtitleTrack &track : onDisk.subtitles)
        tracks << track.fileName;
    EXPECT_EQ(tracks, (QStringList{QStringLiteral("video.en.srt"), QStringLiteral("video.zh-Hans.openai-gpt-4o.srt")}));
    // The file name carries both parts: in video.zh-Hans.openai-gpt-4o.srt the language is zh-Hans
    // and the variant openai-gpt-4o.
    EXPECT_EQ(onDisk.subtitles.value(1).variant, std::optional<QString>(QStringLiteral("openai-gpt-4o")));
    EXPECT_EQ(onDisk.createdAt, record.createdAt);

    // The damaged file is kept beside the record, and the rebuild is said once.
    const QStringList copies = QDir(folder).entryList({QStringLiteral("item.json.damaged-*")});
    ASSERT_EQ(copies.size(), 1);
    // The copy must hold the damaged bytes exactly, so anything the rebuild could not use is still
    // there.
    EXPECT_EQ(readFile(folder + QLatin1Char('/') + copies.first()), cut);
    ASSERT_EQ(rebuilt.size(), 1);
    EXPECT_EQ(rebuilt.first().first().toStringList(), QStringList{QStringLiteral("Talk")});
    // The record on disk is sound by now, so another scan must neither send the signal again nor
    // leave a second copy.
    reopened.reload();
    await(reopened.waitForReload());
    EXPECT_EQ(rebuilt.size(), 1);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("item.json.damaged-*")}).size(), 1);
}

TEST(RecordRepair, TheNoticeNamesTheFilmsAndWhereTheCopiesAre)
{
    const RecordRepair::Notice one = RecordRepair::notice({QStringLiteral("Talk")});
    EXPECT_EQ(one.title, QStringLiteral("已修复损坏的影片记录"));
    EXPECT_TRUE(one.message.startsWith(QStringLiteral("1 部影片（《Talk》）的记录文件 item.json 已损坏"))) << one.message.toStdString();
    EXPECT_TRUE(one.message.contains(QStringLiteral("item.json.damaged-")));
    // At most three titles are spelled out while the number counts them all: four films give "4",
    // then A, B and C, then the Chinese for "and others".
    const RecordRepair::Notice many = RecordRepair::notice({"A", "B", "C", "D"});
    EXPECT_TRUE(many.message.startsWith(QStringLiteral("4 部影片（《A》、《B》、《C》等）"))) << many.message.toStdString();
}

namespace {

struct RebuiltMix {
    const char *name;
    // All rebuilt films, including those listed again in withoutCopy. A title may occur more than
    // once, since two films can share one.
    QStringList titles;
    QStringList withoutCopy;
    const char *heading;
    const char *damagedPart; // empty when no film had a damaged record
    const char *lostPart;    // empty when no record was gone
};

class RecordRepairNotice : public ::testing::TestWithParam<RebuiltMix> {};

} // namespace

// A record that was deleted left no copy: the alert says only what was done for it.
TEST_P(RecordRepairNotice, SpeaksOfACopyOnlyWhereOneWasKept)
{
    const RebuiltMix &c = GetParam();
    const RecordRepair::Notice notice = RecordRepair::notice(c.titles, c.withoutCopy);
    EXPECT_EQ(notice.title, QString::fromUtf8(c.heading)) << c.name;
    const QString damaged = QString::fromUtf8(c.damagedPart);
    const QString lost = QString::fromUtf8(c.lostPart);
    // The name of the copy may appear exactly when a damaged part is expected. Pointing to a copy
    // after a plain deletion would send the user looking for a file that was never made.
    EXPECT_EQ(notice.message.contains(QStringLiteral("item.json.damaged-")), !damaged.isEmpty()) << c.name << ": " << notice.message.toStdString();
    if (!damaged.isEmpty())
        EXPECT_TRUE(notice.message.startsWith(damaged)) << c.name << ": " << notice.message.toStdString();
    // The lost part is searched for anywhere, because in a mixed notice it follows the damaged
    // part. When no loss is expected, the wording used for it must be absent.
    if (!lost.isEmpty())
        EXPECT_TRUE(notice.message.contains(lost)) << c.name << ": " << notice.message.toStdString();
    else
        EXPECT_FALSE(notice.message.contains(QStringLiteral("已丢失，已根据影片文件夹"))) << c.name;
}

// In the last row an entry in withoutCopy cancels one title, not every equal one. From Talk, Walk,
// Talk it takes the first Talk away, which leaves 2 damaged films, Walk and Talk, and 1 lost film,
// Talk. Removing by title alone would leave only Walk. The heading for damaged records wins when
// both kinds occur.
INSTANTIATE_TEST_SUITE_P(
    Mixes, RecordRepairNotice,
    ::testing::Values(
        RebuiltMix{"damaged", {"Talk"}, {}, "已修复损坏的影片记录", "1 部影片（《Talk》）的记录文件 item.json 已损坏或丢失", ""},
        RebuiltMix{"deleted", {"Talk"}, {"Talk"}, "已重建丢失的影片记录", "",
                   "1 部影片（《Talk》）的记录文件 item.json 已丢失，已根据影片文件夹中的视频、封面和字幕重建；"
                   "记录里的其他信息（如播放位置和片段）无法找回。"},
        RebuiltMix{"both", {"Talk", "Walk", "Talk"}, {"Talk"}, "已修复损坏的影片记录",
                   "2 部影片（《Walk》、《Talk》）的记录文件 item.json 已损坏或丢失", "1 部影片（《Talk》）的记录文件 item.json 已丢失"}),
    [](const auto &info) { return std::string(info.param.name); });
