// The OpenAI chat-completions format, which most providers speak.
#include "translation/LLMWireFormat.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace pelko {
namespace {

const QString completionsSuffix = QStringLiteral("/chat/completions");

// The raw value of Off is "off", but the wire word is "none"; the other levels are sent under
// their raw values.
QString effortText(ReasoningLevel level)
{
    return level == ReasoningLevel::Off ? QStringLiteral("none") : rawValue(level);
}

// Adds the fields the provider's style calls for and leaves the body as it is for Automatic. It
// does not check the level against supportedLevels(), so it sends whatever level the endpoint
// holds.
void addReasoning(QJsonObject &body, const ReasoningStyle &style, ReasoningLevel level)
{
    if (level == ReasoningLevel::Automatic)
        return;
    const bool off = level == ReasoningLevel::Off;
    switch (style.kind) {
    case ReasoningStyle::Kind::ReasoningEffort:
        body.insert(QStringLiteral("reasoning_effort"), effortText(level));
        break;
    case ReasoningStyle::Kind::ThinkingType:
        if (off) {
            body.insert(QStringLiteral("thinking"), QJsonObject{{QStringLiteral("type"), QStringLiteral("disabled")}});
        } else {
            body.insert(QStringLiteral("thinking"), QJsonObject{{QStringLiteral("type"), style.enabledType}});
            // An empty list means the provider takes no effort, only the switch. With enabledType
            // "enabled" at High, {} sends just "thinking", while {Low, High} also sends
            // "reasoning_effort": "high".
            if (!style.levels.isEmpty())
                body.insert(QStringLiteral("reasoning_effort"), effortText(level));
        }
        break;
    case ReasoningStyle::Kind::OpenRouter:
        body.insert(QStringLiteral("reasoning"), QJsonObject{{QStringLiteral("effort"), effortText(level)}});
        break;
    case ReasoningStyle::Kind::EnableThinking:
        // This style is a plain switch, so each level other than Off turns thinking on.
        body.insert(QStringLiteral("enable_thinking"), !off);
        break;
    // These kinds have no field in this format, so a chosen level is dropped.
    case ReasoningStyle::Kind::None:
    case ReasoningStyle::Kind::AnthropicEffort:
    case ReasoningStyle::Kind::GeminiThinking:
        break;
    }
}

// OpenAI's reasoning models refuse a temperature; other providers' presets say whether they take one.
bool sendsTemperature(const QString &model, const LLMEndpoint &endpoint)
{
    if (!LLMProviderPreset::byID(endpoint.provider).sendsTemperature)
        return false;
    // The name tests below hold for OpenAI's own service only: a model called "gpt-5" at another
    // provider still gets a temperature if that preset allows it.
    if (endpoint.provider != LLMProviderID::OpenAI)
        return true;
    // Matches "o1" or "o3-mini" but not "omni", as a digit must follow the leading "o". It is
    // static so that the pattern is built once.
    static const QRegularExpression reasoningModel(QStringLiteral("^o\\d"));
    const QString name = model.toLower();
    return !(name.startsWith(QLatin1String("gpt-5")) || name.startsWith(QLatin1String("gpt-6"))
             || reasoningModel.match(name).hasMatch());
}

QString completionAddress(const QString &base, const QString &)
{
    // A base that already is the full completion address is kept, so the suffix is not appended
    // twice.
    return base.endsWith(completionsSuffix) ? base : base + completionsSuffix;
}

QJsonObject body(const QString &model, const QList<ChatMessage> &messages, double temperature,
                 const LLMEndpoint &endpoint)
{
    QJsonArray list;
    // System messages stay in the list in their place, because this format has a role for them.
    for (const ChatMessage &message : messages)
        list.append(QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}});
    QJsonObject body{{QStringLiteral("model"), model}, {QStringLiteral("messages"), list}};
    if (sendsTemperature(model, endpoint))
        body.insert(QStringLiteral("temperature"), temperature);
    addReasoning(body, LLMProviderPreset::byID(endpoint.provider).reasoning, endpoint.reasoning);
    return body;
}

QList<std::pair<QString, QString>> headers(const QString &key)
{
    // Without a key the header is left out altogether, so that a provider needing none does not
    // receive an empty "Bearer ".
    if (key.isEmpty())
        return {};
    return {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + key}};
}

std::optional<QString> replyText(const QJsonObject &object)
{
    std::optional<QList<QJsonObject>> choices = wire::objectsOf(object.value(QLatin1String("choices")));
    if (!choices || choices->isEmpty())
        return std::nullopt;
    const QJsonValue message = choices->first().value(QLatin1String("message"));
    if (!message.isObject())
        return std::nullopt;
    const QJsonValue content = message.toObject().value(QLatin1String("content"));
    if (content.isString())
        return content.toString();
    // Content that is not a string must be a list of parts. Null or missing content is neither and
    // gives no value.
    std::optional<QList<QJsonObject>> parts = wire::objectsOf(content);
    if (!parts)
        return std::nullopt;
    QString text;
    for (const QJsonObject &part : *parts) {
        const QJsonValue type = part.value(QLatin1String("type"));
        // A part without a "type" still counts as text; only one that names another type is
        // skipped.
        if (type.isString() && type.toString() != QLatin1String("text"))
            continue;
        const QJsonValue partText = part.value(QLatin1String("text"));
        if (partText.isString())
            text += partText.toString();
    }
    return text;
}

} // namespace

const LLMWireFormat openAIWireFormat{completionAddress, body, headers, "", replyText, wire::dataModelIDs};

} // namespace pelko
