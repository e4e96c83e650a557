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

    // What a body past the size gives: nothing (the body is refused), or its first bytes up to
    // the size (for a reader that needs only the start, from a server that may ignore a Range).
    enum class PastTheSize { Refuse, KeepTheStart };

    // Follows `reply` from now on; call it right after the request is made.
    static std::shared_ptr<BoundedReplyBody> follow(QNetworkReply *reply, qint64 maximumBytes,
                                                    PastTheSize past = PastTheSize::Refuse);

    bool isTooLarge() const { return m_tooLarge; }
    // The reply was aborted once the start was kept; its abort is no failure of the reader's.
    bool isCut() const { return m_tooLarge && m_past == PastTheSize::KeepTheStart; }
    // After the reply finished: the whole body, or its start when cut; empty when refused.
    QByteArray take(QNetworkReply *reply);

private:
    BoundedReplyBody(qint64 maximumBytes, PastTheSize past) : m_maximumBytes(maximumBytes), m_past(past) {}
    void read(QNetworkReply *reply);
    void refuse(QNetworkReply *reply);

    qint64 m_maximumBytes;
    PastTheSize m_past;
    QByteArray m_data;
    bool m_tooLarge = false;
};

} // namespace pelko
