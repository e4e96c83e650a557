/*
 * Accepts HTTP connections on a thread of its own, cuts complete requests out of each connection's
 * byte stream and answers each from a timer. The constructor, accept() and the socket handlers
 * share one event loop, so waiting for one answer does not hold up another. The counters are
 * atomic because callers read and reset them from outside that thread. The reply is built from the
 * request body alone, without any server state.
 */
#include "LoopbackChatServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace pelko::bench {

LoopbackChatServer::LoopbackChatServer(int delayMs)
    : m_delayMs(delayMs)
{
    m_thread.start();
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    // The server must be created on the thread that will run its events. The blocking call also
    // makes sure that m_port is set before the constructor reads it; port 0 lets the system choose
    // a free one.
    QMetaObject::invokeMethod(m_context, [this] {
        m_server = new QTcpServer;
        if (m_server->listen(QHostAddress::LocalHost, 0))
            m_port = m_server->serverPort();
        QObject::connect(m_server, &QTcpServer::newConnection, m_server, [this] { accept(); });
    }, Qt::BlockingQueuedConnection);
    if (m_port == 0)
        throw std::runtime_error("the loopback server cannot listen");
}

LoopbackChatServer::~LoopbackChatServer()
{
    // Both objects are deleted on their own thread while its event loop still runs; after quit()
    // this blocking call would never return. Calling it from the server thread would deadlock.
    QMetaObject::invokeMethod(m_context, [this] {
        delete m_server; // its sockets are its children
        delete m_context;
    }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

QString LoopbackChatServer::baseURL() const
{
    return QStringLiteral("http://127.0.0.1:%1/v1").arg(m_port);
}

void LoopbackChatServer::resetCounts()
{
    // m_inFlight is left as it is, because requests still waiting will lower it when answered.
    // With three waiting at a reset, the next start records a maximum of four.
    m_requests = 0;
    m_mostInFlight = 0;
}

void LoopbackChatServer::noteStarted()
{
    ++m_requests;
    const int now = ++m_inFlight;
    int most = m_mostInFlight.load();
    // A failed exchange reloads `most`, so the loop ends once `now` is stored or a value at least
    // as high is already there.
    while (now > most && !m_mostInFlight.compare_exchange_weak(most, now)) {
    }
}

void LoopbackChatServer::accept()
{
    // One signal may stand for several waiting connections, so take them until none is left.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Requests on one connection come one after another; take each complete one.
            for (;;) {
                // TCP may deliver a request in pieces. Returning early keeps the bytes in the
                // buffer for the next readyRead.
                const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                qsizetype length = 0;
                for (const QByteArray &line : buffer->left(headerEnd).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
                // The 4 is the blank line's "\r\n\r\n": with headerEnd 120 and a length of 300,
                // the request is complete at 424 bytes. Without a Content-Length the body counts
                // as empty.
                if (buffer->size() < headerEnd + 4 + length)
                    return;
                const QByteArray body = buffer->mid(headerEnd + 4, length);
                buffer->remove(0, headerEnd + 4 + length);
                noteStarted();
                // The socket is the timer's context, so a connection that is gone by then gets no
                // write to a deleted object.
                QTimer::singleShot(m_delayMs, socket, [this, socket, body] {
                    const QByteArray reply = replyTo(body);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                  + QByteArray::number(reply.size()) + "\r\nConnection: keep-alive\r\n\r\n" + reply);
                    noteAnswered();
                });
            }
        });
    }
}

QByteArray LoopbackChatServer::replyTo(const QByteArray &requestBody)
{
    const QJsonArray messages = QJsonDocument::fromJson(requestBody).object().value(QLatin1String("messages")).toArray();
    QString prompt;
    // The last user message wins.
    for (const QJsonValue &message : messages) {
        if (message.toObject().value(QLatin1String("role")).toString() == QLatin1String("user"))
            prompt = message.toObject().value(QLatin1String("content")).toString();
    }
    const QString marker = QStringLiteral("Translate these lines:\n");
    const qsizetype at = prompt.indexOf(marker);
    // Everything after the marker has to be one JSON document; text after it makes the parse fail,
    // which gives an empty list of translations, as a missing marker does.
    const QJsonArray lines = at < 0 ? QJsonArray()
        : QJsonDocument::fromJson(prompt.mid(at + marker.size()).toUtf8()).object().value(QLatin1String("lines")).toArray();
    QJsonArray translations;
    for (const QJsonValue &line : lines) {
        const QJsonObject item = line.toObject();
        // The id goes back unchanged, so the client can match lines: {"id": 3, "text": "Hi"}
        // becomes {"id": 3, "text": "译：Hi"}.
        translations.append(QJsonObject{{QStringLiteral("id"), item.value(QLatin1String("id"))},
                                        {QStringLiteral("text"), QStringLiteral("译：") + item.value(QLatin1String("text")).toString()}});
    }
    // The translations travel as a JSON string inside the reply's JSON, so they are serialized
    // here and escaped again with the reply.
    const QString content = QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("translations"), translations}}).toJson(QJsonDocument::Compact));
    const QJsonObject reply{
        {QStringLiteral("id"), QStringLiteral("chatcmpl-bench")},
        {QStringLiteral("object"), QStringLiteral("chat.completion")},
        {QStringLiteral("choices"), QJsonArray{QJsonObject{
             {QStringLiteral("index"), 0},
             {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("assistant")},
                                                     {QStringLiteral("content"), content}}},
             {QStringLiteral("finish_reason"), QStringLiteral("stop")}}}},
    };
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace pelko::bench
