#pragma once

#include <QObject>
#include <QThread>

#include <atomic>

class QTcpServer;

namespace pelko::bench {

// An OpenAI-compatible chat endpoint on 127.0.0.1, on a thread of its own, that answers every
// request a fixed delay after it has arrived in full, without blocking the requests around
// it. A batch prompt ("Translate these lines:" and {"lines": [...]}) is answered with every
// line translated; requests are counted.
class LoopbackChatServer {
public:
    explicit LoopbackChatServer(int delayMs);
    ~LoopbackChatServer();
    LoopbackChatServer(const LoopbackChatServer &) = delete;
    LoopbackChatServer &operator=(const LoopbackChatServer &) = delete;

    QString baseURL() const;
    int requestCount() const { return m_requests.load(); }
    int mostInFlight() const { return m_mostInFlight.load(); }
    void resetCounts();

    // The reply text of one chat request body; public for the server's own connections.
    static QByteArray replyTo(const QByteArray &requestBody);

private:
    void accept();
    void noteStarted();
    void noteAnswered() { --m_inFlight; }

    int m_delayMs;
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread
    QTcpServer *m_server = nullptr;
    quint16 m_port = 0;
    std::atomic<int> m_requests{0};
    std::atomic<int> m_inFlight{0};
    std::atomic<int> m_mostInFlight{0};
};

} // namespace pelko::bench
