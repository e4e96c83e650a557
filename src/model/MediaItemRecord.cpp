/*
 * Converts a film record to and from JSON and hashes it. Writing runs from toJson to encode,
 * reading from decode to fromJson, and nested lists pass through each element type's own toJson
 * and fromJson. The key texts on both sides have to agree: an optional field whose key differs
 * would read back as absent without an error. A new field needs a place in toJson, fromJson and
 * qHash, while the defaulted equality picks it up by itself.
 */
#include "model/MediaItemRecord.h"

#include "model/RecordNumbers.h"

#include <QJsonArray>

namespace pelko {
namespace {

template <class T>
QJsonArray arrayOf(const QList<T> &values)
{
    QJsonArray array;
    for (const T &value : values)
        array.append(value.toJson());
    return array;
}

// Keeps the order and fails as a whole: one bad element throws, so a caller does not get a
// shortened list.
template <class T>
QList<T> listOf(const QJsonArray &array, const RecordReader &reader, const QString &key)
{
    QList<T> values;
    values.reserve(array.size());
    for (const QJsonValue &value : array) {
        if (!value.isObject())
            reader.fail(key, "element is not an object");
        values.append(T::fromJson(value.toObject()));
    }
    return values;
}

// Cuts the milliseconds off instead of rounding: 10:00:05.900 becomes 10:00:05.
QDateTime nowInWholeSeconds()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC);
}

} // namespace

QJsonObject MediaItemRecord::toJson() const
{
    QJsonObject object;
    // Only an absent value leaves its key out; a present but empty text is still written.
    const auto putText = [&](const char *key, const std::optional<QString> &value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    object.insert(QStringLiteral("id"), RecordJson::formatUuid(id));
    object.insert(QStringLiteral("title"), title);
    putText("sourceURL", sourceURL);
    putText("uploader", uploader);
    // JSON has no NaN or infinity, and Qt would write either as null, so such a number is refused
    // here.
    object.insert(QStringLiteral("duration"), finiteRecordNumber(duration, "duration"));
    putText("video", video);
    putText("linkedVideo", linkedVideo);
    // Raw bytes cannot stand in a JSON string; base64 is plain ASCII, so the Latin-1 conversion
    // loses nothing.
    if (linkedVideoBookmark)
        object.insert(QStringLiteral("linkedVideoBookmark"), QString::fromLatin1(linkedVideoBookmark->toBase64()));
    putText("onlineVideo", onlineVideo);
    if (onlineIssue)
        object.insert(QStringLiteral("onlineIssue"), rawValue(*onlineIssue));
    putText("cover", cover);
    putText("remoteCover", remoteCover);
    object.insert(QStringLiteral("subtitles"), arrayOf(subtitles));
    object.insert(QStringLiteral("clips"), arrayOf(clips));
    // Unlike the two lists above, an absent list leaves no key, while a present empty one is
    // written as [].
    if (suggestions)
        object.insert(QStringLiteral("suggestions"), arrayOf(*suggestions));
    object.insert(QStringLiteral("playbackPosition"), finiteRecordNumber(playbackPosition, "playbackPosition"));
    if (lastPlayedAt)
        object.insert(QStringLiteral("lastPlayedAt"), RecordJson::formatDate(*lastPlayedAt));
    object.insert(QStringLiteral("createdAt"), RecordJson::formatDate(createdAt));
    return object;
}

MediaItemRecord MediaItemRecord::fromJson(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("item"));
    MediaItemRecord record;
    record.id = reader.uuid(QStringLiteral("id"));
    record.title = reader.string(QStringLiteral("title"));
    record.sourceURL = reader.optionalString(QStringLiteral("sourceURL"));
    record.uploader = reader.optionalString(QStringLiteral("uploader"));
    // A missing duration becomes 0, which MediaItem treats as unknown.
    record.duration = reader.optionalNumber(QStringLiteral("duration")).value_or(0);
    record.video = reader.optionalString(QStringLiteral("video"));
    record.linkedVideo = reader.optionalString(QStringLiteral("linkedVideo"));
    record.linkedVideoBookmark = reader.optionalData(QStringLiteral("linkedVideoBookmark"));
    record.onlineVideo = reader.optionalString(QStringLiteral("onlineVideo"));
    // An issue this version does not know is dropped, never fatal.
    const QJsonValue issue = object.value(QStringLiteral("onlineIssue"));
    // Looked up on the object itself and not through the reader, so a value that is not text is
    // passed over without an error.
    if (issue.isString())
        record.onlineIssue = parseRaw<OnlineIssue>(issue.toString());
    record.cover = reader.optionalString(QStringLiteral("cover"));
    record.remoteCover = reader.optionalString(QStringLiteral("remoteCover"));
    if (const auto tracks = reader.optionalArray(QStringLiteral("subtitles")))
        record.subtitles = listOf<SubtitleTrack>(*tracks, reader, QStringLiteral("subtitles"));
    if (const auto clips = reader.optionalArray(QStringLiteral("clips")))
        record.clips = listOf<Clip>(*clips, reader, QStringLiteral("clips"));
    // Suggestions are disposable: anything wrong with them reads as none.
    try {
        // The list is built completely before it is assigned, so a single bad suggestion drops
        // them all and the rest of the record still loads.
        if (const auto suggestions = reader.optionalArray(QStringLiteral("suggestions")))
            record.suggestions = listOf<ClipSuggestion>(*suggestions, reader, QStringLiteral("suggestions"));
    } catch (const RecordJsonError &) {
        record.suggestions.reset();
    }
    record.playbackPosition = reader.optionalNumber(QStringLiteral("playbackPosition")).value_or(0);
    record.lastPlayedAt = reader.optionalDate(QStringLiteral("lastPlayedAt"));
    // The fallback is taken anew at each reading, so the same bytes without a date, decoded
    // seconds apart, give unequal records.
    record.createdAt = reader.optionalDate(QStringLiteral("createdAt")).value_or(nowInWholeSeconds());
    return record;
}

QByteArray MediaItemRecord::encode() const { return RecordJson::encode(toJson()); }

MediaItemRecord MediaItemRecord::decode(const QByteArray &bytes) { return fromJson(RecordJson::decodeObject(bytes)); }

// Covers the fields that equality compares, so equal records hash alike. Each list is folded in
// element by element, which makes the order count as it does for equality.
size_t qHash(const MediaItemRecord &record, size_t seed)
{
    const auto issue = record.onlineIssue ? std::optional<int>(int(*record.onlineIssue)) : std::nullopt;
    size_t hash = qHashMulti(seed, record.id, record.title, qHashOptional(record.sourceURL),
                             qHashOptional(record.uploader), record.duration, qHashOptional(record.video),
                             qHashOptional(record.linkedVideo), qHashOptional(record.linkedVideoBookmark),
                             qHashOptional(record.onlineVideo), qHashOptional(issue), qHashOptional(record.cover),
                             qHashOptional(record.remoteCover));
    for (const auto &track : record.subtitles)
        hash = qHashMulti(hash, qHash(track));
    for (const auto &clip : record.clips)
        hash = qHashMulti(hash, qHash(clip));
    // Mixed in by itself so that an absent list and an empty one, which are unequal, do not feed
    // the same values into the hash.
    hash = qHashMulti(hash, record.suggestions.has_value());
    if (record.suggestions) {
        for (const auto &suggestion : *record.suggestions)
            hash = qHashMulti(hash, qHash(suggestion));
    }
    return qHashMulti(hash, record.playbackPosition, qHashOptional(record.lastPlayedAt), record.createdAt);
}

} // namespace pelko
