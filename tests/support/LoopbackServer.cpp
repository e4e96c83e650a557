/*
 * Serves scripted HTTP answers on the loopback interface from a thread of its own. The Worker
 * lives on that thread with its sockets: serve() cuts requests out of the incoming bytes, and
 * answer() logs each one, picks its handler and writes the response with whatever delay, drop or
 * pacing it asks for. Routes, fallback, log, close callback and close count are shared with the
 * test's thread under the Worker's mutex. Handlers and the close callback run on the server
 * thread, so what they touch in a test needs its own protection.
 */
#include "support/LoopbackServer.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QPointer>
#include <QRegularExpression>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace pelko::test {

HttpResponse HttpResponse::text(int status, QByteArray body, QByteArray type)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", std::move(type)));
    return response;
}

HttpResponse HttpResponse::json(QByteArray body, int status)
{
    return text(status, std::move(body), "application/json");
}

HttpResponse HttpResponse::redirect(const QString &location, int status)
{
    HttpResponse response;
    response.status = status;
    response.headers.append(std::pair<QByteArray, QByteArray>("Location", location.toUtf8()));
    return response;
}

// Only responses with this flag go through applyRange; others ignore a Range header.
HttpResponse HttpResponse::file(QByteArray body, QByteArray type)
{
    HttpResponse response = text(200, std::move(body), std::move(type));
    response.acceptsRanges = true;
    return response;
}

// Adds without replacing, so a name given twice is sent twice, while headerValue finds the first.
HttpResponse &HttpResponse::withHeader(QByteArray name, QByteArray value)
{
    headers.append(std::pair<QByteArray, QByteArray>(std::move(name), std::move(value)));
    return *this;
}

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Codes outside the list still get a well-formed status line; the number carries the meaning.
    default: return "Status";
    }
}

