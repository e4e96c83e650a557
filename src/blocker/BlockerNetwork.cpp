/*
 * Makes network sessions for the blocker and runs single GET requests on them as coroutines. get
 * starts the request, lets BoundedReplyBody follow the body against the cap, and sleeps on a latch
 * that the reply's finished signal opens. The outcome is then sorted in a fixed order:
 * cancellation, size, missing HTTP status, broken transfer, and last a normal answer.
 */
#include "blocker/BlockerNetwork.h"

#include "async/Latch.h"
#include "blocker/BlockerErrors.h"
#include "online/ProxyConfiguration.h"
#include "platform/BoundedReplyBody.h"
#include "platform/SystemProxy.h"
#include "process/DownloadErrors.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace pelko::BlockerNetwork {
namespace {

// Errors without a case of their own become Refused.
NetworkError::Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError: return NetworkError::Kind::ConnectionLost;
    case QNetworkReply::TimeoutError: return NetworkError::Kind::TimedOut;
    case QNetworkReply::HostNotFoundError: return NetworkError::Kind::HostNotFound;
    case QNetworkReply::ConnectionRefusedError: return NetworkError::Kind::CannotConnect;
    case QNetworkReply::SslHandshakeFailedError: return NetworkError::Kind::SecureConnectionFailed;
    case QNetworkReply::TemporaryNetworkFailureError: return NetworkError::Kind::TemporaryFailure;
    default: return NetworkError::Kind::Refused;
    }
}

std::optional<QString> header(const QNetworkReply &reply, const QByteArray &name)
{
    // Keeps a header that was not sent (nullopt) apart from one sent with an empty value.
    if (!reply.hasRawHeader(name))
        return std::nullopt;
    return QString::fromLatin1(reply.rawHeader(name));
}

} // namespace

std::unique_ptr<QNetworkAccessManager> makeSession(const std::optional<QString> &proxySetting)
{
    auto session = std::make_unique<QNetworkAccessManager>();
    session->setCache(nullptr);
    std::optional<QNetworkProxy> proxy;
    if (proxySetting)
        proxy = proxyConfiguration(*proxySetting);
    // Reached without a setting and also when the setting does not parse, so a bad setting falls
    // back to the desktop's proxy.
    if (!proxy) {
        if (const std::optional<QString> desktop = systemProxy())
            proxy = proxyConfiguration(*desktop);
    }
    // NoProxy is set explicitly, because a manager left alone would follow the application-wide
    // proxy.
    session->setProxy(proxy.value_or(QNetworkProxy(QNetworkProxy::NoProxy)));
    return session;
}

Task<Reply> get(QNetworkAccessManager &session, QUrl url, QList<std::pair<QByteArray, QByteArray>> headers,
                CancelToken token, qint64 maximumBytes)
{
    token.throwIfCancelled();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(transferTimeoutMs);
    request.setRawHeader("User-Agent", "Pelko");
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = session.get(request);
    // Releases the reply on every way out, exceptions included. The reply is a child of the
    // session, so the session must outlive this call.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    Latch finished;
    QObject::connect(reply, &QNetworkReply::finished, reply, [finished] { finished.open(); });
    const std::shared_ptr<BoundedReplyBody> body = BoundedReplyBody::follow(reply, maximumBytes);
    {
        // The reply outlives the registration, and a queued abort dies with the reply.
        CancelRegistration registration = token.onCancel([reply] {
            // abort emits finished itself, and that signal ends the wait below. Queued, it runs
            // from the event loop and not inside the call that cancels.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        if (!reply->isFinished())
            co_await finished;
    }
    // Comes first because an aborted reply also carries an error, which would otherwise surface as
    // a NetworkError.
    token.throwIfCancelled();
    if (body->isTooLarge())
        throw BlockerDownloadError(BlockerDownloadError::Kind::TooLarge, url);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt sets an error for HTTP statuses such as 404 too, so the status decides first: a 404 is
    // returned as an answer, while a refused connection has no status and throws.
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw NetworkError(kindOf(reply->error()), url, reply->errorString());
        throw BlockerDownloadError(BlockerDownloadError::Kind::BadServerResponse, url);
    }
    Reply answer;
    answer.status = status.toInt();
    // The cap is asked about again once the rest of the body has been taken.
    answer.body = body->take(reply);
    if (body->isTooLarge())
        throw BlockerDownloadError(BlockerDownloadError::Kind::TooLarge, url);
    // A body that broke off half way is a transfer failure, whatever the status said.
    if (reply->error() != QNetworkReply::NoError && answer.status >= 200 && answer.status < 300)
        throw NetworkError(kindOf(reply->error()), url, reply->errorString());
    answer.etag = header(*reply, "ETag");
    answer.lastModified = header(*reply, "Last-Modified");
    co_return answer;
}

} // namespace pelko::BlockerNetwork
