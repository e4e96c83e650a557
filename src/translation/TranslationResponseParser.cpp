/*
 * Reads translations out of a model's reply, which may have other text around its JSON. parse()
 * first tries the span between the outermost braces, then the one between the outermost brackets;
 * both forms read their elements through Item::fromJson and build a map by id. A form that does
 * not fit returns nothing and leaves the reply to the next, whereas a repeated id throws at once.
 * The kind of Failure lets the retry loop tell a repeated id from an unreadable reply.
 */
#include "translation/TranslationResponseParser.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <optional>

namespace pelko::TranslationResponseParser {
namespace {

// One malformed element discards the whole list, so a partly readable array is not passed on as
// complete.
std::optional<QList<Item>> readItems(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Item> items;
    for (const QJsonValue &element : value.toArray()) {
        std::optional<Item> item = Item::fromJson(element);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

// A model that gives one id twice has lost track of which text belongs to which line, so
// none of its reply can be trusted.
QMap<qint64, QString> mapOf(const QList<Item> &items)
{
    QMap<qint64, QString> result;
    for (const Item &item : items) {
        if (result.contains(item.id))
            throw Failure::repeatedID(item.id);
        // Text of white space only becomes empty here, which acceptedLines then treats as a
        // missing line.
        result.insert(item.id, item.text.trimmed());
    }
    return result;
}

// Both ends belong to the span: positions 2 and 6 take 6 - 2 + 1 = 5 characters.
std::optional<QJsonDocument> decodeSpan(const QString &reply, qsizetype first, qsizetype last)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(reply.mid(first, last - first + 1).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

std::optional<QMap<qint64, QString>> objectForm(const QString &reply)
{
    const qsizetype open = reply.indexOf(QLatin1Char('{'));
    const qsizetype close = reply.lastIndexOf(QLatin1Char('}'));
    if (open < 0 || close < 0 || open >= close)
        return std::nullopt;
    std::optional<QJsonDocument> document = decodeSpan(reply, open, close);
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonObject object = document->object();
    // arrays.first() below needs at least one entry.
    if (object.isEmpty())
        return std::nullopt;
    // Every value must be an array of items, as a typed decoder would demand.
    QMap<QString, QList<Item>> arrays;
    // A bare array of one item also gets this far, as {"id":1,"text":"a"}; its values are not
    // arrays, so it is left to arrayForm.
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<QList<Item>> items = readItems(it.value());
        if (!items)
            return std::nullopt;
        arrays.insert(it.key(), std::move(*items));
    }
    const QString preferred = QStringLiteral("translations");
    // Without "translations", the first key in sorted order answers.
    return mapOf(arrays.contains(preferred) ? arrays.value(preferred) : arrays.first());
}

std::optional<QMap<qint64, QString>> arrayForm(const QString &reply)
{
    const qsizetype open = reply.indexOf(QLatin1Char('['));
    const qsizetype close = reply.lastIndexOf(QLatin1Char(']'));
    if (open < 0 || close < 0 || open >= close)
        return std::nullopt;
    std::optional<QJsonDocument> document = decodeSpan(reply, open, close);
    if (!document || !document->isArray())
        return std::nullopt;
    std::optional<QList<Item>> items = readItems(document->array());
    if (!items)
        return std::nullopt;
    return mapOf(*items);
}

} // namespace

QJsonObject Item::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("text"), text}};
}

std::optional<Item> Item::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(QLatin1String("id"));
    const QJsonValue text = object.value(QLatin1String("text"));
    if (!id.isDouble() || !text.isString())
        return std::nullopt;
    const double number = id.toDouble();
    // Refuses fractions such as 1.5. The bound lies below 2^53, up to which a double holds whole
    // numbers exactly, so the cast changes nothing.
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return Item{static_cast<qint64>(number), text.toString()};
}

Failure::Failure(Kind kind, int missing, QString message, QString reasonCode)
    : AppError(std::move(message), std::move(reasonCode)), m_kind(kind), m_missing(missing)
{
}

Failure Failure::incomplete(int missing)
{
    return Failure(Kind::Incomplete, missing,
                   QCoreApplication::translate("Subtitles", "模型漏翻了 %1 行").arg(missing),
                   QStringLiteral("llm_incomplete"));
}

Failure Failure::repeatedID(qint64 id)
{
    return Failure(Kind::RepeatedID, 0,
                   QCoreApplication::translate("Subtitles", "模型把第 %1 行翻译了不止一次，这次回复不可信").arg(id),
                   QStringLiteral("llm_repeated_id"));
}

Failure Failure::invalidFormat()
{
    return Failure(Kind::InvalidFormat, 0,
                   QCoreApplication::translate("Subtitles", "模型返回的内容不是有效的 JSON"),
                   QStringLiteral("llm_invalid_json"));
}

QMap<qint64, QString> parse(const QString &reply)
{
    // The object form has to come first: arrayForm looks only for brackets and would take an array
    // out of an object without regard to its key.
    if (std::optional<QMap<qint64, QString>> result = objectForm(reply))
        return *result;
    if (std::optional<QMap<qint64, QString>> result = arrayForm(reply))
        return *result;
    throw Failure::invalidFormat();
}

} // namespace pelko::TranslationResponseParser
