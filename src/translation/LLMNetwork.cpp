#include "translation/LLMNetwork.h"

#include "translation/LLMClientError.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <new>

namespace pelko::LLMNetwork {

QNetworkAccessManager *uncachedSession()
{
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

namespace {

// Reads the reply as it comes, so that no more than the limit (and the reply's own bounded
// buffer) is ever held, and cuts it off past the size or at the deadline. Lives on the main
// thread with the reply.
struct BoundedRead {
    QByteArray data;
    bool tooLarge = false;
    bool pastDeadline = false;

    void take(QNetworkReply *reply, qint64 limit)
    {
        const qint64 available = reply->bytesAvailable();
        // Past the cap the reply is still drained until the queued abort runs: bytes left
        // unread pile up in the reply's own buffer while the network thread keeps delivering.
        if (tooLarge) {
            reply->skip(available);
            return;
        }
        if (data.size() + available > limit) {
            tooLarge = true;
            data.clear();
            data.squeeze();
            reply->skip(available);
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
            return;
        }
        data += reply->read(available);
    }
};

} // namespace

Task<QByteArray> send(QNetworkAccessManager *session, QNetworkRequest request, bool post,
                      QByteArray body, CancelToken token, SendLimits limits)
{
    token.throwIfCancelled();
    QNetworkReply *reply = post ? session->post(request, body) : session->get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    reply->setReadBufferSize(1024 * 1024);
    auto read = std::make_shared<BoundedRead>();
    const qint64 limit = limits.maximumBytes;
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, read, limit] {
        try {
            read->take(reply, limit);
        } catch (const std::bad_alloc &) { // nothing escapes the reply's signal
            read->tooLarge = true;
            read->data.clear();
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [reply, read] {
        read->pastDeadline = true;
        reply->abort();
    });
    deadline->start(limits.deadline);
    {
        // The reply outlives the registration, and a queued abort dies with the reply.
        CancelRegistration registration = token.onCancel([reply] {
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        if (!reply->isFinished())
            co_await reply;
    }
    deadline->stop();
    if (token.isCancelled())
        throw CancelledError();
    if (read->tooLarge)
        throw LLMClientError::replyTooLarge(limit);
    if (read->pastDeadline)
        throw LLMClientError::deadlineExceeded(std::chrono::duration_cast<std::chrono::seconds>(limits.deadline).count());
    read->take(reply, limit);
    if (read->tooLarge)
        throw LLMClientError::replyTooLarge(limit);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw LLMNetworkError(reply->errorString());
        throw LLMClientError::http(0, QString::fromUtf8(read->data));
    }
    const int code = status.toInt();
    QByteArray data = std::move(read->data);
    if (code < 200 || code > 299)
        throw LLMClientError::http(code, QString::fromUtf8(data));
    // A success status whose body broke off half way is a network failure, not a reply.
    if (reply->error() != QNetworkReply::NoError)
        throw LLMNetworkError(reply->errorString());
    co_return data;
}

} // namespace pelko::LLMNetwork
