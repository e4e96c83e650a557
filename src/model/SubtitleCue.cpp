/*
 * Converts a cue to and from its JSON record and hashes it, refusing to write a cue whose start or
 * end is not finite.
 */
#include "model/SubtitleCue.h"

#include "common/RecordJson.h"

#include <cmath>

namespace pelko {

QJsonObject SubtitleCue::toJson() const
{
    // JSON has no NaN or infinity and Qt writes such a double as null, so without this check the
    // time would be lost silently.
    if (!std::isfinite(start) || !std::isfinite(end))
        throw RecordJsonError(QStringLiteral("字幕时间无效，无法保存"), QStringLiteral("encode"),
                              QStringLiteral("cue %1 has a time that is not finite").arg(id));
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("start"), start},
                       {QStringLiteral("end"), end},
                       {QStringLiteral("text"), text}};
}

SubtitleCue SubtitleCue::fromJson(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("cue"));
    return {reader.integer(QStringLiteral("id")), reader.number(QStringLiteral("start")),
            reader.number(QStringLiteral("end")), reader.string(QStringLiteral("text"))};
}

// Covers the same four fields as the defaulted ==, so equal cues get equal hashes.
size_t qHash(const SubtitleCue &cue, size_t seed) { return qHashMulti(seed, cue.id, cue.start, cue.end, cue.text); }

} // namespace pelko
