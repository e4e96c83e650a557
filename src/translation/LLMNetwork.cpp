/*
 * Sends one LLM request and turns its outcome into a body or a typed error. send() starts the
 * request, then lets a size limit, a deadline timer and a cancel token each end the wait early.
 * Once the reply finishes, it asks which of these happened before it reads the status or the
 * network error. retryAfter() parses the wait that goes into HTTP errors.
 */
#include "translation/LLMNetwork.h"

#include "platform/BoundedReplyBody.h"
#include "translation/LLMClientError.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace pelko::LLMNetwork {

QNetworkAccessManager *uncachedSession()
{
    // QPointer turns null when the application object deletes the session, so no dangling pointer
    // is returned.
    static QPointer<QNetworkAccessManager> session;
    if (!session) {
        // Owned by the application object so that it goes before the event loop does.
        session = new QNetworkAccessManager(QCoreApplication::instance());
        session->setCache(nullptr);
    }
    return session;
}

void makeUncached(QNetworkRequest &request)
{
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
}

Task<QByteArray> send(QNetworkAccessManager *session, QNetworkRequest request, bool post,
                      QByteArray body, CancelToken token, SendLimits limits)
{
    token.throwIfCancelled();
    QNetworkReply *reply = post ? session->post(request, body) : session->get(request);
    // deleteLater runs on each way out, including a throw, and leaves deletion to the event loop.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    const qint64 limit = limits.maximumBytes;
    const std::shared_ptr<BoundedReplyBody> read = BoundedReplyBody::follow(reply, limit);
    // Shared with the timer's handler, so the flag lives as long as either side needs it.
    auto pastDeadline = std::make_shared<bool>(false);
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, pastDeadline] {
        *pastDeadline = true;
        reply->abort();
    });
    deadline->start(limits.deadline);
    {
        // The reply outlives the registration, and a queued abort dies with the reply.
        CancelRegistration registration = token.onCancel([reply] {
            // Queued, so a cancel raised on another thread does not call into the reply from
            // there.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        // A reply that has already finished is not awaited.
        if (!reply->isFinished())
            co_await reply;
    }
    deadline->stop();
    // An abort also sets a network error on the reply, so the causes known here are tested first;
    // otherwise a cancel or a passed deadline would be reported as a connection failure.
    // Cancelling wins over the rest.
    if (token.isCancelled())
        throw CancelledError();
    if (read->isTooLarge())
        throw LLMClientError::replyTooLarge(limit);
    if (*pastDeadline)
        throw LLMClientError::deadlineExceeded(std::chrono::duration_cast<std::chrono::seconds>(limits.deadline).count());
    QByteArray data = read->take(reply);
    if (read->isTooLarge())
        throw LLMClientError::replyTooLarge(limit);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status there was no HTTP answer: a network error if Qt names one, else an HTTP
    // error with status 0.
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw LLMNetworkError(reply->error(), request.url(), reply->errorString());
        throw LLMClientError::http(0, QString::fromUtf8(data));
    }
    const int code = status.toInt();
    if (code < 200 || code > 299)
        throw LLMClientError::http(code, QString::fromUtf8(data),
                                   retryAfter(reply->rawHeader("Retry-After"), QDateTime::currentDateTimeUtc()));
    // A success status whose body broke off half way is a network failure, not a reply.
    if (reply->error() != QNetworkReply::NoError)
        throw LLMNetworkError(reply->error(), request.url(), reply->errorString());
    co_return data;
}

std::optional<std::chrono::seconds> retryAfter(const QByteArray &header, const QDateTime &now)
{
    const QByteArray value = header.trimmed();
    if (value.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qlonglong seconds = value.toLongLong(&isNumber);
    // "120" gives 120 seconds, "0" gives no wait, and a negative number counts as unreadable.
    if (isNumber)
        return seconds < 0 ? std::nullopt : std::optional(std::chrono::seconds(seconds));
    // "Wed, 21 Oct 2015 07:28:00 GMT": an HTTP date is always in GMT, which the RFC 2822
    // reader takes only as an offset.
    QString text = QString::fromLatin1(value);
    if (text.endsWith(QLatin1String(" GMT")))
        text = text.chopped(4) + QLatin1String(" +0000");
    const QDateTime date = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!date.isValid())
        return std::nullopt;
    // A date already past gives zero, not a negative wait; one 30 seconds ahead gives 30.
    return std::chrono::seconds(std::max<qint64>(0, now.secsTo(date)));
}

} // namespace pelko::LLMNetwork
