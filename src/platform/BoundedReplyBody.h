#pragma once

#include <QByteArray>

#include <memory>

class QNetworkReply;

namespace pelko {

// The body of a network reply that the program reads whole, held to a size. The reply's read
// buffer is bounded, so the network thread stops taking data while the main thread has not
// read what came; the body is read as it arrives; past the size the reply is aborted and what
// still comes is dropped. A server that sends without end therefore costs at most the size
// and one buffer, however busy the main thread is. Main thread, with the reply.
class BoundedReplyBody {
public:
    static constexpr qint64 readBufferBytes = 1024 * 1024;

    // Follows `reply` from now on; call it right after the request is made.
    static std::shared_ptr<BoundedReplyBody> follow(QNetworkReply *reply, qint64 maximumBytes);

    bool isTooLarge() const { return m_tooLarge; }
    // After the reply finished: the whole body, empty when it was too large.
    QByteArray take(QNetworkReply *reply);

private:
    explicit BoundedReplyBody(qint64 maximumBytes) : m_maximumBytes(maximumBytes) {}
    void read(QNetworkReply *reply);
    void refuse(QNetworkReply *reply);

    qint64 m_maximumBytes;
    QByteArray m_data;
    bool m_tooLarge = false;
};

} // namespace pelko
