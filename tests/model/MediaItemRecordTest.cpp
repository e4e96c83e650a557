/*
 * Pins down the stored JSON form of a media item: which members are required, which may be damaged
 * without losing the record, and what is written back. Small JSON objects with one altered member
 * go through fromJson(), while fullRecord() goes through encode() and decode() to show that
 * nothing is lost. The nested tracks, clips and clip suggestions have their own defaults and are
 * tested both alone and inside a record.
 */
#include "model/MediaItemRecord.h"

#include "common/RecordJson.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pelko;

namespace {

// Upper case, whereas QUuid::toString() gives lower case, so the comparison with the stored id
// also fixes the letter case.
const char *const kID = "0F8FAD5B-D9CB-469F-A165-70867728950E";

QJsonObject minimal() { return QJsonObject{{"id", kID}, {"title", "Film"}}; }

// Starts from an object that reads without error, so a failure can only come from the added
// member.
QJsonObject withMember(const char *key, const QJsonValue &value)
{
    QJsonObject object = minimal();
    object.insert(QLatin1String(key), value);
    return object;
}

// Has no optional keys. A track read from it must write back exactly this object.
QJsonObject goodTrack()
{
    return QJsonObject{{"languageCode", "en"}, {"fileName", "video.en.srt"}, {"isOriginal", true}, {"lineCount", 3}};
}

// Fills each member that the stored form can have. The clip and the suggestion get new ids on
// every call, so two results are not equal; a test has to keep one record and compare against
// that.
MediaItemRecord fullRecord()
{
    MediaItemRecord record;
    record.id = *RecordJson::parseUuid(QLatin1String(kID));
    record.title = "标题";
    record.sourceURL = "https://www.youtube.com/watch?v=abc";
    record.uploader = "Channel";
    record.duration = 125.5;
    record.video = "video.mp4";
    record.linkedVideo = "/home/u/Videos/a b.mp4";
    record.linkedVideoBookmark = QByteArray("\x01\x02\xff", 3);
    record.onlineVideo = "abc";
    record.onlineIssue = OnlineIssue::Removed;
    record.cover = "cover.jpg";
    record.remoteCover = "https://i.example/c.jpg";
    SubtitleTrack track = SubtitleTrack::fromJson(goodTrack());
    track.origin = SubtitleOrigin::Recognized;
    track.source = SubtitleSource{"large-v3", "auto", true, {}, {}, {}};
    track.speakerCount = 2;
    // Dates are stored in whole seconds, so a value with milliseconds would not compare equal
    // after a round trip.
    track.updatedAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    record.subtitles = {track};
    record.clips = {Clip{QUuid::createUuid(), "C", 1, 2, 0.25}};
    record.suggestions = QList<ClipSuggestion>{ClipSuggestion{QUuid::createUuid(), 1, "T", "R", 3, 4}};
    record.playbackPosition = 12;
    record.lastPlayedAt = QDateTime::fromSecsSinceEpoch(1710000000, Qt::UTC);
    record.createdAt = QDateTime::fromSecsSinceEpoch(1690000000, Qt::UTC);
    return record;
}

} // namespace

TEST(MediaItemRecord, OnlyIdAndTitleReadWithDefaultsAndTheReadingTime)
{
    // Cut to whole seconds like the default for createdAt. Otherwise a start at 10.7 s would lie
    // after a record stamped 10 s, and the check below would fail.
    const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    const MediaItemRecord record = MediaItemRecord::fromJson(minimal());
    EXPECT_EQ(record.title, "Film");
    EXPECT_EQ(record.duration, 0);
    EXPECT_EQ(record.playbackPosition, 0);
    EXPECT_TRUE(record.subtitles.isEmpty());
    EXPECT_TRUE(record.clips.isEmpty());
    EXPECT_FALSE(record.suggestions);
    EXPECT_FALSE(record.cover);
    EXPECT_FALSE(record.video);
    EXPECT_GE(record.createdAt, before);
    EXPECT_LE(record.createdAt, QDateTime::currentDateTimeUtc());

    // Written back, the reading time is kept from then on.
    const MediaItemRecord again = MediaItemRecord::decode(record.encode());
    EXPECT_EQ(again.createdAt, record.createdAt);
    EXPECT_EQ(again, record);
}

