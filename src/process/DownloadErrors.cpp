/*
 * Turns download failures into translated messages for the user, with a fixed code and an optional
 * technical detail handed to AppError. Messages name at most the host, while the error object
 * keeps the full URL for callers.
 */
#include "process/DownloadErrors.h"

#include <QCoreApplication>

namespace pelko {
namespace {

QString hostOf(const QUrl &url)
{
    const QString host = url.host(QUrl::FullyEncoded);
    return host.isEmpty() ? url.toString(QUrl::FullyEncoded) : host;
}

QString networkMessage(NetworkError::Kind kind, const QUrl &url)
{
    switch (kind) {
    case NetworkError::Kind::ConnectionLost: return QCoreApplication::translate("Downloads", "下载中断：网络连接已断开");
    case NetworkError::Kind::TimedOut: return QCoreApplication::translate("Downloads", "下载超时：%1 长时间没有响应").arg(hostOf(url));
    case NetworkError::Kind::HostNotFound: return QCoreApplication::translate("Downloads", "找不到服务器 %1，请检查网络连接").arg(hostOf(url));
    case NetworkError::Kind::CannotConnect: return QCoreApplication::translate("Downloads", "无法连接到 %1，请检查网络连接").arg(hostOf(url));
    case NetworkError::Kind::SecureConnectionFailed: return QCoreApplication::translate("Downloads", "无法与 %1 建立安全连接").arg(hostOf(url));
    case NetworkError::Kind::TemporaryFailure: return QCoreApplication::translate("Downloads", "网络暂时不可用，请稍后重试");
    case NetworkError::Kind::Refused: return QCoreApplication::translate("Downloads", "下载失败：%1 拒绝了请求").arg(hostOf(url));
    }
    return {};
}

} // namespace

// User info and query are cut from the detail because they can carry credentials. The base is
// initialised before the members, so url is still intact here and is moved only afterwards.
HttpStatusError::HttpStatusError(int statusCode, QUrl url)
    : AppError(QCoreApplication::translate("Downloads", "下载失败：HTTP %1（%2）").arg(statusCode).arg(hostOf(url)), QStringLiteral("http_status"),
               url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)),
      m_statusCode(statusCode), m_url(std::move(url))
{
}

// The message is built from url before m_url takes it over, again by initialisation order.
NetworkError::NetworkError(Kind kind, QUrl url, QString detail)
    : AppError(networkMessage(kind, url), QStringLiteral("network"), std::move(detail)), m_kind(kind), m_url(std::move(url))
{
}

DownloadRestartError::DownloadRestartError()
    : AppError(QCoreApplication::translate("Downloads", "下载多次中断，请稍后重试"), QStringLiteral("download_restarts"))
{
}

} // namespace pelko
