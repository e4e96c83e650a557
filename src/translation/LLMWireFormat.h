#pragma once

#include "translation/ChatMessage.h"
#include "translation/LLMEndpoint.h"
#include "translation/LLMProviderPreset.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace pelko {

// What differs between the wire formats of the providers' APIs, as one row of operations per
// format; each row lives in a file of its own (LLMWireFormatOpenAI.cpp, …). The client does the
// rest the same way for every format.
struct LLMWireFormat {
    // The completion address under the endpoint's normalised base, for `model`.
    QString (*completionAddress)(const QString &base, const QString &model);
    // The request body of a completion.
    QJsonObject (*body)(const QString &model, const QList<ChatMessage> &messages, double temperature,
                        const LLMEndpoint &endpoint);
    // The headers that carry the API key (trimmed, maybe empty) and the format's version.
    QList<std::pair<QString, QString>> (*headers)(const QString &key);
    // The query appended to the model-list address ("" for none).
    const char *modelListQuery;
    // The reply text of a response object, think blocks still in; no value when absent.
    std::optional<QString> (*replyText)(const QJsonObject &object);
    // The model identifiers of a model-list response object, unsorted.
    QStringList (*modelIDs)(const QJsonObject &object);

    static const LLMWireFormat &of(LLMAPIFormat format);
};

extern const LLMWireFormat openAIWireFormat;
extern const LLMWireFormat anthropicWireFormat;
extern const LLMWireFormat geminiWireFormat;

namespace wire {
// Objects of an array that must hold only objects; any other element voids it.
std::optional<QList<QJsonObject>> objectsOf(const QJsonValue &value);
// The system messages' texts, joined by blank lines.
QString joinedSystemText(const QList<ChatMessage> &messages);
// The "id" of every object of the response's "data" array.
QStringList dataModelIDs(const QJsonObject &object);
} // namespace wire

} // namespace pelko
