#pragma once

#include "common/AppError.h"

#include <QNetworkReply>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace pelko {

// The LLM client's own failures. Network failures are LLMNetworkError; a reply that is not
// JSON is LLMReplyError.
class LLMClientError : public AppError {
public:
    enum class Kind { Http, InvalidBaseURL, EmptyResponse, ReplyTooLarge, DeadlineExceeded };

    // `status` is 0 when no HTTP response came back; `body` is the whole response body. The
    // message carries the service's own text where the body has one in a known error shape,
    // else the body's first 300 characters.
    static LLMClientError http(int status, QString body,
                               std::optional<std::chrono::seconds> retryAfter = std::nullopt);
    static LLMClientError invalidBaseURL();
    static LLMClientError emptyResponse();
    // A reply past the size limit, or one still unfinished at the request's deadline.
    static LLMClientError replyTooLarge(qint64 limitBytes);
    // The same for a model list, named as such.
    static LLMClientError modelListTooLarge(qint64 limitBytes);
    static LLMClientError deadlineExceeded(qint64 seconds);

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const QString &body() const { return m_body; }
    // The wait the service asked for in its "Retry-After" header.
    std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }
    // What the service said about the failure, taken from the body; none when it said nothing.
    const std::optional<QString> &serverMessage() const { return m_serverMessage; }
    // A short Chinese sentence naming what went wrong, for a failed job's title:
    // "API Key 无效或没有权限（HTTP 401）", "服务暂时出错（HTTP 500）：<the service's message>".
    QString failureTitle() const;

    // 429 and server errors are worth another attempt; everything else of this type is not.
    bool isRetryable() const;

private:
    LLMClientError(Kind kind, int status, QString body, QString message, QString reasonCode);
    Kind m_kind;
    int m_status = 0;
    QString m_body;
    std::optional<QString> m_serverMessage;
    std::optional<std::chrono::seconds> m_retryAfter;
};

// A request that never got a whole HTTP answer: refused, unreachable, reset, timed out, a
// TLS or proxy failure. The message says the cause in Chinese; the network layer's own
// English text is kept for the log only.
class LLMNetworkError : public AppError {
public:
    LLMNetworkError(QNetworkReply::NetworkError code, const QUrl &address, const QString &description);
    QNetworkReply::NetworkError code() const { return m_code; }

private:
    QNetworkReply::NetworkError m_code;
};

// A response body that is not JSON at all; a web page is told apart, as it most often means
// that the address leads to a website rather than to the service.
class LLMReplyError : public AppError {
public:
    LLMReplyError(const QByteArray &body, const QString &description);
    bool isWebPage() const { return m_webPage; }

    static bool looksLikeWebPage(const QByteArray &body);

private:
    bool m_webPage;
};

} // namespace pelko
