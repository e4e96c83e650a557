/*
 * Finds the readable message in an error body by trying the known JSON shapes in turn, the "error"
 * member before a top-level "message".
 */
#include "translation/LLMErrorBody.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace pelko {
namespace {

std::optional<QString> nonEmpty(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // Folds line breaks and repeated spaces into single spaces, so blank text counts as none.
    const QString text = value.toString().simplified();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> messageOf(const QJsonObject &object)
{
    const QJsonValue error = object.value(QLatin1String("error"));
    if (error.isObject()) {
        if (auto message = nonEmpty(error.toObject().value(QLatin1String("message"))))
            return message;
    }
    // An "error" object without a usable message gives nothing here and falls through to the
    // top-level "message".
    if (auto text = nonEmpty(error))
        return text;
    return nonEmpty(object.value(QLatin1String("message")));
}

} // namespace

std::optional<QString> errorBodyMessage(const QString &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body.trimmed().toUtf8());
    if (document.isObject())
        return messageOf(document.object());
    if (document.isArray()) {
        // The first element with a message wins; others are skipped.
        for (const QJsonValue &element : document.array()) {
            if (element.isObject()) {
                if (auto message = messageOf(element.toObject()))
                    return message;
            }
        }
    }
    return std::nullopt;
}

} // namespace pelko
