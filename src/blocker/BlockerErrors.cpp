/*
 * Turns a refused blocker download into an AppError with a Chinese text that names the host and a
 * fixed code for the same kind. The constructor hands both to the base class and keeps the kind
 * and the URL beside them.
 */
#include "blocker/BlockerErrors.h"

namespace pelko {
namespace {

QString messageFor(BlockerDownloadError::Kind kind, const QUrl &url)
{
    // A URL without a host, such as one for a local file, is shown whole in its place.
    const QString host = url.host().isEmpty() ? url.toDisplayString() : url.host();
    switch (kind) {
    case BlockerDownloadError::Kind::BadServerResponse:
        return QStringLiteral("服务器的回应无法使用（%1）").arg(host);
    case BlockerDownloadError::Kind::CannotParseResponse:
        return QStringLiteral("下载的内容不是过滤列表（%1）").arg(host);
    case BlockerDownloadError::Kind::TooLarge:
        return QStringLiteral("下载的文件过大（%1）").arg(host);
    case BlockerDownloadError::Kind::ResourceUnavailable:
        return QStringLiteral("找不到可用的脚本包（%1）").arg(host);
    case BlockerDownloadError::Kind::Unverified:
        return QStringLiteral("脚本包未通过校验，没有安装（%1）").arg(host);
    case BlockerDownloadError::Kind::CorruptArchive:
        return QStringLiteral("脚本包已损坏，没有安装（%1）").arg(host);
    }
    // The switch has no default label, so a compiler that checks enum switches can point out a
    // kind added without a text. codeFor keeps to the same form.
    return {};
}

const char *codeFor(BlockerDownloadError::Kind kind)
{
    switch (kind) {
    case BlockerDownloadError::Kind::BadServerResponse: return "bad_server_response";
    case BlockerDownloadError::Kind::CannotParseResponse: return "cannot_parse_response";
    case BlockerDownloadError::Kind::TooLarge: return "too_large";
    case BlockerDownloadError::Kind::ResourceUnavailable: return "resource_unavailable";
    case BlockerDownloadError::Kind::Unverified: return "unverified";
    case BlockerDownloadError::Kind::CorruptArchive: return "corrupt_archive";
    }
    return "";
}

} // namespace

// The base is built before the members, so messageFor still reads the full url before it is moved
// into m_url.
BlockerDownloadError::BlockerDownloadError(Kind kind, QUrl url, QString detail)
    : AppError(messageFor(kind, url), QString::fromLatin1(codeFor(kind)), std::move(detail)), m_kind(kind),
      m_url(std::move(url))
{
}

} // namespace pelko
