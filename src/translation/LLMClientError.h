#pragma once

#include "common/AppError.h"

#include <QString>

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
    static LLMClientError http(int status, QString body);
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
};

// A request that never got an HTTP answer: refused, unreachable, timed out, TLS failure.
class LLMNetworkError : public AppError {
public:
    // `description` is the network layer's own English text, kept in the message.
    explicit LLMNetworkError(const QString &description);
};

// A response body that is not JSON at all.
class LLMReplyError : public AppError {
public:
    explicit LLMReplyError(const QString &description);
};

} // namespace pelko
