/*
 * Builds the errors that LLM requests fail with, each carrying a translated message for the user.
 * Factory methods fix the kind, text and reason code of a client error, and the constructor just
 * stores them. An HTTP failure goes through http(), which looks once for the service's own text in
 * the body and keeps it, so that failureTitle() can join it to a shorter title later. Network
 * failures and non-JSON replies are separate types, whose constructors choose the message from the
 * error code or the body.
 */
#include "translation/LLMClientError.h"

#include "translation/LLMErrorBody.h"

#include <QCoreApplication>

namespace pelko {
namespace {

// The first match wins; what no branch takes keeps its number, so 400 becomes "llm_http_400" and a
// missing response "llm_http_0".
QString httpReasonCode(int status)
{
    if (status == 401 || status == 403)
        return QStringLiteral("llm_auth");
    if (status == 404)
        return QStringLiteral("llm_not_found");
    if (status == 429)
        return QStringLiteral("llm_rate_limit");
    if (status >= 500)
        return QStringLiteral("llm_server");
    return QStringLiteral("llm_http_%1").arg(status);
}

} // namespace

LLMClientError::LLMClientError(Kind kind, int status, QString body, QString message, QString reasonCode)
    : AppError(std::move(message), std::move(reasonCode)), m_kind(kind), m_status(status),
      m_body(std::move(body))
{
}

LLMClientError LLMClientError::http(int status, QString body, std::optional<std::chrono::seconds> retryAfter)
{
    // Both this text and the excerpt must be taken before `body` is moved into the error below.
    std::optional<QString> said = errorBodyMessage(body);
    QString start = said.value_or(body).left(300);
    // Never cut a character in half.
    if (start.size() == 300 && start.back().isHighSurrogate())
        start.chop(1);
    // One arg call fills both places in a single pass, so a "%1" inside the service's text is not
    // replaced.
    const QString message = QCoreApplication::translate("Subtitles", "接口返回 HTTP %1：%2")
                                .arg(QString::number(status), start);
    LLMClientError error(Kind::Http, status, std::move(body), message, httpReasonCode(status));
    error.m_serverMessage = std::move(said);
    error.m_retryAfter = retryAfter;
    return error;
}

// Kinds other than Http already have a short message and reuse it; for Http the title is chosen
// again from the status, in the same groups as httpReasonCode plus one for status 0.
QString LLMClientError::failureTitle() const
{
    if (m_kind != Kind::Http)
        return userMessage();
    const auto text = [](const char *source) { return QCoreApplication::translate("Subtitles", source); };
    QString reason;
    if (m_status == 401 || m_status == 403)
        reason = text("API Key 无效或没有权限（HTTP %1）");
    else if (m_status == 404)
        reason = text("找不到接口或模型（HTTP %1）");
    else if (m_status == 429)
        reason = text("请求太频繁或额度已用完（HTTP %1）");
    else if (m_status >= 500)
        reason = text("服务暂时出错（HTTP %1）");
    else if (m_status == 0)
        reason = text("接口没有返回 HTTP 响应");
    else
        reason = text("接口拒绝了请求（HTTP %1）");
    // The text for status 0 has no placeholder, and arg would log a warning for it.
    if (m_status != 0)
        reason = reason.arg(m_status);
    // Joined after the number is filled in, so percent signs in the service's text stay as they
    // are.
    if (m_serverMessage)
        reason += QStringLiteral("：") + m_serverMessage->left(200);
    return reason;
}

LLMClientError LLMClientError::invalidBaseURL()
{
    return LLMClientError(Kind::InvalidBaseURL, 0, {},
                          QCoreApplication::translate("Subtitles", "Base URL 无效"),
                          QStringLiteral("llm_invalid_base_url"));
}

LLMClientError LLMClientError::emptyResponse()
{
    return LLMClientError(Kind::EmptyResponse, 0, {},
                          QCoreApplication::translate("Subtitles", "接口没有返回内容"),
                          QStringLiteral("llm_empty_response"));
}

LLMClientError LLMClientError::replyTooLarge(qint64 limitBytes)
{
    // Whole MiB by integer division: 8388608 bytes shows as 8, and a limit below 1 MiB would show
    // as 0.
    return LLMClientError(Kind::ReplyTooLarge, 0, {},
                          QCoreApplication::translate("Subtitles", "接口返回的内容超过 %1 MiB，已停止接收")
                              .arg(limitBytes / (1024 * 1024)),
                          QStringLiteral("llm_reply_too_large"));
}

LLMClientError LLMClientError::modelListTooLarge(qint64 limitBytes)
{
    // Shares kind and reason code with replyTooLarge, so callers can tell the two apart by message
    // text alone.
    return LLMClientError(Kind::ReplyTooLarge, 0, {},
                          QCoreApplication::translate("Subtitles", "模型列表太大（超过 %1 MiB），已停止接收")
                              .arg(limitBytes / (1024 * 1024)),
                          QStringLiteral("llm_reply_too_large"));
}

LLMClientError LLMClientError::deadlineExceeded(qint64 seconds)
{
    return LLMClientError(Kind::DeadlineExceeded, 0, {},
                          QCoreApplication::translate("Subtitles", "接口在 %1 秒内没有返回完整的回复").arg(seconds),
                          QStringLiteral("llm_deadline"));
}

bool LLMClientError::isRetryable() const
{
    // An Http error with status 0 is not retried, nor is a 408; 429, 500 and 503 are.
    return m_kind == Kind::Http && (m_status == 429 || m_status >= 500);
}

namespace {

QString networkMessage(QNetworkReply::NetworkError code, const QString &host)
{
    const auto text = [](const char *source) { return QCoreApplication::translate("Subtitles", source); };
    switch (code) {
    case QNetworkReply::ConnectionRefusedError:
        return text("无法连接到 %1：对方拒绝了连接，请检查 Base URL 和服务是否在运行").arg(host);
    case QNetworkReply::RemoteHostClosedError:
        return text("%1 在回复途中断开了连接，请稍后重试").arg(host);
    case QNetworkReply::HostNotFoundError:
        return text("找不到服务器 %1，请检查 Base URL 和网络连接").arg(host);
    // LLMNetwork::send throws its own errors for a cancelled token and a passed deadline before it
    // looks at the network error, so a cancel code from there has another cause, such as Qt's
    // transfer timeout.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return text("连接 %1 超时：服务长时间没有回应，请检查网络连接").arg(host);
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
        return text("无法与 %1 建立安全连接（TLS），请检查地址是 http:// 还是 https://，以及证书是否有效").arg(host);
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::UnknownProxyError:
        return text("无法通过代理服务器连接到 %1，请检查代理设置").arg(host);
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return text("代理服务器要求登录，请检查代理设置");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return text("网络暂时不可用，请检查网络连接后重试");
    case QNetworkReply::TooManyRedirectsError:
        return text("%1 的重定向太多，请检查 Base URL").arg(host);
    default:
        return text("与 %1 的通信出错，没有收到完整的回复，请稍后重试").arg(host);
    }
}

} // namespace

// An address without a host still gives a readable sentence, with a general word in the host's
// place. The reason code is the same for each network error; code() tells them apart.
LLMNetworkError::LLMNetworkError(QNetworkReply::NetworkError code, const QUrl &address, const QString &description)
    : AppError(networkMessage(code, address.host().isEmpty() ? QCoreApplication::translate("Subtitles", "服务")
                                                             : address.host()),
               QStringLiteral("network"), description),
      m_code(code)
{
}

bool LLMReplyError::looksLikeWebPage(const QByteArray &body)
{
    // The body has to begin with "<" after white space, so JSON that merely quotes "<html" in a
    // string does not count. Lowering the case lets "<!DOCTYPE" match, and the cut at 1024 bytes
    // keeps the test cheap on long bodies.
    const QByteArray start = body.left(1024).trimmed().toLower();
    return start.startsWith('<') && (start.contains("<html") || start.contains("<!doctype") || start.contains("<head")
                                     || start.contains("<body"));
}

LLMReplyError::LLMReplyError(const QByteArray &body, const QString &description)
    : AppError(looksLikeWebPage(body)
                   ? QCoreApplication::translate("Subtitles", "接口返回了一个网页，而不是服务的回答，Base URL 可能填错了")
                   : QCoreApplication::translate("Subtitles", "接口返回的内容不是 JSON，无法读出服务的回答"),
               QString(), description),
      m_webPage(looksLikeWebPage(body))
{
}

} // namespace pelko
