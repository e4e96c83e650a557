/*
 * Converts a suggested highlight to and from its JSON object, using the same six keys both ways,
 * and hashes it. A new field has to be added to both conversions or it is lost on saving.
 */
#include "model/ClipSuggestion.h"

#include "model/RecordNumbers.h"

namespace pelko {

QJsonObject ClipSuggestion::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), RecordJson::formatUuid(id)},
                       {QStringLiteral("number"), number},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("reason"), reason},
                       {QStringLiteral("start"), finiteRecordNumber(start, "suggestion start")},
                       {QStringLiteral("end"), finiteRecordNumber(end, "suggestion end")}};
}

ClipSuggestion ClipSuggestion::fromJson(const QJsonObject &object)
{
    const RecordReader reader(object, QStringLiteral("suggestions"));
    ClipSuggestion suggestion;
    // Without a stored id, each reading makes a new one.
    suggestion.id = reader.optionalUuid(QStringLiteral("id")).value_or(QUuid::createUuid());
    suggestion.number = reader.optionalInteger(QStringLiteral("number")).value_or(0);
    suggestion.title = reader.optionalString(QStringLiteral("title")).value_or(QString());
    suggestion.reason = reader.optionalString(QStringLiteral("reason")).value_or(QString());
    suggestion.start = reader.optionalNumber(QStringLiteral("start")).value_or(0);
    // Falling back to start keeps the length at 0: a start of 30 alone would give -30 if end
    // became 0.
    suggestion.end = reader.optionalNumber(QStringLiteral("end")).value_or(suggestion.start);
    return suggestion;
}

// Hashes the same fields that the defaulted comparison covers, so equal suggestions hash alike.
size_t qHash(const ClipSuggestion &suggestion, size_t seed)
{
    return qHashMulti(seed, suggestion.id, suggestion.number, suggestion.title, suggestion.reason, suggestion.start,
                      suggestion.end);
}

} // namespace pelko