QByteArray headerValue(const HttpResponse &response, const QByteArray &name)
{
    for (const auto &[key, value] : response.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Applies Range and If-Range to a resource response.
HttpResponse applyRange(const HttpRequest &request, HttpResponse response)
{
    response.headers.append(std::pair<QByteArray, QByteArray>("Accept-Ranges", "bytes"));
    const QByteArray range = request.header("range");
    // Only a plain 200 can become a partial answer; a scripted error keeps its status and body.
    if (range.isEmpty() || response.status != 200)
        return response;
    const QByteArray ifRange = request.header("if-range");
    if (!ifRange.isEmpty()) {
        const QByteArray etag = headerValue(response, "ETag");
        const QByteArray modified = headerValue(response, "Last-Modified");
        // The validator must equal the ETag or the Last-Modified value exactly. A response with
        // neither header is sent whole.
        if (ifRange != etag && ifRange != modified)
            return response; // changed: the whole resource
    }
    // Takes a single range. A list such as "bytes=0-1,5-6" does not match and gets the whole
    // resource with 200.
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto match = pattern.match(QString::fromLatin1(range));
    const qint64 total = response.body.size();
    if (!match.hasMatch())
        return response;
    // A start of -1 marks a missing first number, and a missing last number means up to the end.
    qint64 start = match.captured(1).isEmpty() ? -1 : match.captured(1).toLongLong();
    qint64 end = match.captured(2).isEmpty() ? total - 1 : match.captured(2).toLongLong();
    if (start < 0) { // suffix range
        // Here the second number is a length, not a position: "bytes=-500" of 2000 bytes gives
        // 1500 to 1999. A length above the total starts at 0.
        start = std::max<qint64>(0, total - end);
        end = total - 1;
    }
    // For 2000 bytes "bytes=2000-" is refused, since 1999 is the last position. The refusal is a
    // new response, so the body and headers of the resource do not go with it.
    if (start >= total || start > end) {
        HttpResponse refused;
        refused.status = 416;
        refused.headers.append(std::pair<QByteArray, QByteArray>("Content-Range", "bytes */" + QByteArray::number(total)));
        return refused;
    }
    // An end past the resource is cut back: "bytes=1900-5000" of 2000 bytes sends 1900 to 1999,
    // which is 100 bytes because both ends are included.
    end = std::min(end, total - 1);
    response.status = 206;
    response.headers.append({"Content-Range", "bytes " + QByteArray::number(start) + '-' + QByteArray::number(end) +
                                                  '/' + QByteArray::number(total)});
    response.body = response.body.mid(start, end - start + 1);
    return response;
}

} // namespace

// The mutex guards the fields from routes to closed; the server pointer is used only on the
// worker's thread.
struct LoopbackServer::Worker : QObject {
    mutable QMutex mutex;
    QMap<QString, Handler> routes;
    Handler fallback;
    QList<HttpRequest> log;
    std::function<void()> onClosed;
    int closed = 0;
    QTcpServer *server = nullptr;

    // Must run on the worker's thread, so that the server and the sockets it makes belong there.
    // Port 0 lets the system choose a free port, which keeps parallel tests apart.
    void start(quint16 &port)
    {
        server = new QTcpServer(this);
        server->listen(QHostAddress::LocalHost, 0);
        port = server->serverPort();
        connect(server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied.
            while (QTcpSocket *socket = server->nextPendingConnection())
                serve(socket);
        });
    }

    void serve(QTcpSocket *socket)
    {
        // Holds bytes between reads, as a request may arrive in pieces; it lives as long as the
        // connection's read handler.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::disconnected, this, [this] {
            std::function<void()> callback;
            {
                QMutexLocker lock(&mutex);
                ++closed;
                // Copied under the lock and called after it is released, so the callback can ask
                // closedConnections() without deadlocking on this mutex.
                callback = onClosed;
            }
            if (callback)
                callback();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            *buffer += socket->readAll();
            // Loops because one read may bring several requests; an incomplete one stays in the
            // buffer and is parsed again from its start at the next read.
            while (true) {
                const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
                if (headerEnd < 0)
                    return;
                HttpRequest request;
                // Splitting at the line feed leaves a carriage return on each line, which the
                // trimming removes. Names are stored in lower case, so lookups must use lower case
                // too.
                const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
                const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
                request.method = first.value(0);
                request.path = QString::fromUtf8(first.value(1));
                for (qsizetype i = 1; i < lines.size(); ++i) {
                    const qsizetype colon = lines[i].indexOf(':');
                    if (colon > 0)
                        request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
                }
                // Without a Content-Length this is 0, and the request ends with its headers.
                const qint64 length = request.header("content-length").toLongLong();
                if (buffer->size() < headerEnd + 4 + length)
                    return;
                request.body = buffer->mid(headerEnd + 4, length);
                buffer->remove(0, headerEnd + 4 + length);
                answer(socket, request);
            }
        });
    }

    void answer(QTcpSocket *socket, const HttpRequest &request)
    {
        Handler handler;
        {
            QMutexLocker lock(&mutex);
            log.append(request);
            // Routes match without the query: "/a?x=1" finds "/a". The log keeps the full path.
            const QString path = request.path.section(QLatin1Char('?'), 0, 0);
            // The handler is copied out and runs without the lock, so it may add routes or read
            // the log itself.
            handler = routes.value(path, fallback);
        }
        HttpResponse response = handler ? handler(request) : HttpResponse::text(404, "not found");
        if (response.acceptsRanges)
            response = applyRange(request, std::move(response));
        // The client may hang up while a delayed answer waits, and the socket is then deleted.
        QPointer<QTcpSocket> guard(socket);
        const auto send = [this, guard, request, response] {
            if (!guard)
                return;
            if (response.dropWithoutAnswer) {
                guard->abort();
                return;
            }
            QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
            bool hasLength = false;
            for (const auto &[name, value] : response.headers) {
                head += name + ": " + value + "\r\n";
                hasLength |= name.compare("Content-Length", Qt::CaseInsensitive) == 0;
            }
            // A generated body takes precedence: the drop, close and pacing settings further down
            // are not looked at.
            if (response.generatedBodyBytes >= 0) {
                head += response.chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                                         : "Content-Length: " + QByteArray::number(response.generatedBodyBytes) + "\r\n";
                guard->write(head + "\r\n");
                generate(guard, response.body.isEmpty() ? QByteArray(65536, 'x') : response.body,
                         response.generatedBodyBytes, response.chunked);
                return;
            }
            // Without a length the client can tell the end of the body only by the close. A length
            // set by the handler is left as it is, even when it differs from the body.
            if (response.untilClose)
                head += "Connection: close\r\n";
            else if (!hasLength)
                head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            head += "\r\n";
            guard->write(head);
            // The length header above still gives the size of the full body, though HEAD gets none
            // of it.
            QByteArray body = request.method == "HEAD" ? QByteArray() : response.body;
            // The header has promised the whole body: with 1000 bytes and a drop after 300, the
            // client reads a length of 1000 and gets 300. A limit at or above the size drops
            // nothing.
            if (response.dropAfterBodyBytes >= 0 && response.dropAfterBodyBytes < body.size()) {
                guard->write(body.left(response.dropAfterBodyBytes));
                guard->flush();
                if (response.resetOnDrop)
                    resetOnceWritten(guard);
                else
                    guard->disconnectFromHost();
                return;
            }
            if (response.bytesPerSecond > 0) {
                trickle(guard, body, response.bytesPerSecond);
                return;
            }
            guard->write(body);
            if (response.untilClose)
                guard->disconnectFromHost();
        };
        // The wait is a timer, so other connections are served meanwhile; it is tied to the socket
        // and ends with it.
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, socket, send);
        else
            send();
    }

    // Resets the connection once what was written has left for the client: a zero linger
    // makes the close send RST instead of FIN.
    static void resetOnceWritten(QPointer<QTcpSocket> socket)
    {
        // Called once directly and again after each write; it does nothing until the socket's
        // buffer is empty, as an abort would throw away what is left there.
        const auto reset = [socket] {
            if (!socket || socket->bytesToWrite() > 0)
                return;
            const ::linger zero{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &zero, sizeof zero);
            socket->abort();
        };
        connect(socket.data(), &QTcpSocket::bytesWritten, socket.data(), reset);
        reset();
    }

    // Writes `total` bytes of `piece` repeated, topping the socket up as it drains.
    void generate(QPointer<QTcpSocket> socket, QByteArray piece, qint64 total, bool chunked)
    {
        // Both counters are shared, because the direct call and the signal connection use separate
        // copies of the function.
        auto sent = std::make_shared<qint64>(0);
        auto ended = std::make_shared<bool>(false);
        const auto pump = [socket, piece, total, chunked, sent, ended] {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState || *ended)
                return;
            // Stops filling at about 1 MiB waiting, so a huge body never sits in memory. A total
            // of 200000 goes out as three pieces of 65536 and one of 3392.
            while (socket->bytesToWrite() < 1024 * 1024 && *sent < total) {
                const qint64 n = std::min<qint64>(piece.size(), total - *sent);
                // Each chunk starts with its size in hexadecimal: 65536 is written as 10000.
                if (chunked)
                    socket->write(QByteArray::number(n, 16) + "\r\n" + piece.left(n) + "\r\n");
                else
                    socket->write(piece.left(n));
                *sent += n;
            }
            // The flag keeps later write signals from sending the closing chunk again. A total of
            // 0 reaches this at once.
            if (*sent >= total) {
                *ended = true;
                if (chunked)
                    socket->write("0\r\n\r\n");
            }
        };
        connect(socket.data(), &QTcpSocket::bytesWritten, socket.data(), pump);
        pump();
    }

    void trickle(QPointer<QTcpSocket> socket, QByteArray body, int bytesPerSecond)
    {
        auto remaining = std::make_shared<QByteArray>(std::move(body));
        auto *timer = new QTimer(socket.data());
        // Twenty ticks a second: 1000 bytes per second become 50 bytes every 50 ms. Rates below 20
        // still send one byte a tick, so 20 a second is the slowest pace.
        const int chunk = std::max(1, bytesPerSecond / 20);
        connect(timer, &QTimer::timeout, socket.data(), [socket, remaining, timer, chunk] {
            if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
                timer->stop();
                return;
            }
            socket->write(remaining->left(chunk));
            remaining->remove(0, chunk);
            if (remaining->isEmpty())
                timer->stop();
        });
        timer->start(50);
    }
};

