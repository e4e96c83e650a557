#include "translation/LLMClientError.h"

#include <QCoreApplication>

namespace pelko {
namespace {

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

LLMClientError LLMClientError::http(int status, QString body)
{
    QString start = body.left(300);
    // Never cut a character in half.
    if (start.size() == 300 && start.back().isHighSurrogate())
        start.chop(1);
    const QString message = QCoreApplication::translate("Subtitles", "接口返回 HTTP %1：%2")
                                .arg(QString::number(status), start);
    return LLMClientError(Kind::Http, status, std::move(body), message, httpReasonCode(status));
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
    return LLMClientError(Kind::ReplyTooLarge, 0, {},
                          QCoreApplication::translate("Subtitles", "接口返回的内容超过 %1 MiB，已停止接收")
                              .arg(limitBytes / (1024 * 1024)),
                          QStringLiteral("llm_reply_too_large"));
}

LLMClientError LLMClientError::modelListTooLarge(qint64 limitBytes)
{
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
    return m_kind == Kind::Http && (m_status == 429 || m_status >= 500);
}

LLMNetworkError::LLMNetworkError(const QString &description)
    : AppError(QCoreApplication::translate("Subtitles", "网络请求失败：%1").arg(description),
               QStringLiteral("network"), description)
{
}

LLMReplyError::LLMReplyError(const QString &description)
    : AppError(QCoreApplication::translate("Subtitles", "接口返回的内容不是 JSON：%1").arg(description),
               QString(), description)
{
}

} // namespace pelko
