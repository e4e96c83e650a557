#include "translation/LLMClientError.h"

#include "translation/LLMErrorBody.h"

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
    std::optional<QString> said = errorBodyMessage(body);
    QString start = said.value_or(body).left(300);
    // Never cut a character in half.
    if (start.size() == 300 && start.back().isHighSurrogate())
        start.chop(1);
    const QString message = QCoreApplication::translate("Subtitles", "接口返回 HTTP %1：%2")
                                .arg(QString::number(status), start);
    LLMClientError error(Kind::Http, status, std::move(body), message, httpReasonCode(status));
    error.m_serverMessage = std::move(said);
    return error;
}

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
    if (m_status != 0)
        reason = reason.arg(m_status);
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
