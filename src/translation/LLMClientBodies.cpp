// The JSON bodies of the three wire formats and the reasoning options of each provider style.
#include "translation/LLMClient.h"

#include <QJsonArray>
#include <QRegularExpression>

namespace pelko {
namespace {

QString effortText(ReasoningLevel level)
{
    return level == ReasoningLevel::Off ? QStringLiteral("none") : rawValue(level);
}

// Gathers the system messages for the bodies that carry them outside the message list. Their order
// is kept, but their place among the other messages is lost. The result is empty when there are
// none, and the callers then leave the field out.
QString joinedSystemText(const QList<ChatMessage> &messages)
{
    QStringList parts;
    for (const ChatMessage &message : messages) {
        if (message.role == QLatin1String("system"))
            parts.append(message.content);
    }
    return parts.join(QStringLiteral("\n\n"));
}

void addReasoning(QJsonObject &body, const ReasoningStyle &style, ReasoningLevel level)
{
    // Automatic writes no field, which leaves the choice to the provider.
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
            // The effort goes along only for a style that lists levels; for the others Low and
            // High send the same body.
            if (!style.levels.isEmpty())
                body.insert(QStringLiteral("reasoning_effort"), effortText(level));
        }
        break;
    case ReasoningStyle::Kind::openRouter:
        body.insert(QStringLiteral("reasoning"), QJsonObject{{QStringLiteral("effort"), effortText(level)}});
        break;
    case ReasoningStyle::Kind::enableThinking:
        // A plain switch: Minimal, Low, Medium and High all send true.
        body.insert(QStringLiteral("enable_thinking"), !off);
        break;
    // Nothing is added for these; anthropicBody and geminiBody write their own reasoning fields
    // from endpoint.reasoning.
    case ReasoningStyle::Kind::none:
    case ReasoningStyle::Kind::anthropicEffort:
    case ReasoningStyle::Kind::geminiThinking:
        break;
    }
}

} // namespace

// System messages stay in the list in their place, unlike in the other two bodies. The form of the
// reasoning fields follows the provider's preset, not the model name.
QJsonObject LLMClient::openAIBody(const QString &model, const QList<ChatMessage> &messages, double temperature,
                                  const LLMEndpoint &endpoint)
{
    QJsonArray list;
    for (const ChatMessage &message : messages)
        list.append(QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}});
    QJsonObject body{{QStringLiteral("model"), model}, {QStringLiteral("messages"), list}};
    if (sendsTemperature(model, endpoint))
        body.insert(QStringLiteral("temperature"), temperature);
    addReasoning(body, LLMProviderPreset::byID(endpoint.provider).reasoning, endpoint.reasoning);
    return body;
}

QJsonObject LLMClient::anthropicBody(const QString &model, const QList<ChatMessage> &messages,
                                     const LLMEndpoint &endpoint)
{
    QJsonArray list;
    for (const ChatMessage &message : messages) {
        if (message.role != QLatin1String("system"))
            list.append(QJsonObject{{QStringLiteral("role"), message.role}, {QStringLiteral("content"), message.content}});
    }
    // max_tokens is a required field of this API and caps the reply; a longer one is cut off.
    QJsonObject body{{QStringLiteral("model"), model}, {QStringLiteral("max_tokens"), 16000},
                     {QStringLiteral("messages"), list}};
    const QString system = joinedSystemText(messages);
    if (!system.isEmpty()) {
        // Sent as a list of blocks rather than a string because cache_control can only be attached
        // to a block; it marks the prompt up to here for reuse by later requests.
        body.insert(QStringLiteral("system"), QJsonArray{QJsonObject{
            {QStringLiteral("type"), QStringLiteral("text")},
            {QStringLiteral("text"), system},
            {QStringLiteral("cache_control"), QJsonObject{{QStringLiteral("type"), QStringLiteral("ephemeral")}}},
        }});
    }
    QString effort;
    // Four levels map to three words, with Minimal sharing "low". Automatic and Off leave effort
    // empty, so output_config is left out for both.
    switch (endpoint.reasoning) {
    case ReasoningLevel::Automatic:
    case ReasoningLevel::Off:
        break;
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

QJsonObject LLMClient::geminiBody(const QString &model, const QList<ChatMessage> &messages, double temperature,
                                  const LLMEndpoint &endpoint)
{
    QJsonArray contents;
    for (const ChatMessage &message : messages) {
        if (message.role == QLatin1String("system"))
            continue;
        // Two roles are sent: the assistant's turns become "model", and whatever else is left
        // becomes "user".
        const QString role = message.role == QLatin1String("assistant") ? QStringLiteral("model") : QStringLiteral("user");
        contents.append(QJsonObject{
            {QStringLiteral("role"), role},
            {QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), message.content}}}},
        });
    }
    QJsonObject generation{{QStringLiteral("temperature"), temperature}};
    if (std::optional<QJsonObject> thinking = geminiThinkingConfig(model, endpoint.reasoning))
        generation.insert(QStringLiteral("thinkingConfig"), *thinking);
    QJsonObject body{{QStringLiteral("contents"), contents}, {QStringLiteral("generationConfig"), generation}};
    const QString system = joinedSystemText(messages);
    if (!system.isEmpty()) {
        body.insert(QStringLiteral("systemInstruction"),
                    QJsonObject{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), system}}}}});
    }
    return body;
}

