// Film records that no longer read, or are gone: the film stays, with everything that reads.
#include "LibraryTestSupport.h"

#include "library/LibraryScanner.h"
#include "library/RecordRepair.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// A film linked to the user's own video, with two clips, progress, duration and a track.
struct LinkedFilm {
    QString folder;
    QString video;
    MediaItemRecord record;

    // Item.json is left for the test to write, since the encoded bytes are damaged first. The
    // folder's name without its bracketed tail equals the title, so the expected title is the same
    // whether it comes from the record or from the folder.
    explicit LinkedFilm(const QString &root)
    {
        video = TestEnvironment::makeFolder(QStringLiteral("videos")) + QStringLiteral("/holiday.mp4");
        writeFile(video, "v");
        folder = root + QStringLiteral("/Holiday [0A1B2C3D]");
        record.id = QUuid::createUuid();
        record.title = QStringLiteral("Holiday");
        record.linkedVideo = video;
        // Halves and quarters have exact binary values, so these numbers can be compared with
        // EXPECT_EQ after a trip through text. The digits 754.5 are also what the duration damage
        // searches for; another value here makes that case throw.
        record.duration = 754.5;
        record.playbackPosition = 321.25;
        record.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        record.subtitles = {SubtitleTrack{QStringLiteral("en"), std::nullopt, true, QStringLiteral("video.en.srt"), 3}};
        // The starts differ so that a search for a start of 300 hits the second clip alone. The
        // line count of 3 in the track above is searched for in the same way.
        record.clips = {Clip{QUuid::createUuid(), QStringLiteral("Beach"), 10, 20, 0.5},
                        Clip{QUuid::createUuid(), QStringLiteral("Sunset"), 300, 330, 0.25}};
        writeFile(folder + QStringLiteral("/video.en.srt"), "1\n00:00:01,000 --> 00:00:02,000\nHi\n");
    }
};

struct RecordDamage {
    const char *name;
    // Turns the sound record's bytes into the damaged ones.
    std::function<QByteArray(QByteArray)> damage;
    // How many of the film's two clips must survive the damage.
    int clipsKept;
};

// Works on its own copy and changes the first match only. A missing match throws instead of
// returning the bytes unchanged, so a change in how records are encoded shows up as a broken
// fixture and not as a run on a sound record.
QByteArray replaced(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = bytes.indexOf(from);
    if (at < 0)
        throw std::runtime_error("fixture text not found: " + from.toStdString());
    return bytes.replace(at, from.size(), to);
}

// The searched texts include the encoder's spacing around the colon and must follow it if it
// changes. Each row ends with the clips expected back: 0 when the list itself cannot be read, 1
// when one of the two has text for its start, 2 when the damage lies elsewhere.
const RecordDamage recordDamages[] = {
    // A wrong bracket: the text no longer parses, and the clips are lost with it.
    {"a wrong bracket in the clips", [](QByteArray b) { return replaced(b, "\"clips\" : [", "\"clips\" : [}"); }, 0},
    {"a flipped byte in the duration", [](QByteArray b) { return replaced(b, "754.5", "75A.5"); }, 2},
    // Valid JSON whose one clip does not read as a clip.
    {"one bad clip", [](QByteArray b) { return replaced(b, "\"start\" : 300", "\"start\" : \"300\""); }, 1},
    {"a bad track beside good clips", [](QByteArray b) { return replaced(b, "\"lineCount\" : 3", "\"lineCount\" : \"3\""); }, 2},
};

class DamagedRecord : public ::testing::TestWithParam<RecordDamage> {};

} // namespace

TEST_P(DamagedRecord, KeepsTheIdTheLinkAndEverythingThatReads)
{
    const RecordDamage &c = GetParam();
    OpenLibrary library;
    const LinkedFilm film(library.root);
    const QByteArray sound = film.record.encode();
    const QByteArray bad = c.damage(sound);
    // Two checks on the fixture: the bytes did change, and strict decoding refuses them. Without
    // the second, the scan could read the record normally and no repair would be exercised.
    ASSERT_NE(bad, sound);
    writeFile(film.folder + QStringLiteral("/item.json"), bad);
    ASSERT_THROW(MediaItemRecord::decode(bad), std::exception) << c.name << ": the damage must be one";

    // The spy has to exist before the scan, because it records only signals sent after it is
    // attached.
    QSignalSpy rebuilt(library.service.get(), &LibraryService::recordsRebuilt);
    library.rescan();
    ASSERT_EQ(library.service->items().size(), 1) << c.name;
    const MediaItemRecord got = library.service->items().first()->record();
    EXPECT_EQ(got.id, film.record.id) << c.name;
    EXPECT_EQ(got.title, film.record.title) << c.name;
    EXPECT_EQ(got.linkedVideo, film.record.linkedVideo) << c.name;
    EXPECT_FALSE(got.video) << c.name << ": a linked film is given no copied video";
    EXPECT_FALSE(library.service->items().first()->isVideoMissing()) << c.name;
    EXPECT_EQ(got.playbackPosition, film.record.playbackPosition) << c.name;
    // In this case the duration is the damaged value, so nothing is asked of it. The name is
    // wrapped in QByteArray to compare characters; two plain C strings would be compared by
    // address.
    if (QByteArray(c.name) != "a flipped byte in the duration")
        EXPECT_EQ(got.duration, film.record.duration) << c.name;
    EXPECT_EQ(got.createdAt, film.record.createdAt) << c.name;
    EXPECT_EQ(got.clips.size(), c.clipsKept) << c.name;
    // The count alone is not enough: a clip that survives must equal one of the originals, so a
    // repair may drop a clip but not alter it.
    for (const Clip &clip : got.clips)
        EXPECT_TRUE(film.record.clips.contains(clip)) << c.name << ": " << clip.title.toStdString();
    ASSERT_EQ(got.subtitles.size(), 1) << c.name;
    EXPECT_EQ(got.subtitles.first().fileName, QStringLiteral("video.en.srt"));
    // The repair is written, the damaged file kept, and the alert names the film.
    EXPECT_EQ(MediaItemRecord::decode(readFile(film.folder + QStringLiteral("/item.json"))), got);
    EXPECT_EQ(QDir(film.folder).entryList({QStringLiteral("item.json.damaged-*")}).size(), 1);
    ASSERT_EQ(rebuilt.size(), 1);
    EXPECT_EQ(rebuilt.first().first().toStringList(), QStringList{QStringLiteral("Holiday")});
}

