/*
 * Picks the row of operations for a wire format and holds the JSON helpers that the rows share.
 * The helpers take a missing or mistyped value as absent and do not fail on it.
 */
#include "translation/LLMWireFormat.h"

#include <QJsonArray>

#include <iterator>

namespace pelko {

const LLMWireFormat &LLMWireFormat::of(LLMAPIFormat format)
{
    // In the order of LLMAPIFormat's cases; a missing row fails to compile.
    static const LLMWireFormat *const rows[] = {&openAIWireFormat, &anthropicWireFormat, &geminiWireFormat};
    static_assert(std::size(rows) == RawValues<LLMAPIFormat>::texts.size());
    // The enum value is the index, so the rows must keep the enum's order; the assertion above
    // checks their number, not their order.
    return *rows[static_cast<size_t>(format)];
}

namespace wire {

std::optional<QList<QJsonObject>> objectsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> objects;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            return std::nullopt;
        objects.append(element.toObject());
    }
    return objects;
}

QString joinedSystemText(const QList<ChatMessage> &messages)
{
    QStringList parts;
    for (const ChatMessage &message : messages) {
        if (message.role == QLatin1String("system"))
            parts.append(message.content);
    }
    // Without system messages this is "", which callers take as the sign to leave their system
    // field out.
    return parts.join(QStringLiteral("\n\n"));
}

QStringList dataModelIDs(const QJsonObject &object)
{
    QStringList ids;
    // A missing or malformed "data" array gives an empty list, the same result as a provider
    // without models.
    for (const QJsonObject &model : objectsOf(object.value(QLatin1String("data"))).value_or(QList<QJsonObject>())) {
        const QJsonValue id = model.value(QLatin1String("id"));
        if (id.isString())
            ids.append(id.toString());
    }
    return ids;
}

} // namespace wire

} // namespace pelko
