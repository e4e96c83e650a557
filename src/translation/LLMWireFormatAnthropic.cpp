// Anthropic's messages format: the system text apart (cached), an effort instead of a temperature.
#include "translation/LLMWireFormat.h"

#include <QJsonArray>

namespace pelko {
namespace {

QString completionAddress(const QString &base, const QString &)
{
    // The model is not part of this address; body() sends it.
    return base + QStringLiteral("/messages");
}

QJsonObject body(const QString &model, const QList<ChatMessage> &messages, double, const LLMEndpoint &endpoint)
{
    // System messages are left out of the list because their text goes into the top-level "system"
    // field below.
    QJsonArray list;
    for (const ChatMessage &message : messages) {
        if (message.role != QLatin1String("system"))
            list.append(QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}});
    }
    // The messages API requires "max_tokens", so it is sent with every request; it caps the length
    // of the reply.
    QJsonObject body{{QStringLiteral("model"), model}, {QStringLiteral("max_tokens"), 16000},
                     {QStringLiteral("messages"), list}};
    const QString system = wire::joinedSystemText(messages);
    if (!system.isEmpty()) {
        body.insert(QStringLiteral("system"), QJsonArray{QJsonObject{
            {QStringLiteral("type"), QStringLiteral("text")},
            {QStringLiteral("text"), system},
            {QStringLiteral("cache_control"), QJsonObject{{QStringLiteral("type"), QStringLiteral("ephemeral")}}},
        }});
    }
    QString effort;
    switch (endpoint.reasoning) {
    // Off adds nothing, just like Automatic: this format's reasoning style does not offer Off, so
    // a level carried over from another provider falls back to the provider's default.
    case ReasoningLevel::Automatic:
    case ReasoningLevel::Off:
        break;
    // There is no effort below "low" here, so Minimal is raised to it.
    case ReasoningLevel::Minimal:
    case ReasoningLevel::Low:
        effort = QStringLiteral("low");
        break;
    case ReasoningLevel::Medium:
        effort = QStringLiteral("medium");
        break;
    case ReasoningLevel::High:
        effort = QStringLiteral("high");
        break;
    }
    if (!effort.isEmpty())
        body.insert(QStringLiteral("output_config"), QJsonObject{{QStringLiteral("effort"), effort}});
    return body;
}

QList<std::pair<QString, QString>> headers(const QString &key)
{
    return {{QStringLiteral("x-api-key"), key}, {QStringLiteral("anthropic-version"), QStringLiteral("2023-06-01")}};
}

std::optional<QString> replyText(const QJsonObject &object)
{
    // A missing "content" is no array and so yields no value, while an empty array yields an empty
    // text.
    std::optional<QList<QJsonObject>> blocks = wire::objectsOf(object.value(QLatin1String("content")));
    if (!blocks)
        return std::nullopt;
    QString text;
    for (const QJsonObject &block : *blocks) {
        const QJsonValue type = block.value(QLatin1String("type"));
        // Blocks of another type, such as thinking or tool use, are skipped; the text blocks that
        // remain are joined without a separator, since together they form one reply.
        if (!type.isString() || type.toString() != QLatin1String("text"))
            continue;
        const QJsonValue blockText = block.value(QLatin1String("text"));
        if (blockText.isString())
            text += blockText.toString();
    }
    return text;
}

} // namespace

// The initialisers are positional, so they must follow the field order of LLMWireFormat. The model
// list has the same "data" shape as OpenAI's, hence the shared reader.
const LLMWireFormat anthropicWireFormat{completionAddress, body, headers, "?limit=1000", replyText,
                                        wire::dataModelIDs};

} // namespace pelko