// GoogleTest takes only letters, digits and underscores in a parameter name. These names hold
// nothing else but spaces, so one replacement is enough: "one bad clip" becomes one_bad_clip.
INSTANTIATE_TEST_SUITE_P(Damages, DamagedRecord, ::testing::ValuesIn(recordDamages), [](const auto &info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

namespace {

struct GoneRecord {
    const char *name;
    // Puts what stands in the record's place, given the sound record.
    std::function<void(const QString &path, const QByteArray &sound)> make;
    bool keepsId; // the record's start still reads
};

const GoneRecord goneRecords[] = {
    {"deleted", [](const QString &, const QByteArray &) {}, false},
    {"a folder", [](const QString &path, const QByteArray &) { QDir().mkpath(path + QStringLiteral("/inside")); }, false},
    {"padded past 4 MB", [](const QString &path, const QByteArray &sound) {
         QByteArray padded = sound;
         // Spaces before the last closing brace leave the JSON valid, so size is the only thing
         // wrong: 5 * 1024 * 1024 is 5,242,880 bytes of padding, beyond 4 MB by itself.
         padded.insert(padded.lastIndexOf('}'), QByteArray(5 * 1024 * 1024, ' '));
         writeFile(path, padded);
     }, true},
};

class GoneFilmRecord : public ::testing::TestWithParam<GoneRecord> {};

} // namespace

TEST_P(GoneFilmRecord, AFolderWithItsVideoIsRebuiltFromWhatItHolds)
{
    const GoneRecord &c = GetParam();
    OpenLibrary library;
    MediaItemRecord sound;
    sound.id = QUuid::createUuid();
    sound.title = QStringLiteral("Concert");
    sound.video = QStringLiteral("video.mp4");
    sound.cover = QStringLiteral("cover.jpg");
    sound.duration = 61;
    sound.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const QString folder = library.root + QStringLiteral("/Concert [5E6F7A8B]");
    writeFile(folder + QStringLiteral("/video.mp4"), "v");
    writeFile(folder + QStringLiteral("/cover.jpg"), "c");
    c.make(folder + QStringLiteral("/item.json"), sound.encode());
    // A folder without a video stays no film, whatever stands at its record.
    c.make(library.root + QStringLiteral("/Notes/item.json"), sound.encode());
    writeFile(library.root + QStringLiteral("/Notes/readme.txt"), "n");

    QSignalSpy rebuilt(library.service.get(), &LibraryService::recordsRebuilt);
    library.rescan();
    ASSERT_EQ(library.service->items().size(), 1) << c.name;
    const MediaItem::Ptr film = library.service->items().first();
    EXPECT_EQ(film->title(), QStringLiteral("Concert"));
    EXPECT_EQ(film->videoFileName(), std::optional<QString>(QStringLiteral("video.mp4")));
    EXPECT_EQ(film->record().cover, std::optional<QString>(QStringLiteral("cover.jpg")));
    EXPECT_FALSE(film->isVideoMissing());
    if (c.keepsId) {
        EXPECT_EQ(film->id(), sound.id) << c.name;
        EXPECT_EQ(film->record().duration, 61) << c.name;
    }
    ASSERT_EQ(rebuilt.size(), 1) << c.name;
    EXPECT_EQ(rebuilt.first().first().toStringList(), QStringList{QStringLiteral("Concert")});

    // The record is written anew; what stood in its place is kept aside, and the alert speaks of
    // a kept copy only when there is one.
    library.flush();
    EXPECT_EQ(MediaItemRecord::decode(readFile(folder + QStringLiteral("/item.json"))).id, film->id());
    const bool copyKept = QByteArray(c.name) != "deleted";
    // AllEntries counts directories too: in the folder case the thing set aside is itself a
    // directory.
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("item.json.damaged-*")}, QDir::AllEntries).size(), copyKept ? 1 : 0) << c.name;
    // The signal carries two lists, the rebuilt titles and those without a kept copy, and both go
    // to the notice unchanged.
    const RecordRepair::Notice notice = RecordRepair::notice(rebuilt.first().at(0).toStringList(), rebuilt.first().at(1).toStringList());
    EXPECT_TRUE(notice.message.startsWith(QStringLiteral("1 部影片（《Concert》）的记录文件 item.json "))) << notice.message.toStdString();
    EXPECT_EQ(notice.message.contains(QStringLiteral("item.json.damaged-")), copyKept) << c.name << ": " << notice.message.toStdString();
    // The spy counts over both scans, so a total that stays at 1 means the second scan had nothing
    // left to rebuild.
    library.rescan();
    EXPECT_EQ(rebuilt.size(), 1) << c.name << ": said once";
    ASSERT_EQ(library.service->items().size(), 1);
    EXPECT_EQ(library.service->items().first()->id(), film->id());
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoneFilmRecord, ::testing::ValuesIn(goneRecords), [](const auto &info) {
    std::string name = info.param.name;
    // Calling isalnum with a negative value is undefined, hence the cast to unsigned char.
    std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
    return name;
});

