#include "FuzzSupport.h"

#include "translation/TranslationResponseParser.h"

using namespace pelko;

QList<QByteArray> fuzz::seeds()
{
    return {QByteArrayLiteral("{\"translations\":[{\"id\":1,\"text\":\" 你好 \"},{\"id\":2,\"text\":\"再见\"}]}"),
            QByteArrayLiteral("Sure! Here it is:\n```json\n[{\"id\": 3, \"text\": \"a\"}, {\"id\": 3, \"text\": \"b\"}]\n```\nDone."),
            QByteArrayLiteral("{\"result\": [{\"id\": 1, \"text\": \"x\"}], \"extra\": [{\"id\": 2, \"text\": \"y\"}]}"),
            QByteArrayLiteral("prose { not json } then {\"translations\":[]}")};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const QMap<qint64, QString> lines = TranslationResponseParser::parse(fuzz::text(data, size));
        for (const QString &text : lines)
            FUZZ_CHECK(text == text.trimmed());
    } catch (const TranslationResponseParser::Failure &) {
    }
    return 0;
}