LoopbackServer::LoopbackServer() : m_worker(std::make_shared<Worker>())
{
    m_thread.setObjectName(QStringLiteral("LoopbackServer"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    QSemaphore ready;
    // Queued to run on the new thread. Waiting below keeps the semaphore alive for the call and
    // makes the port known before the constructor returns.
    QMetaObject::invokeMethod(m_worker.get(), [this, &ready] {
        m_worker->start(m_port);
        ready.release();
    }, Qt::QueuedConnection);
    ready.acquire();
}

LoopbackServer::~LoopbackServer()
{
    QSemaphore done;
    QMetaObject::invokeMethod(m_worker.get(), [this, &done] {
        // Children of the worker (server, sockets) go with it on its own thread.
        const auto children = m_worker->children();
        // Sockets and server must be deleted on the thread they live on, while its event loop
        // still runs; the thread is therefore stopped only after this has finished. The loop goes
        // over a copy, as each deletion changes the worker's own list.
        for (QObject *child : children)
            delete child;
        done.release();
    }, Qt::QueuedConnection);
    done.acquire();
    m_thread.quit();
    m_thread.wait();
}

QUrl LoopbackServer::url(const QString &path) const
{
    // The path needs its leading slash. It is filled in last, so percent escapes in it are not
    // taken for place markers.
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

void LoopbackServer::route(const QString &path, Handler handler)
{
    QMutexLocker lock(&m_worker->mutex);
    // A path already routed gets the new handler from its next request on.
    m_worker->routes.insert(path, std::move(handler));
}

void LoopbackServer::route(const QString &path, HttpResponse response)
{
    // The response is kept in the handler and copied for each request, so every call gets the same
    // answer.
    route(path, [response](const HttpRequest &) { return response; });
}

void LoopbackServer::setFallback(Handler handler)
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->fallback = std::move(handler);
}

QList<HttpRequest> LoopbackServer::requests() const
{
    QMutexLocker lock(&m_worker->mutex);
    // Returns a copy, which later requests do not change.
    return m_worker->log;
}

QList<HttpRequest> LoopbackServer::requestsTo(const QString &path) const
{
    QList<HttpRequest> matching;
    for (const HttpRequest &request : requests()) {
        // The path to look for must have no query, since the query is cut off the logged one
        // before comparing.
        if (request.path.section(QLatin1Char('?'), 0, 0) == path)
            matching.append(request);
    }
    return matching;
}

void LoopbackServer::setOnConnectionClosed(std::function<void()> callback)
{
    QMutexLocker lock(&m_worker->mutex);
    // A callback already copied out for a closing connection may still run after this returns.
    m_worker->onClosed = std::move(callback);
}

int LoopbackServer::closedConnections() const
{
    QMutexLocker lock(&m_worker->mutex);
    // Counts from the server's start, whichever side closed; clearLog() does not reset it.
    return m_worker->closed;
}

void LoopbackServer::clearLog()
{
    QMutexLocker lock(&m_worker->mutex);
    m_worker->log.clear();
}

} // namespace pelko::test
