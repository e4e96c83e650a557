/*
 * Stores the settings a track was made with as a flat JSON object, reads them back and hashes
 * them. Unset settings stay unset through a round trip, because they are left out on writing and
 * read as absent.
 */
#include "model/SubtitleSource.h"

#include "common/RecordJson.h"

namespace pelko {

QJsonObject SubtitleSource::toJson() const
{
    QJsonObject object;
    // Tests whether a value is present, not what it is: a flag set to false is written as false,
    // and an empty text is written too.
    const auto putText = [&](const char *key, const std::optional<QString> &value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    const auto putFlag = [&](const char *key, const std::optional<bool> &value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    putText("whisperModel", whisperModel);
    putText("spokenLanguage", spokenLanguage);
    putFlag("smartLineBreaks", smartLineBreaks);
    putText("provider", provider);
    putText("model", model);
    putFlag("fullContext", fullContext);
    return object;
}

SubtitleSource SubtitleSource::fromJson(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("source"));
    SubtitleSource source;
    // These keys must stay the same as those in toJson. A new setting has to be added to both
    // methods and to the hash.
    source.whisperModel = reader.optionalString(QStringLiteral("whisperModel"));
    source.spokenLanguage = reader.optionalString(QStringLiteral("spokenLanguage"));
    source.smartLineBreaks = reader.optionalBoolean(QStringLiteral("smartLineBreaks"));
    source.provider = reader.optionalString(QStringLiteral("provider"));
    source.model = reader.optionalString(QStringLiteral("model"));
    source.fullContext = reader.optionalBoolean(QStringLiteral("fullContext"));
    return source;
}

size_t qHash(const SubtitleSource &source, size_t seed)
{
    return qHashMulti(seed, qHashOptional(source.whisperModel), qHashOptional(source.spokenLanguage),
                      qHashOptional(source.smartLineBreaks), qHashOptional(source.provider),
                      qHashOptional(source.model), qHashOptional(source.fullContext));
}

} // namespace pelko
