#include "platform/BoundedReplyBody.h"

#include <QCoreApplication>
#include <QNetworkReply>

#include <new>

namespace pelko {

std::shared_ptr<BoundedReplyBody> BoundedReplyBody::follow(QNetworkReply *reply, qint64 maximumBytes, PastTheSize past)
{
    std::shared_ptr<BoundedReplyBody> body(new BoundedReplyBody(maximumBytes, past));
    // A request with a body starts its transfer from a queued call, and a read-buffer size set
    // before that is lost: the network thread would then read without bound whenever the main
    // thread is held up. The transfer is started here, and bounded before its first byte comes.
    QCoreApplication::sendPostedEvents(reply, QEvent::MetaCall);
    reply->setReadBufferSize(readBufferBytes);
    // A length announced past the size is refused before its body comes.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [body, reply] {
        bool known = false;
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > body->m_maximumBytes && !body->m_tooLarge && body->m_past == PastTheSize::Refuse)
            body->refuse(reply);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [body, reply] {
        try {
            body->read(reply);
        } catch (const std::bad_alloc &) { // nothing escapes the reply's signal
            body->refuse(reply);
        }
    });
    return body;
}

void BoundedReplyBody::refuse(QNetworkReply *reply)
{
    m_tooLarge = true;
    if (m_past == PastTheSize::Refuse) {
        m_data.clear();
        m_data.squeeze();
    }
    reply->skip(reply->bytesAvailable());
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

void BoundedReplyBody::read(QNetworkReply *reply)
{
    const qint64 available = reply->bytesAvailable();
    // Past the size the reply is still drained until the queued abort runs: bytes left unread
    // would stay in the reply's buffer.
    if (m_tooLarge) {
        reply->skip(available);
        return;
    }
    if (m_data.size() + available > m_maximumBytes) {
        if (m_past == PastTheSize::KeepTheStart)
            m_data += reply->read(m_maximumBytes - m_data.size());
        refuse(reply);
        return;
    }
    m_data += reply->read(available);
}

QByteArray BoundedReplyBody::take(QNetworkReply *reply)
{
    try {
        read(reply);
    } catch (const std::bad_alloc &) {
        refuse(reply);
    }
    return m_tooLarge && m_past == PastTheSize::Refuse ? QByteArray() : std::move(m_data);
}

} // namespace pelko
