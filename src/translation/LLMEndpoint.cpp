/*
 * Checks and cleans what a user enters for an LLM service: base address, API key, model and custom
 * headers. Headers travel as a JSON array, where one bad element makes the whole list unreadable
 * rather than shorter. LLMEndpoint keeps its text as entered, so isLocal() and isReady() trim or
 * normalise on each call instead of relying on an earlier step.
 */
#include "translation/LLMEndpoint.h"

#include "translation/LLMProviderPreset.h"

#include <QJsonDocument>
#include <QUrl>

#include <algorithm>

namespace pelko {
namespace {

bool isSpaceOnly(QChar c)
{
    // White space without line breaks, as the endpoint tests trim it.
    return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar(0x2028)
        && c != QChar(0x2029) && c != QChar(0x0B) && c != QChar(0x0C) && c != QChar(0x85);
}

// Line breaks at the ends stay. For text of spaces alone the first loop reaches `end`, the second
// does nothing, and the result is empty.
QString trimmedSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isSpaceOnly(text.at(begin)))
        ++begin;
    while (end > begin && isSpaceOnly(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool isLineBreak(QChar c) { return c.isSpace() && !isSpaceOnly(c); }

bool isTokenCharacter(QChar c)
{
    // Keeps the test to visible ASCII first, since isLetterOrNumber would also accept letters such
    // as "é".
    if (c.unicode() > 0x7E || c.unicode() <= 0x20)
        return false;
    return c.isLetterOrNumber() || QStringLiteral("!#$%&'*+-.^_`|~").contains(c);
}

} // namespace

// Walks the text run by run: "ab \n cd" becomes "abcd", while the space in "ab cd" stays.
QString cleanedAPIKey(const QString &text)
{
    QString key;
    key.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // A run of white space that holds a line break goes whole; other spaces stay.
        qsizetype end = i;
        bool breaks = false;
        // A NUL counts as part of the run and as a break, so spaces beside it go too.
        while (end < text.size() && (text.at(end).isSpace() || text.at(end).unicode() == 0)) {
            breaks = breaks || isLineBreak(text.at(end)) || text.at(end).unicode() == 0;
            ++end;
        }
        if (end > i) {
            if (!breaks)
                key += QStringView(text).mid(i, end - i);
            i = end;
            continue;
        }
        key += text.at(i++);
    }
    // Removes spaces at the ends that no line break touched.
    return key.trimmed();
}

bool isSendableHeaderName(const QString &name)
{
    // The empty name needs its own test, because all_of is true for an empty range.
    return !name.isEmpty() && std::all_of(name.begin(), name.end(), isTokenCharacter);
}

bool isSendableHeaderValue(const QString &value)
{
    return std::none_of(value.begin(), value.end(), [](QChar c) {
        return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0;
    });
}

QJsonObject CustomHeader::toJson() const
{
    return {{"id", id.toString(QUuid::WithoutBraces).toUpper()}, {"name", name}, {"value", value}};
}

std::optional<CustomHeader> CustomHeader::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QJsonValue id = object.value("id");
    const QJsonValue name = object.value("name");
    const QJsonValue value = object.value("value");
    if (!id.isString() || !name.isString() || !value.isString())
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(id.toString());
    // fromString gives a null UUID for unreadable text, so a null result is accepted only if the
    // text spells out that very UUID.
    if (uuid.isNull() && id.toString() != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return CustomHeader{uuid, name.toString(), value.toString()};
}

QByteArray encodeCustomHeaders(const QList<CustomHeader> &headers)
{
    QJsonArray array;
    for (const CustomHeader &header : headers)
        array.append(header.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An empty array gives an empty list, which differs from no value; empty text is a parse error and
// gives no value.
std::optional<QList<CustomHeader>> decodeCustomHeaders(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<CustomHeader> headers;
    for (const QJsonValue &element : document.array()) {
        std::optional<CustomHeader> header = CustomHeader::fromJson(element);
        if (!header)
            return std::nullopt;
        headers.append(*header);
    }
    return headers;
}

std::optional<QString> normalizedBaseURL(const QString &text)
{
    QString trimmed = text.trimmed();
    while (trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only http and https; the scheme is compared as written.
    if (!trimmed.startsWith(QLatin1String("http://")) && !trimmed.startsWith(QLatin1String("https://")))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // Returns the trimmed text, not the parsed form, so the spelling of the path stays as entered.
    return trimmed;
}

bool LLMEndpoint::isLocal() const
{
    const QUrl url(trimmedSpaces(baseURL), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString host = url.host(QUrl::FullyEncoded);
    if (host.isEmpty())
        return false;
    // Names are compared whole, except for the ".local" suffix; QUrl has already lowered the
    // host's case.
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1")
        || host == QLatin1String("::1") || host == QLatin1String("[::1]")
        || host.endsWith(QLatin1String(".local"));
}

// Tests run from address to model to key, and a provider that needs no key is ready before the key
// is looked at.
bool LLMEndpoint::isReady() const
{
    if (!normalizedBaseURL(baseURL))
        return false;
    if (trimmedSpaces(model).isEmpty())
        return false;
    if (!LLMProviderPreset::byID(provider).needsAPIKey)
        return true;
    return provider == LLMProviderID::Custom || isLocal() || !apiKey.trimmed().isEmpty();
}

} // namespace pelko
