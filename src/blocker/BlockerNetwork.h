#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

namespace pelko::BlockerNetwork {

// The blocker's own requests: no cache, "User-Agent: Pelko", 60 s without data ends a transfer.
inline constexpr int transferTimeoutMs = 60000;
// Bodies larger than this are refused while they arrive.
inline constexpr qint64 maximumBodyBytes = 32 * 1024 * 1024;

struct Reply {
    int status = 0;
    QByteArray body;
    std::optional<QString> etag;         // header values as received
    std::optional<QString> lastModified;
};

// One session for one fetch: no cache, cookies kept only by it. The proxy is the setting when
// it parses (online/ProxyConfiguration), else the desktop's proxy, else none.
std::unique_ptr<QNetworkAccessManager> makeSession(const std::optional<QString> &proxySetting);

// A GET on `session`. Transfer failures throw NetworkError, a reply that is not HTTP and a body
// over `maximumBytes` throw BlockerDownloadError, cancellation CancelledError. Any HTTP status
// is returned; the caller decides.
Task<Reply> get(QNetworkAccessManager &session, QUrl url, QList<std::pair<QByteArray, QByteArray>> headers,
                CancelToken token, qint64 maximumBytes = maximumBodyBytes);

} // namespace pelko::BlockerNetwork
