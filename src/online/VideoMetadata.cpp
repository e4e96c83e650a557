/*
 * Converts between yt-dlp's info JSON and VideoMetadata. decode parses the text, then reads its
 * keys through a RecordReader, and subtitleKeysOf reduces the subtitle lists to their language
 * keys. toJson writes the record under its own key names, such as "extractorKey" where yt-dlp has
 * "extractor_key", so its output does not suit decode.
 */
#include "online/VideoMetadata.h"

#include "online/YtDlpDecodeError.h"
#include "common/RecordJson.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QUuid>

#include <algorithm>

namespace pelko {
namespace {

QStringList subtitleKeysOf(const QJsonValue &subtitles)
{
    // The check is all or nothing: {"en": [], "de": 1} gives no keys, not just "en".
    if (!subtitles.isObject())
        return {};
    const QJsonObject object = subtitles.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isArray())
            return {};
    }
    QStringList keys = object.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

VideoMetadata VideoMetadata::decode(const QByteArray &json)
{
    const QJsonObject object = parseYtDlpObject(json);
    try {
        const RecordReader reader(object, QStringLiteral("metadata"));
        VideoMetadata metadata;
        // The fallback differs with each call, so decoding the same text without an id twice gives
        // two records that compare unequal.
        metadata.id = reader.optionalString(QStringLiteral("id")).value_or(RecordJson::formatUuid(QUuid::createUuid()));
        metadata.extractorKey = reader.optionalString(QStringLiteral("extractor_key"));
        metadata.title = reader.optionalString(QStringLiteral("title"))
                             .value_or(QCoreApplication::translate("Downloads", "未命名视频"));
        metadata.uploader = reader.optionalString(QStringLiteral("uploader"));
        if (!metadata.uploader)
            metadata.uploader = reader.optionalString(QStringLiteral("channel"));
        metadata.duration = reader.optionalNumber(QStringLiteral("duration"));
        metadata.thumbnail = reader.optionalString(QStringLiteral("thumbnail"));
        metadata.webpageURL = reader.optionalString(QStringLiteral("webpage_url"));
        metadata.language = reader.optionalString(QStringLiteral("language"));
        metadata.subtitleKeys = subtitleKeysOf(object.value(QStringLiteral("subtitles")));
        return metadata;
    } catch (const RecordJsonError &error) {
        // Callers then see a wrong value type as the same error type that decode's header promises
        // for malformed text.
        throw YtDlpDecodeError(error.detail());
    }
}

QJsonObject VideoMetadata::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("title"), title},
                       {QStringLiteral("subtitleKeys"), QJsonArray::fromStringList(subtitleKeys)}};
    // An absent value leaves its key out of the object instead of writing null.
    const auto put = [&object](const char *key, const std::optional<QString> &value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    put("extractorKey", extractorKey);
    put("uploader", uploader);
    put("thumbnail", thumbnail);
    put("webpageURL", webpageURL);
    put("language", language);
    if (duration)
        object.insert(QStringLiteral("duration"), *duration);
    return object;
}

} // namespace pelko
