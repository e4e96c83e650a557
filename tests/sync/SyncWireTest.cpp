/*
 * Pins down the text that travels between the two ends of a sync: request paths, the splitting of
 * a request target, the video use texts and the JSON records. Paths are compared with literal
 * strings, so a change made to the writer and the reader together still shows up here. Records are
 * written, read back and compared as a whole, then fed altered JSON to separate what a reader
 * tolerates from what makes it throw RecordJsonError. The tests keep no state between them beyond
 * one constant identifier.
 */
#include "sync/SyncWire.h"

#include "common/RecordJson.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace pelko {
namespace {

// The hex letters matter: QUuid prints in lower case, so an "ABCD" in a path shows that the code
// converts it. An identifier of digits alone could not tell the two apart.
const QUuid abcd = QUuid(QStringLiteral("00000000-0000-0000-0000-00000000abcd"));

TEST(SyncPath, ItemPathsWriteTheIdentifierUpperCase)
{
    EXPECT_EQ(SyncPath::cover(abcd), QStringLiteral("/v1/items/00000000-0000-0000-0000-00000000ABCD/cover"));
    EXPECT_EQ(SyncPath::video(abcd), QStringLiteral("/v1/items/00000000-0000-0000-0000-00000000ABCD/video"));
    EXPECT_EQ(SyncPath::playback(abcd), QStringLiteral("/v1/items/00000000-0000-0000-0000-00000000ABCD/playback"));
    EXPECT_EQ(SyncPairPath::pairing(abcd), QStringLiteral("/v1/pair/00000000-0000-0000-0000-00000000ABCD"));
    EXPECT_STREQ(SyncPath::library, "/v1/library");
    EXPECT_STREQ(SyncPairPath::pair, "/v1/pair");
    EXPECT_STREQ(SyncService::type, "_pelko-sync._tcp");
    EXPECT_STREQ(SyncVideoUses::header, "X-Pelko-Use");
}

struct FileCase {
    const char *name;
    const char *segment;
};

class SyncFilePath : public ::testing::TestWithParam<FileCase> {};

TEST_P(SyncFilePath, IsOneEncodedSegment)
{
    // A name must stay one component after files/. With its slash left bare, "a b/c.srt" would
    // split into two components on the receiving end.
    const QString prefix = QStringLiteral("/v1/items/00000000-0000-0000-0000-00000000ABCD/files/");
    EXPECT_EQ(SyncPath::file(abcd, QString::fromUtf8(GetParam().name)), prefix + QString::fromUtf8(GetParam().segment));
}

// Escaping works on UTF-8 bytes, so "字" becomes the three escapes %E5%AD%97. A literal % has to
// become %25, or decoding would read it as the start of an escape. Punctuation that a path segment
// may hold, such as + = ; : and @, stays as it is.
INSTANTIATE_TEST_SUITE_P(Names, SyncFilePath, ::testing::Values(
    FileCase{"a b/c.srt", "a%20b%2Fc.srt"},
    FileCase{"video-2.zh.srt", "video-2.zh.srt"},
    FileCase{"100%?#.ass", "100%25%3F%23.ass"},
    FileCase{"a+b=c;d,e:f@g!$&'()*~_", "a+b=c;d,e:f@g!$&'()*~_"},
    FileCase{"字幕.srt", "%E5%AD%97%E5%B9%95.srt"}));

struct ComponentsCase {
    const char *target;
    QStringList components;
};

class SyncComponents : public ::testing::TestWithParam<ComponentsCase> {};

TEST_P(SyncComponents, SplitThenDecode)
{
    EXPECT_EQ(SyncPath::components(QString::fromUtf8(GetParam().target)), GetParam().components) << GetParam().target;
}

// The split comes before the decoding, so %2F yields a slash inside one component and no new one.
// Empty pieces vanish. Escapes that are malformed (%zz) or leave incomplete UTF-8 (%C3) keep the
// component's raw text. In "?q/r" nothing stands before the question mark, so the text after it is
// taken as the path.
INSTANTIATE_TEST_SUITE_P(Targets, SyncComponents, ::testing::Values(
    ComponentsCase{"/v1/items/X/files/a%20b%2Fc.srt?x=1", {"v1", "items", "X", "files", "a b/c.srt"}},
    ComponentsCase{"//v1//library/", {"v1", "library"}},
    ComponentsCase{"", {}},
    ComponentsCase{"???", {"???"}}, // no piece: the whole target is the path
    ComponentsCase{"/a%zz", {"a%zz"}},
    ComponentsCase{"/a%C3", {"a%C3"}},
    ComponentsCase{"?q/r", {"q", "r"}},
    ComponentsCase{"/v1/items/00000000-0000-0000-0000-00000000abcd/cover", {"v1", "items", "00000000-0000-0000-0000-00000000abcd", "cover"}}));

TEST(SyncComponents, TheServicesHelperRefusesComponentsThatLeaveTheFolder)
{
    EXPECT_TRUE(SyncPath::safeComponents(QStringLiteral("/v1/items/X/files/a.srt")));
    // The check has to look at decoded text: %2E%2E is ".." and a%2Fb holds a slash. That makes it
    // stricter than components(), which accepts an encoded slash. A ".." in the middle is refused
    // just like one at the end.
    for (const char *target : {"/v1/items/X/files/..", "/v1/items/X/files/%2E%2E", "/v1/items/X/files/.",
                               "/v1/items/X/files/a%2Fb", "/v1/items/X/files/a%00b", "/v1/../library"})
        EXPECT_FALSE(SyncPath::safeComponents(QString::fromUtf8(target))) << target;
}

TEST(SyncVideoUse, OnlyTheExactTextsAreUses)
{
    EXPECT_EQ(SyncVideoUses::fromText(QStringLiteral("download")), SyncVideoUse::Download);
    EXPECT_EQ(SyncVideoUses::fromText(QStringLiteral("stream")), SyncVideoUse::Stream);
    EXPECT_FALSE(SyncVideoUses::fromText(QStringLiteral("Stream")));
    EXPECT_FALSE(SyncVideoUses::fromText(QString()));
}

// Leaves video unset, which the tests below rely on for the case of an item without a video.
ItemSummary sampleItem()
{
    ItemSummary item;
    item.record.id = abcd;
    item.record.title = QStringLiteral("港口");
    item.record.createdAt = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
    item.etag = QStringLiteral("e1");
    item.files = {{QStringLiteral("video.zh.srt"), 1200, QStringLiteral("f1")}};
    return item;
}

TEST(SyncJson, RecordsRoundTripAndAnAbsentVideoIsLeftOut)
{
    ItemSummary item = sampleItem();
    const QJsonObject plain = SyncJson::toJson(item);
    // The key is missing altogether, not written as null, though the reader takes null too.
    EXPECT_FALSE(plain.contains("video"));
    EXPECT_EQ(SyncJson::itemSummary(plain), item);
    item.video = SyncVideo{5000, SyncVideo::Kind::Online, QStringLiteral("v1")};
    EXPECT_EQ(SyncJson::itemSummary(SyncJson::toJson(item)), item);
    EXPECT_EQ(SyncJson::toJson(item).value("video").toObject().value("kind").toString(), QStringLiteral("online"));

    const LibraryIndex index{abcd, QStringLiteral("家庭影院"), QStringLiteral("r7"), {item}};
    const QJsonObject json = SyncJson::toJson(index);
    // Written in upper case, as in the paths.
    EXPECT_EQ(json.value("id").toString(), QStringLiteral("00000000-0000-0000-0000-00000000ABCD"));
    EXPECT_EQ(SyncJson::libraryIndex(json), index);
    const PlaybackUpdate update{93.5, QDateTime(QDate(2025, 3, 1), QTime(12, 0, 5), Qt::UTC)};
    // Whole seconds and a Z for UTC; the reader refuses fractions of a second.
    EXPECT_EQ(SyncJson::toJson(update).value("playedAt").toString(), QStringLiteral("2025-03-01T12:00:05Z"));
    EXPECT_EQ(SyncJson::playbackUpdate(SyncJson::toJson(update)), update);
}

TEST(SyncJson, NullReadsAsAbsentAndUnknownKeysAreIgnored)
{
    QJsonObject json = SyncJson::toJson(sampleItem());
    json.insert("video", QJsonValue::Null);
    // A key the reader does not know must not fail the record.
    json.insert("later", 1);
    EXPECT_FALSE(SyncJson::itemSummary(json).video);
    QJsonObject lower = SyncJson::toJson(LibraryIndex{abcd, "n", "r", {}});
    // Identifiers are read in either case, although they are written in upper case.
    lower.insert("id", QStringLiteral("00000000-0000-0000-0000-00000000abcd"));
    EXPECT_EQ(SyncJson::libraryIndex(lower).id, abcd);
}

TEST(SyncJson, AWrongKindOfValueFailsTheWholeRecord)
{
    // The size and etag are in order, so it is the text of the kind that makes this throw.
    const QJsonObject video{{"size", 1}, {"kind", "Video"}, {"etag", "x"}};
    EXPECT_THROW(SyncJson::syncVideo(video), RecordJsonError);
    // Numbers are not converted: a size given as text, or with a fraction, fails, and so does a
    // record without its etag.
    EXPECT_THROW(SyncJson::syncFile({{"name", "a"}, {"size", "12"}, {"etag", "x"}}), RecordJsonError);
    EXPECT_THROW(SyncJson::syncFile({{"name", "a"}, {"size", 1.5}, {"etag", "x"}}), RecordJsonError);
    EXPECT_THROW(SyncJson::syncFile({{"name", "a"}, {"size", 1}}), RecordJsonError);
    EXPECT_THROW(SyncJson::playbackUpdate({{"position", 1}, {"playedAt", "2025-03-01T12:00:00.5Z"}}), RecordJsonError);
    EXPECT_THROW(SyncJson::libraryIndex({{"id", "nope"}, {"name", "n"}, {"revision", "r"}, {"items", QJsonArray()}}),
                 RecordJsonError);
    QJsonObject item = SyncJson::toJson(sampleItem());
    // One bad element is enough to fail the whole item; it is not skipped.
    item.insert("files", QJsonArray{1});
    EXPECT_THROW(SyncJson::itemSummary(item), RecordJsonError);
}

} // namespace
} // namespace pelko
