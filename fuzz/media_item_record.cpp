#include "FuzzSupport.h"

#include "model/MediaItemRecord.h"
#include "common/RecordJson.h"

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    MediaItemRecord plain;
    plain.id = QUuid::createUuid();
    plain.title = QStringLiteral("演讲");
    plain.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    MediaItemRecord full = plain;
    full.sourceURL = QStringLiteral("https://example.com/watch?v=1");
    full.uploader = QStringLiteral("Someone");
    full.duration = 61.5;
    full.video = QStringLiteral("video.mp4");
    full.cover = QStringLiteral("cover.jpg");
    full.linkedVideoBookmark = QByteArrayLiteral("\x01\x02");
    full.playbackPosition = 12;
    full.lastPlayedAt = plain.createdAt;
    full = MediaItemRecord::fromJson([&] {
        QJsonObject object = full.toJson();
        object.insert(QStringLiteral("subtitles"), QJsonArray{QJsonObject{
            {QStringLiteral("languageCode"), QStringLiteral("en")}, {QStringLiteral("isOriginal"), true},
            {QStringLiteral("fileName"), QStringLiteral("video.en.srt")}, {QStringLiteral("lineCount"), 3},
            {QStringLiteral("origin"), QStringLiteral("recognized")}, {QStringLiteral("speakerCount"), 2}}});
        object.insert(QStringLiteral("clips"), QJsonArray{QJsonObject{
            {QStringLiteral("title"), QStringLiteral("a")}, {QStringLiteral("start"), 1}, {QStringLiteral("end"), 5}}});
        object.insert(QStringLiteral("onlineIssue"), QStringLiteral("expired"));
        return object;
    }());
    return {plain.encode(), full.encode()};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MediaItemRecord record;
    try {
        record = MediaItemRecord::decode(fuzz::bytes(data, size));
    } catch (const RecordJsonError &) {
        return 0;
    }
    QByteArray encoded;
    try {
        encoded = record.encode();
    } catch (const RecordJsonError &) {
        return 0; // a number too large for a double reads as infinite and is refused on writing
    }
    // A lone surrogate read from "\ud800" is written as "?", so the first write may change a
    // text (the library keeps the record as read back); from then on the record is stable.
    const MediaItemRecord written = MediaItemRecord::decode(encoded);
    FUZZ_CHECK(MediaItemRecord::decode(written.encode()) == written);
    return 0;
}
