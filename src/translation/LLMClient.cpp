/*
 * Turns a chat or model-list call into an HTTP request and the answer into text or names. The
 * endpoint's provider picks a preset, the preset picks a wire format, and that format supplies the
 * address, headers, body and the reading of the reply, while the code here handles what they have
 * in common. Both calls run as coroutines that start from baseRequest, await the network, parse
 * the bytes as a JSON object and pull the result out. Address errors surface before anything is
 * sent.
 */
#include "translation/LLMClient.h"

#include "translation/LLMClientError.h"
#include "translation/LLMNetwork.h"
#include "translation/LLMWireFormat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace pelko {
namespace {

// setTransferTimeout counts the time without bytes moving, so a reply that keeps arriving may take
// longer than this in total.
constexpr int completionTimeoutMs = 180'000;
constexpr int defaultTimeoutMs = 60'000;
constexpr int modelListTimeoutMs = 30'000;

const QString completionsSuffix = QStringLiteral("/chat/completions");

void setHeader(QNetworkRequest &request, const QString &name, const QString &value)
{
    // A name or value that fails the check is dropped without an error, and the request goes out
    // without it.
    if (!isSendableHeaderName(name) || !isSendableHeaderValue(value))
        return;
    // An empty value is still sent; a null one would remove the header.
    QByteArray bytes = value.toUtf8();
    if (bytes.isNull())
        bytes = QByteArray("");
    // Replaces an earlier header of the same name, whatever its letter case, so the order of the
    // setHeader calls decides which value is sent.
    request.setRawHeader(name.toLatin1(), bytes);
}

// Trims spaces and tabs but not line breaks, as a header name is trimmed.
QString trimSpaces(const QString &text)
{
    auto isSpace = [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isSpace(text.at(first)))
        ++first;
    while (last > first && isSpace(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

QUrl parseAddress(const QString &text)
{
    QUrl url(text, QUrl::StrictMode);
    // A name and port without a scheme parse with the name as the scheme and an empty host, so
    // checking the scheme alone would let them through.
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw LLMClientError::invalidBaseURL();
    return url;
}

QString normalizedBaseOrThrow(const LLMEndpoint &endpoint)
{
    std::optional<QString> base = normalizedBaseURL(endpoint.baseURL);
    if (!base)
        throw LLMClientError::invalidBaseURL();
    return *base;
}

QJsonObject parseObject(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Broken JSON keeps its bytes in the error, while valid JSON that is no object, such as an
    // array, counts as an empty response.
    if (error.error != QJsonParseError::NoError)
        throw LLMReplyError(data, error.errorString());
    if (!document.isObject())
        throw LLMClientError::emptyResponse();
    return document.object();
}

QNetworkAccessManager *sessionOf(const LLMClient &client)
{
    // The client holds a plain pointer, so a session passed in must outlive the running task.
    return client.session ? client.session : LLMNetwork::uncachedSession();
}

// A free function taking its arguments by value: they live in the coroutine's frame, so the
// LLMClient it was started from may be gone before the reply arrives. A member coroutine would
// hold only a this pointer.
Task<QString> runComplete(LLMClient client, QList<ChatMessage> messages, double temperature, CancelToken token)
{
    LLMClient::PreparedRequest prepared = LLMClient::makeRequest(client.endpoint, messages, temperature);
    const QByteArray data = co_await LLMNetwork::send(sessionOf(client), prepared.request, true,
                                                      prepared.body, token);
    const QJsonObject object = parseObject(data);
    const LLMAPIFormat format = LLMProviderPreset::byID(client.endpoint.provider).format;
    std::optional<QString> text = LLMClient::replyText(object, format);
    // A reply that held nothing but a think block is empty by now and ends as an error too.
    if (!text || text->isEmpty())
        throw LLMClientError::emptyResponse();
    co_return *text;
}

Task<QStringList> runListModels(LLMClient client, CancelToken token)
{
    QNetworkRequest request = LLMClient::baseRequest(LLMClient::modelListAddress(client.endpoint), client.endpoint);
    request.setTransferTimeout(modelListTimeoutMs);
    // A model list is a few kilobytes; a gateway that answers with anything larger is cut off.
    const LLMNetwork::SendLimits limits{2 * 1024 * 1024, std::chrono::milliseconds(modelListTimeoutMs)};
    QByteArray data;
    try {
        data = co_await LLMNetwork::send(sessionOf(client), request, false, {}, token, limits);
    } catch (const LLMClientError &error) {
        // Only the size error is replaced, by one that is about the model list and carries the
        // limit of 2,097,152 bytes; other errors go on unchanged.
        if (error.kind() != LLMClientError::Kind::ReplyTooLarge)
            throw;
        throw LLMClientError::modelListTooLarge(limits.maximumBytes);
    }
    const QJsonObject object = parseObject(data);
    const LLMAPIFormat format = LLMProviderPreset::byID(client.endpoint.provider).format;
    co_return LLMClient::sortedUnique(LLMClient::modelIDs(object, format));
}

// The order a file browser gives names: letter case ignored, runs of digits compared by value.
// The same in every locale, unlike the C locale's collation.
int naturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        // Where both sides stand at a digit, the whole runs are compared: in "gpt-4" and "gpt-10"
        // that is "4" against "10", so "gpt-4" comes first.
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a.at(endA).isDigit())
                ++endA;
            while (endB < b.size() && b.at(endB).isDigit())
                ++endB;
            QStringView digitsA = QStringView(a).mid(i, endA - i);
            QStringView digitsB = QStringView(b).mid(j, endB - j);
            while (digitsA.size() > 1 && digitsA.front() == QLatin1Char('0'))
                digitsA = digitsA.mid(1);
            while (digitsB.size() > 1 && digitsB.front() == QLatin1Char('0'))
                digitsB = digitsB.mid(1);
            // With leading zeros gone, the longer run is the larger number, so nothing is
            // converted to an integer and a long run cannot overflow.
            if (digitsA.size() != digitsB.size())
                return digitsA.size() < digitsB.size() ? -1 : 1;
            if (const int order = digitsA.compare(digitsB); order != 0)
                return order;
            i = endA;
            j = endB;
            continue;
        }
        const QChar x = a.at(i).toCaseFolded();
        const QChar y = b.at(j).toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // At least one name has run out without a difference; the one with text left comes later, as
    // "gpt-4o" does after "gpt-4".
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

} // namespace

const char *LLMClient::homePage = "https://pelko.app";

Task<QString> LLMClient::complete(QList<ChatMessage> messages, double temperature, CancelToken token) const
{
    return runComplete(*this, std::move(messages), temperature, std::move(token));
}

Task<QString> LLMClient::testConnection(QString language, CancelToken token) const
{
    QList<ChatMessage> messages = {
        ChatMessage::system(QStringLiteral("Reply with a short greeting in %1.").arg(language)),
        ChatMessage::user(QStringLiteral("Hello")),
    };
    return runComplete(*this, std::move(messages), 0.2, std::move(token));
}

Task<QStringList> LLMClient::listModels(CancelToken token) const
{
    return runListModels(*this, std::move(token));
}

LLMClient::PreparedRequest LLMClient::makeRequest(const LLMEndpoint &endpoint, const QList<ChatMessage> &messages,
                                                  double temperature)
{
    const QString base = normalizedBaseOrThrow(endpoint);
    const QString model = endpoint.model.trimmed();
    const LLMWireFormat &format = LLMWireFormat::of(LLMProviderPreset::byID(endpoint.provider).format);
    PreparedRequest prepared{baseRequest(parseAddress(format.completionAddress(base, model)), endpoint), {}};
    prepared.request.setTransferTimeout(completionTimeoutMs);
    // Set after baseRequest, so it wins over a custom Content-Type header.
    prepared.request.setRawHeader("Content-Type", "application/json");
    prepared.body = QJsonDocument(format.body(model, messages, temperature, endpoint)).toJson(QJsonDocument::Compact);
    return prepared;
}

QNetworkRequest LLMClient::baseRequest(const QUrl &address, const LLMEndpoint &endpoint)
{
    QNetworkRequest request(address);
    LLMNetwork::makeUncached(request);
    request.setTransferTimeout(defaultTimeoutMs);
    // A key stored with a line break would not be sent at all: it goes without the break.
    const QString key = cleanedAPIKey(endpoint.apiKey);
    for (const auto &[name, value] : LLMWireFormat::of(LLMProviderPreset::byID(endpoint.provider).format).headers(key))
        setHeader(request, name, value);
    if (endpoint.provider == LLMProviderID::OpenRouter) {
        setHeader(request, QStringLiteral("HTTP-Referer"), QString::fromLatin1(homePage));
        setHeader(request, QStringLiteral("X-Title"), QStringLiteral("Pelko"));
    }
    // Custom headers come last and so replace the provider's own of the same name.
    for (const CustomHeader &header : endpoint.headers) {
        const QString name = trimSpaces(header.name);
        if (!name.isEmpty())
            setHeader(request, name, header.value);
    }
    return request;
}

QUrl LLMClient::modelListAddress(const LLMEndpoint &endpoint)
{
    QString base = normalizedBaseOrThrow(endpoint);
    // A base that is already the full completion address is cut back first, so one ending in
    // "/v1/chat/completions" leads to "/v1/models".
    if (base.endsWith(completionsSuffix))
        base.chop(completionsSuffix.size());
    QString address = base + QStringLiteral("/models") +
                      QString::fromLatin1(LLMWireFormat::of(LLMProviderPreset::byID(endpoint.provider).format).modelListQuery);
    // Starts a query of its own, so the wire format's modelListQuery has to be empty for this
    // provider.
    if (endpoint.provider == LLMProviderID::SiliconFlow)
        address += QStringLiteral("?type=text&sub_type=chat"); // its chat models only
    return parseAddress(address);
}

std::optional<QString> LLMClient::replyText(const QJsonObject &object, LLMAPIFormat format)
{
    const std::optional<QString> text = LLMWireFormat::of(format).replyText(object);
    if (!text)
        return std::nullopt;
    return stripThinkBlocks(*text);
}

QString LLMClient::stripThinkBlocks(const QString &text)
{
    // The lazy match ends at the nearest closing mark, so text between two blocks stays; a greedy
    // one would remove it as well. The option lets a block span lines. A block that is never
    // closed is left in.
    static const QRegularExpression think(QStringLiteral("<think>.*?</think>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QString stripped = text;
    stripped.remove(think);
    return stripped.trimmed();
}

QStringList LLMClient::modelIDs(const QJsonObject &object, LLMAPIFormat format)
{
    return LLMWireFormat::of(format).modelIDs(object);
}

QStringList LLMClient::sortedUnique(QStringList ids)
{
    ids.removeDuplicates();
    std::stable_sort(ids.begin(), ids.end(), [](const QString &a, const QString &b) {
        const int order = naturalCompare(a, b);
        // Names that tie, such as "a-01" and "a-1", fall back to plain string order, so the result
        // does not depend on the order the server sent.
        return order != 0 ? order < 0 : a < b;
    });
    return ids;
}

} // namespace pelko
