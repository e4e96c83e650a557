// Google's generateContent format: the model in the address, a thinking budget or level by
// model generation, thought parts left out of the reply.
#include "translation/LLMWireFormat.h"

#include <QJsonArray>

namespace pelko {
namespace {

// Gives the "thinkingConfig" object for a model and level, or no value for Automatic, in which
// case body() leaves the field out. Names containing "gemini-2." take a token budget, all others a
// named level. For example, "gemini-2.5-flash" at Medium gives {"thinkingBudget": 8192}, while
// "gemini-3-pro" at Medium gives {"thinkingLevel": "medium"}.
std::optional<QJsonObject> thinkingConfig(const QString &model, ReasoningLevel level)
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
        // Off and Minimal end up here, as Automatic has already returned. Pro models cannot switch
        // thinking off, so "gemini-2.5-pro" keeps a budget of 128, while "gemini-2.5-flash" gets
        // 0.
        default:
            budget = name.contains(QLatin1String("pro")) ? 128 : 0;
            break;
        }
        return QJsonObject{{QStringLiteral("thinkingBudget"), budget}};
    }
    QString thinking;
    if (lowest) {
        // Named levels have no "off", so Off and Minimal both ask for the lowest one the name is
        // known to accept: "gemini-3-flash-preview" gets "minimal", "gemini-3-pro" gets "low".
        const bool canGoMinimal = name.contains(QLatin1String("flash-lite")) || name.contains(QLatin1String("3.6-flash"))
            || name.contains(QLatin1String("gemini-3-flash"));
        thinking = canGoMinimal ? QStringLiteral("minimal") : QStringLiteral("low");
    } else {
        // Just Low, Medium and High arrive here, and their raw values are the words the API
        // expects.
        thinking = rawValue(level);
    }
    return QJsonObject{{QStringLiteral("thinkingLevel"), thinking}};
}

QString completionAddress(const QString &base, const QString &model)
{
    // The model may be given with or without the prefix; modelID() strips it from listed names, so
    // it has to be put back. "gemini-2.5-flash" becomes base +
    // "/models/gemini-2.5-flash:generateContent".
    const QString name = model.startsWith(QLatin1String("models/")) ? model : QStringLiteral("models/") + model;
    return base + QLatin1Char('/') + name + QStringLiteral(":generateContent");
}

QJsonObject body(const QString &model, const QList<ChatMessage> &messages, double temperature,
                 const LLMEndpoint &endpoint)
{
    QJsonArray contents;
    for (const ChatMessage &message : messages) {
        if (message.role == QLatin1String("system"))
            continue;
        // The API calls the assistant's turns "model"; any other role left at this point is sent
        // as "user".
        const QString role = message.role == QLatin1String("assistant") ? QStringLiteral("model") : QStringLiteral("user");
        contents.append(QJsonObject{
            {QStringLiteral("role"), role},
            {QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), message.content}}}},
        });
    }
    QJsonObject generation{{QStringLiteral("temperature"), temperature}};
    // The level is resolved against the model name, so the same setting can give a budget for one
    // model and a named level for another.
    if (std::optional<QJsonObject> thinking = thinkingConfig(model, endpoint.reasoning))
        generation.insert(QStringLiteral("thinkingConfig"), *thinking);
    QJsonObject body{{QStringLiteral("contents"), contents}, {QStringLiteral("generationConfig"), generation}};
    const QString system = wire::joinedSystemText(messages);
    if (!system.isEmpty()) {
        body.insert(QStringLiteral("systemInstruction"),
                    QJsonObject{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), system}}}}});
    }
    return body;
}

QList<std::pair<QString, QString>> headers(const QString &key)
{
    return {{QStringLiteral("x-goog-api-key"), key}};
}

std::optional<QString> replyText(const QJsonObject &object)
{
    std::optional<QList<QJsonObject>> candidates = wire::objectsOf(object.value(QLatin1String("candidates")));
    // The list can be present but empty, and first() must not be called on an empty list.
    if (!candidates || candidates->isEmpty())
        return std::nullopt;
    const QJsonValue content = candidates->first().value(QLatin1String("content"));
    if (!content.isObject())
        return std::nullopt;
    std::optional<QList<QJsonObject>> parts = wire::objectsOf(content.toObject().value(QLatin1String("parts")));
    if (!parts)
        return std::nullopt;
    QString text;
    for (const QJsonObject &part : *parts) {
        const QJsonValue thought = part.value(QLatin1String("thought"));
        // Only a literal true marks a thought; a part with the field missing or false belongs to
        // the reply.
        if (thought.isBool() && thought.toBool())
            continue;
        const QJsonValue partText = part.value(QLatin1String("text"));
        if (partText.isString())
            text += partText.toString();
    }
    // When every part was a thought or held no text, this is an empty string and not "no value".
    return text;
}

// Only models that generate content, without their "models/" prefix.
std::optional<QString> modelID(const QJsonObject &model)
{
    const QJsonValue methods = model.value(QLatin1String("supportedGenerationMethods"));
    if (!methods.isArray())
        return std::nullopt;
    bool generates = false;
    for (const QJsonValue &method : methods.toArray()) {
        // One entry that is not a string discards the model, even if "generateContent" came before
        // it; this is why the loop does not stop at the first match.
        if (!method.isString())
            return std::nullopt;
        generates = generates || method.toString() == QLatin1String("generateContent");
    }
    const QJsonValue name = model.value(QLatin1String("name"));
    if (!generates || !name.isString())
        return std::nullopt;
    QString id = name.toString();
    // The 7 is the length of "models/": "models/gemini-2.5-pro" becomes "gemini-2.5-pro".
    if (id.startsWith(QLatin1String("models/")))
        id.remove(0, 7);
    return id;
}

QStringList modelIDs(const QJsonObject &object)
{
    QStringList ids;
    // A model that modelID() rejects is skipped alone, but an element that is not an object
    // empties the whole list.
    for (const QJsonObject &model : wire::objectsOf(object.value(QLatin1String("models"))).value_or(QList<QJsonObject>())) {
        if (std::optional<QString> id = modelID(model))
            ids.append(*id);
    }
    return ids;
}

} // namespace

const LLMWireFormat geminiWireFormat{completionAddress, body, headers, "?pageSize=1000", replyText, modelIDs};

} // namespace pelko
