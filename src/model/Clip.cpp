/*
 * Converts a clip to and from its JSON object, using the same five keys both ways, and hashes it.
 * Writing rejects numbers that are not finite, while reading fills in absent keys.
 */
#include "model/Clip.h"

#include "model/RecordNumbers.h"

namespace pelko {

QJsonObject Clip::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), RecordJson::formatUuid(id)},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("start"), finiteRecordNumber(start, "clip start")},
                       {QStringLiteral("end"), finiteRecordNumber(end, "clip end")},
                       {QStringLiteral("cropCenter"), finiteRecordNumber(cropCenter, "clip cropCenter")}};
}

Clip Clip::fromJson(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("clips"));
    Clip clip;
    // A clip stored without an id gets a different one at each reading, so two readings compare
    // unequal.
    clip.id = reader.optionalUuid(QStringLiteral("id")).value_or(QUuid::createUuid());
    clip.title = reader.optionalString(QStringLiteral("title")).value_or(QString());
    clip.start = reader.optionalNumber(QStringLiteral("start")).value_or(0);
    // Read after start, its fallback: a start of 12 alone gives 12 to 12.
    clip.end = reader.optionalNumber(QStringLiteral("end")).value_or(clip.start);
    clip.cropCenter = reader.optionalNumber(QStringLiteral("cropCenter")).value_or(0.5);
    return clip;
}

size_t qHash(const Clip &clip, size_t seed)
{
    return qHashMulti(seed, clip.id, clip.title, clip.start, clip.end, clip.cropCenter);
}

} // namespace pelko