namespace {

// A film folder nobody may write into: immutable for root, without write rights for others.
struct ReadOnlyFolder {
    QString folder;
    bool immutable = false;

    explicit ReadOnlyFolder(QString path) : folder(std::move(path))
    {
        // Root passes over permission bits, so only the immutable flag can stop it. For other
        // users 0555 removes writing but keeps listing and entry, which the scan needs.
        if (::geteuid() == 0)
            immutable = setImmutable(true);
        else
            ::chmod(QFile::encodeName(folder).constData(), 0555);
    }
    ~ReadOnlyFolder()
    {
        // The flag goes first: while it is set, the mode cannot be changed and the folder cannot
        // be removed.
        if (immutable)
            setImmutable(false);
        ::chmod(QFile::encodeName(folder).constData(), 0755);
    }
    bool setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // The short circuit matters: if the flags could not be read, nothing is written back over
        // them.
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    bool works() const { return ::geteuid() != 0 || immutable; }
};

} // namespace

TEST(RecordRepair, InAReadOnlyLibraryTheFilmIsRepairedInMemoryAndThatIsSaidOnce)
{
    OpenLibrary library;
    const LinkedFilm film(library.root);
    const QByteArray bad = replaced(film.record.encode(), "\"start\" : 300", "\"start\" : \"300\"");
    writeFile(film.folder + QStringLiteral("/item.json"), bad);
    // Locked only once the damaged record is in place. Being declared after the library, it is
    // destroyed first, so the folder is writable again before the library goes.
    const ReadOnlyFolder locked(film.folder);
    if (!locked.works())
        GTEST_SKIP() << "this file system keeps no immutable flag";

    QSignalSpy rebuilt(library.service.get(), &LibraryService::recordsRebuilt);
    QSignalSpy unsaved(library.service.get(), &LibraryService::recordRepairsUnsaved);
    library.rescan();
    ASSERT_EQ(library.service->items().size(), 1);
    EXPECT_EQ(library.service->items().first()->id(), film.record.id);
    EXPECT_EQ(library.service->items().first()->record().clips.size(), 1);
    EXPECT_EQ(rebuilt.size(), 0) << "nothing was rebuilt on disk";
    ASSERT_EQ(unsaved.size(), 1);
    EXPECT_EQ(unsaved.first().first().toStringList(), QStringList{QStringLiteral("Holiday")});
    EXPECT_EQ(readFile(film.folder + QStringLiteral("/item.json")), bad) << "the damaged file is left as it was";

    // The next scan shows the same film and says nothing more.
    library.rescan();
    ASSERT_EQ(library.service->items().size(), 1);
    EXPECT_EQ(library.service->items().first()->id(), film.record.id);
    EXPECT_EQ(unsaved.size(), 1);

    const RecordRepair::Notice notice = RecordRepair::unsavedNotice({QStringLiteral("Holiday")});
    EXPECT_EQ(notice.title, QStringLiteral("影片记录的修复无法保存"));
    EXPECT_TRUE(notice.message.startsWith(QStringLiteral("1 部影片（《Holiday》）"))) << notice.message.toStdString();
}

TEST(RecordRepair, ALostIdIsTheSameAtEveryRepairOfTheFolder)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("Lost [00000000]"));
    writeFile(folder + QStringLiteral("/video.mp4"), "v");
    // One call gets text cut off inside the id, the other no bytes at all. Equal ids therefore
    // have to come from the folder and not from the record.
    const std::optional<MediaItemRecord> first = RecordRepair::rebuild("{\n  \"id\" : tru", folder);
    const std::optional<MediaItemRecord> second = RecordRepair::rebuild({}, folder);
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(first->id.isNull());
    EXPECT_EQ(first->id, second->id);
    EXPECT_EQ(first->title, QStringLiteral("Lost"));
}