// The model name decides between two forms: a number for names containing "gemini-2.", a level
// word for the rest. Low becomes a thinkingBudget of 1024 for "gemini-2.5-flash" and a
// thinkingLevel of "low" for "gemini-3-pro".
std::optional<QJsonObject> LLMClient::geminiThinkingConfig(const QString &model, ReasoningLevel level)
{
    if (level == ReasoningLevel::Automatic)
        return std::nullopt;
    const QString name = model.toLower();
    const bool lowest = level == ReasoningLevel::Off || level == ReasoningLevel::Minimal;
    if (name.contains(QLatin1String("gemini-2."))) {
        int budget = 0;
        switch (level) {
        case ReasoningLevel::Low:
            budget = 1024;
            break;
        case ReasoningLevel::Medium:
            budget = 8192;
            break;
        case ReasoningLevel::High:
            budget = 24576;
            break;
        // Off and Minimal end here, since Automatic has already returned: "gemini-2.5-pro" gets
        // 128, "gemini-2.5-flash" gets 0.
        default:
            budget = name.contains(QLatin1String("pro")) ? 128 : 0;
            break;
        }
        return QJsonObject{{QStringLiteral("thinkingBudget"), budget}};
    }
    QString thinking;
    if (lowest) {
        // No word here means off, so Off and Minimal both ask for the lowest level chosen for the
        // name: "gemini-3-flash" gets "minimal", "gemini-3-pro" gets "low".
        const bool canGoMinimal = name.contains(QLatin1String("flash-lite")) || name.contains(QLatin1String("3.6-flash"))
            || name.contains(QLatin1String("gemini-3-flash"));
        thinking = canGoMinimal ? QStringLiteral("minimal") : QStringLiteral("low");
    } else {
        thinking = rawValue(level);
    }
    return QJsonObject{{QStringLiteral("thinkingLevel"), thinking}};
}

// The preset can rule the temperature out for a whole provider; the name test after it applies to
// OpenAI alone.
bool LLMClient::sendsTemperature(const QString &model, const LLMEndpoint &endpoint)
{
    if (!LLMProviderPreset::byID(endpoint.provider).sendsTemperature)
        return false;
    if (endpoint.provider != LLMProviderID::OpenAI)
        return true;
    // Anchored at the start and matched in lower case: "o3-mini" and "O1" lose the temperature,
    // "gpt-4o" keeps it. A leading space in the model name would defeat the test; makeRequest
    // trims the name.
    static const QRegularExpression reasoningModel(QStringLiteral("^o\\d"));
    const QString name = model.toLower();
    return !(name.startsWith(QLatin1String("gpt-5")) || name.startsWith(QLatin1String("gpt-6"))
             || reasoningModel.match(name).hasMatch());
}

} // namespace pelko
