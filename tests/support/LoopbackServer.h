#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QUrl>

#include <functional>
#include <memory>

namespace pelko::test {

struct HttpRequest {
    QByteArray method;
    QString path;                       // with the query, as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

struct HttpResponse {
    int status = 200;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Serve `body` as a resource with byte ranges: answers Range with 206 or 416 and
    // honours If-Range against the ETag and Last-Modified given in `headers`.
    bool acceptsRanges = false;
    int delayMs = 0;               // before the status line
    int bytesPerSecond = 0;        // throttles the body when set
    qint64 dropAfterBodyBytes = -1; // closes the connection after that many body bytes
    bool resetOnDrop = false;       // that close is a reset (RST), as a failing host or middlebox sends
    bool untilClose = false;        // no Content-Length: the body ends where the connection does
    bool dropWithoutAnswer = false;
    // A body made on the fly instead of `body`: this many bytes of `body` repeated (or of
    // "x"), never held whole, with Content-Length or as a chunked transfer. The server writes
    // only while the client keeps reading, and stops when the client goes.
    qint64 generatedBodyBytes = -1;
    bool chunked = false;

    static HttpResponse text(int status, QByteArray body, QByteArray type = "text/plain; charset=utf-8");
    static HttpResponse json(QByteArray body, int status = 200);
    static HttpResponse redirect(const QString &location, int status = 302);
    static HttpResponse file(QByteArray body, QByteArray type = "application/octet-stream");
    HttpResponse &withHeader(QByteArray name, QByteArray value);
};

// An HTTP/1.1 server on 127.0.0.1 with a port of its own, running on its own thread so that
// tests may block while a child process talks to it. Each test scripts its routes.
class LoopbackServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest &)>;

    LoopbackServer();
    ~LoopbackServer();

    quint16 port() const { return m_port; }
    QUrl url(const QString &path = QStringLiteral("/")) const;

    // Exact path (without query) → handler; `fallback` answers the rest (404 by default).
    void route(const QString &path, Handler handler);
    void route(const QString &path, HttpResponse response);
    void setFallback(Handler handler);
    // Called on the server's thread whenever a client connection has closed.
    void setOnConnectionClosed(std::function<void()> callback);
    int closedConnections() const;

    QList<HttpRequest> requests() const;
    QList<HttpRequest> requestsTo(const QString &path) const;
    void clearLog();

    struct Worker;

private:
    QThread m_thread;
    std::shared_ptr<Worker> m_worker;
    quint16 m_port = 0;
};

} // namespace pelko::test
