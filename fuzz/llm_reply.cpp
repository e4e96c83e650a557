/*
 * Sends arbitrary bytes through the parts of the chat client that read a provider's answer:
 * removing think blocks, finding the reply text and listing model names. Apart from the check on
 * the sorted list, the calls only have to return.
 */
#include "FuzzSupport.h"

#include "translation/LLMClient.h"

#include <QJsonDocument>

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    return {QByteArrayLiteral("{\"choices\":[{\"message\":{\"role\":\"assistant\",\"content\":"
                              "\"<think>hm</think> 你好\"}}],\"data\":[{\"id\":\"gpt-4o\"},{\"id\":\"gpt-4o-mini\"}]}"),
            QByteArrayLiteral("{\"choices\":[{\"message\":{\"content\":[{\"type\":\"text\",\"text\":\"a\"}]}}]}"),
            QByteArrayLiteral("{\"content\":[{\"type\":\"thinking\",\"thinking\":\"x\"},{\"type\":\"text\",\"text\":\"Hi\"}]}"),
            QByteArrayLiteral("{\"candidates\":[{\"content\":{\"parts\":[{\"thought\":true,\"text\":\"t\"},{\"text\":"
                              "\"Bonjour\"}]}}],\"models\":[{\"name\":\"models/gemini-2.0-flash\","
                              "\"supportedGenerationMethods\":[\"generateContent\"]}]}")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    LLMClient::stripThinkBlocks(QString::fromUtf8(input));
    const QJsonObject object = QJsonDocument::fromJson(input).object();
    // Every format reads the same object, so each parser also meets answers shaped for the other
    // two, and an empty object when the bytes are no JSON object.
    for (LLMAPIFormat format : {LLMAPIFormat::OpenAI, LLMAPIFormat::Anthropic, LLMAPIFormat::Gemini}) {
        LLMClient::replyText(object, format);
        const QStringList ids = LLMClient::sortedUnique(LLMClient::modelIDs(object, format));
        // Sorting and removing duplicates a second time must change nothing.
        FUZZ_CHECK(LLMClient::sortedUnique(ids) == ids);
    }
    return 0;
}