struct ReadCase {
    const char *name;
    QJsonObject object;
    bool reads;
};

// GoogleTest finds this overload by argument type and prints the name instead of the raw bytes of
// the struct.
void PrintTo(const ReadCase &c, std::ostream *out) { *out << c.name; }

class MediaItemRecordReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MediaItemRecordReading, ReadsOrFailsTheWholeRecord)
{
    // One bad member fails the whole record with RecordJsonError; a different exception type fails
    // the test too.
    const ReadCase &c = GetParam();
    if (c.reads)
        EXPECT_NO_THROW(MediaItemRecord::fromJson(c.object)) << c.name;
    else
        EXPECT_THROW(MediaItemRecord::fromJson(c.object), RecordJsonError) << c.name;
}

// A null duration counts as absent and reads, but a value of the wrong type fails, and a null
// title fails because the title is required. The members onlineIssue and suggestions are the
// exception: unknown or wrongly typed values there do not stop the record from reading. Unknown
// keys are ignored.
INSTANTIATE_TEST_SUITE_P(Rules, MediaItemRecordReading, ::testing::Values(
    ReadCase{"no id", QJsonObject{{"title", "x"}}, false},
    ReadCase{"no title", QJsonObject{{"id", kID}}, false},
    ReadCase{"null title", QJsonObject{{"id", kID}, {"title", QJsonValue::Null}}, false},
    ReadCase{"bad uuid", QJsonObject{{"id", "nope"}, {"title", "x"}}, false},
    ReadCase{"duration as text", withMember("duration", "12"), false},
    ReadCase{"duration null", withMember("duration", QJsonValue::Null), true},
    ReadCase{"position as text", withMember("playbackPosition", "1"), false},
    ReadCase{"uploader as number", withMember("uploader", 3), false},
    ReadCase{"bookmark not base64", withMember("linkedVideoBookmark", "***"), false},
    ReadCase{"date with fraction", withMember("createdAt", "2024-01-02T03:04:05.5Z"), false},
    ReadCase{"lastPlayedAt not a date", withMember("lastPlayedAt", "yesterday"), false},
    ReadCase{"subtitles not a list", withMember("subtitles", "x"), false},
    ReadCase{"track without lineCount",
             withMember("subtitles", QJsonArray{QJsonObject{{"languageCode", "en"}, {"fileName", "f"}, {"isOriginal", true}}}), false},
    ReadCase{"track origin unknown", withMember("subtitles", QJsonArray{[] { auto t = goodTrack(); t["origin"] = "whisper"; return t; }()}), false},
    ReadCase{"track source of wrong kind", withMember("subtitles", QJsonArray{[] { auto t = goodTrack(); t["source"] = QJsonObject{{"model", 1}}; return t; }()}), false},
    ReadCase{"clip crop as text", withMember("clips", QJsonArray{QJsonObject{{"cropCenter", "0.5"}}}), false},
    ReadCase{"unknown issue", withMember("onlineIssue", "Removed"), true},
    ReadCase{"issue of wrong kind", withMember("onlineIssue", 7), true},
    ReadCase{"suggestions a number", withMember("suggestions", 3), true},
    ReadCase{"extra key", withMember("legacyThing", true), true}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "no id"
        // becomes "no_id". Names must also remain distinct after this replacement.
        std::string name = info.param.name;
        // The cast matters because isalnum() is undefined for negative char values.
        for (char &c : name) if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

TEST(MediaItemRecord, DisposableMembersReadAsAbsentAndTheRestIntact)
{
    QJsonObject object = withMember("onlineIssue", "gone");
    object.insert("uploader", "U");
    // The first entry is fine and the second has text as its start. One bad entry drops the whole
    // list, not just itself.
    object.insert("suggestions", QJsonArray{QJsonObject{{"title", "ok"}}, QJsonObject{{"start", "bad"}}});
    const MediaItemRecord record = MediaItemRecord::fromJson(object);
    EXPECT_FALSE(record.onlineIssue);
    EXPECT_FALSE(record.suggestions);
    EXPECT_EQ(record.uploader, QString("U"));
    // The stored word is matched with its case: "removed" is recognized, while "gone" above reads
    // as absent.
    EXPECT_EQ(MediaItemRecord::fromJson(withMember("onlineIssue", "removed")).onlineIssue, OnlineIssue::Removed);
}

TEST(MediaItemRecord, WritesTheStoredFormAndReadsItBackEqual)
{
    const MediaItemRecord record = fullRecord();
    const QByteArray bytes = record.encode();
    const QJsonObject object = RecordJson::decodeObject(bytes);
    // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about the
    // order of the members in the class.
    EXPECT_EQ(object.keys(), QStringList({"clips", "cover", "createdAt", "duration", "id", "lastPlayedAt", "linkedVideo",
                                          "linkedVideoBookmark", "onlineIssue", "onlineVideo", "playbackPosition",
                                          "remoteCover", "sourceURL", "subtitles", "suggestions", "title", "uploader",
                                          "video"}));
    EXPECT_EQ(object["id"].toString(), QLatin1String(kID));
    EXPECT_EQ(object["createdAt"].toString(), "2023-07-22T04:26:40Z");
    // The bytes 01 02 FF in standard base64, whose alphabet includes the slash.
    EXPECT_EQ(object["linkedVideoBookmark"].toString(), "AQL/");
    EXPECT_EQ(object["onlineIssue"].toString(), "removed");
    // Checked on the raw bytes, because decoding would turn an escaped "\/" back into a plain
    // slash and hide the difference.
    EXPECT_TRUE(bytes.contains("\"https://www.youtube.com/watch?v=abc\"")) << "slashes stay plain";
    EXPECT_EQ(MediaItemRecord::decode(bytes), record);
    // Equal records must have equal hashes, or they could not be found again in a QSet or QHash.
    EXPECT_EQ(qHash(MediaItemRecord::decode(bytes)), qHash(record));
}

TEST(MediaItemRecord, AbsentFieldsAreLeftOutAndListsAlwaysWritten)
{
    // The unknown key is dropped on reading, so it does not appear among the written keys.
    MediaItemRecord record = MediaItemRecord::fromJson(withMember("extra", 1));
    QJsonObject object = record.toJson();
    EXPECT_EQ(object.keys(), QStringList({"clips", "createdAt", "duration", "id", "playbackPosition", "subtitles", "title"}));
    EXPECT_EQ(object["subtitles"], QJsonArray());
    EXPECT_EQ(object["clips"], QJsonArray());

    // Absent and empty suggestions are different states: absent leaves the key out, an empty list
    // is written as [] and is still present after reading.
    record.suggestions = QList<ClipSuggestion>{};
    object = record.toJson();
    EXPECT_EQ(object["suggestions"], QJsonArray());
    const MediaItemRecord again = MediaItemRecord::fromJson(object);
    ASSERT_TRUE(again.suggestions);
    EXPECT_TRUE(again.suggestions->isEmpty());
}

TEST(MediaItemRecord, TracksWithoutOptionalKeysAreWrittenWithoutThem)
{
    const SubtitleTrack track = SubtitleTrack::fromJson(goodTrack());
    // Each member is tested for presence, not for its value; a needsUpdate holding false would
    // count as present.
    EXPECT_FALSE(track.variant || track.origin || track.source || track.needsUpdate || track.speakerCount || track.updatedAt);
    EXPECT_EQ(track.toJson(), goodTrack());
    SubtitleTrack later = track;
    // The update time takes part in the comparison, so tracks that differ only in it are unequal.
    later.updatedAt = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
    EXPECT_NE(later, track);
}

TEST(MediaItemRecord, ATranslationMissingLinesKeepsTheirCount)
{
    SubtitleTrack track = SubtitleTrack::fromJson(goodTrack());
    EXPECT_FALSE(track.untranslatedLines);
    track.untranslatedLines = 20;
    const QJsonObject object = track.toJson();
    EXPECT_EQ(object["untranslatedLines"].toInteger(), 20);
    EXPECT_EQ(SubtitleTrack::fromJson(object), track);
    // The count also enters the hash, so this track and the same one without a count hash
    // differently.
    EXPECT_NE(qHash(SubtitleTrack::fromJson(object)), qHash(SubtitleTrack::fromJson(goodTrack())));
}

TEST(MediaItemRecord, WholeSecondDatesAreWritten)
{
    MediaItemRecord record = fullRecord();
    // The 789 ms are cut off, not rounded, which would give 1690000001.
    record.createdAt = QDateTime::fromMSecsSinceEpoch(1690000000789, Qt::UTC);
    const MediaItemRecord again = MediaItemRecord::decode(record.encode());
    EXPECT_EQ(again.createdAt, QDateTime::fromSecsSinceEpoch(1690000000, Qt::UTC));
}

TEST(MediaItemRecord, NumbersThatAreNotFiniteFailEncoding)
{
    // JSON has no notation for NaN or infinity, so writing must throw instead of storing something
    // else.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (const double value : bad) {
        MediaItemRecord record = fullRecord();
        record.duration = value;
        EXPECT_THROW(record.encode(), RecordJsonError);
        // Starts over from a good record each time, so that every throw comes from the one field
        // just changed.
        record = fullRecord();
        record.playbackPosition = value;
        EXPECT_THROW(record.toJson(), RecordJsonError);
        record = fullRecord();
        record.clips[0].end = value;
        EXPECT_THROW(record.toJson(), RecordJsonError);
        record = fullRecord();
        (*record.suggestions)[0].start = value;
        EXPECT_THROW(record.toJson(), RecordJsonError);
    }
}

TEST(Clip, DecodesLenientlyWithDefaults)
{
    // With only a start given, the end takes the same value, 12.5, and the duration is 0. The crop
    // centre defaults to the middle, 0.5.
    const Clip first = Clip::fromJson(QJsonObject{{"start", 12.5}});
    EXPECT_EQ(first.title, "");
    EXPECT_EQ(first.start, 12.5);
    EXPECT_EQ(first.end, 12.5);
    EXPECT_EQ(first.cropCenter, 0.5);
    EXPECT_EQ(first.duration(), 0);
    EXPECT_FALSE(first.id.isNull());
    // A missing id is replaced by a new one on each reading, so reading the same object twice
    // gives two different clips.
    EXPECT_NE(Clip::fromJson(QJsonObject{{"start", 12.5}}).id, first.id);

    // The end lies before the start. A clip treats this as empty, with duration 0 and the range 30
    // to 30, while a suggestion simply subtracts: 10 - 30 = -20.
    const Clip backwards{QUuid::createUuid(), "b", 30, 10, 0.5};
    EXPECT_EQ(backwards.duration(), 0);
    EXPECT_EQ(backwards.range(), std::make_pair(30.0, 30.0));
    EXPECT_EQ((ClipSuggestion{QUuid::createUuid(), 1, "", "", 30, 10}.duration()), -20);

    Clip moved = backwards;
    moved.cropCenter = 0.7;
    EXPECT_NE(moved, backwards);
    // The clamping happens only in duration() and range(); the stored end stays 10 and survives
    // the round trip.
    EXPECT_EQ(Clip::fromJson(backwards.toJson()), backwards);

    // Suggestions use the start as the default end too. All six keys are written, including those
    // that were filled with defaults.
    const ClipSuggestion suggestion = ClipSuggestion::fromJson(QJsonObject{{"start", 4}});
    EXPECT_EQ(suggestion.number, 0);
    EXPECT_EQ(suggestion.end, 4);
    EXPECT_EQ(suggestion.toJson().keys(), QStringList({"end", "id", "number", "reason", "start", "title"}));
}
