#pragma once

#include "common/AppError.h"

#include <QUrl>

namespace pelko {

// An HTTP status the downloader or a release check does not accept.
// "下载失败：HTTP 404（example.com）"
class HttpStatusError : public AppError {
public:
    HttpStatusError(int statusCode, QUrl url);
    int statusCode() const { return m_statusCode; }
    const QUrl &url() const { return m_url; }

private:
    int m_statusCode;
    QUrl m_url;
};

// A transfer that failed below HTTP: the connection broke, timed out or never came up.
class NetworkError : public AppError {
public:
    enum class Kind {
        ConnectionLost,   // also a body shorter than announced
        TimedOut,
        HostNotFound,
        CannotConnect,
        SecureConnectionFailed,
        TemporaryFailure,
        Refused,          // not retried: protocol, redirect or content errors
    };

    NetworkError(Kind kind, QUrl url, QString detail = {});
    Kind kind() const { return m_kind; }
    const QUrl &url() const { return m_url; }
    bool isTransient() const { return m_kind != Kind::Refused; }

private:
    Kind m_kind;
    QUrl m_url;
};

// The server kept answering ranges that do not continue the staging file.
// "下载多次中断，请稍后重试"
class DownloadRestartError : public AppError {
public:
    DownloadRestartError();
};

} // namespace pelko
