/*
 * Tests the translation reply parser in two ways with the same input. First the input is the text
 * of a valid reply, which must be accepted; then it is the whole reply, which may be refused, but
 * the lines of an accepted one must be trimmed.
 */
#include "FuzzSupport.h"

#include "translation/TranslationResponseParser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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
    const QString input = fuzz::text(data, size);
    // The input as one translation of a well-formed reply, bare and fenced in prose, comes back whole.
    const QByteArray reply = QJsonDocument(QJsonObject{{QStringLiteral("translations"),
        QJsonArray{QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("text"), input}}}}}).toJson();
    // The single arg() call fills only the marker of the template, so a %1 inside the input stays
    // as it is.
    for (const QString &wrapped : {QString::fromUtf8(reply),
                                   QStringLiteral("好的，译文如下：\n```json\n%1\n```\n完成。").arg(QString::fromUtf8(reply))}) {
        try {
            const QMap<qint64, QString> lines = TranslationResponseParser::parse(wrapped);
            // An input of "  a " must come back as the one entry 7 with the text "a".
            FUZZ_CHECK(lines.size() == 1 && lines.value(7) == input.trimmed());
        } catch (const TranslationResponseParser::Failure &) {
            // The negated literal is false, so reaching this line fails the check.
            FUZZ_CHECK(!"a well-formed reply was refused");
        }
    }
    try {
        const QMap<qint64, QString> lines = TranslationResponseParser::parse(input);
        for (const QString &text : lines)
            FUZZ_CHECK(text == text.trimmed());
    } catch (const TranslationResponseParser::Failure &) {
    }
    return 0;
}
