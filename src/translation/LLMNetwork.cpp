#include "translation/LLMNetwork.h"

#include "translation/LLMClientError.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <memory>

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

Task<QByteArray> send(QNetworkAccessManager *session, QNetworkRequest request, bool post,
                      QByteArray body, CancelToken token)
{
    token.throwIfCancelled();
    QNetworkReply *reply = post ? session->post(request, body) : session->get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) { r->deleteLater(); });
    {
        // The reply outlives the registration, and a queued abort dies with the reply.
        CancelRegistration registration = token.onCancel([reply] {
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        });
        if (!reply->isFinished())
            co_await reply;
    }
    if (token.isCancelled())
        throw CancelledError();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw LLMNetworkError(reply->errorString());
        throw LLMClientError::http(0, QString::fromUtf8(reply->readAll()));
    }
    const int code = status.toInt();
    QByteArray data = reply->readAll();
    if (code < 200 || code > 299)
        throw LLMClientError::http(code, QString::fromUtf8(data));
    // A success status whose body broke off half way is a network failure, not a reply.
    if (reply->error() != QNetworkReply::NoError)
        throw LLMNetworkError(reply->errorString());
    co_return data;
}

} // namespace pelko::LLMNetwork
