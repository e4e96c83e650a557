/*
 * Checks the test HTTP server itself, because the download tests rely on its ranges, validators
 * and deliberate cuts. A small client writes each request by hand on a new socket and parses the
 * raw answer, so that no HTTP library can retry, follow a redirect or hide a short body. The tests
 * set routes, fetch them and compare status, headers and body.
 */
#include "support/LoopbackServer.h"

#include <QTcpSocket>

#include <gtest/gtest.h>

using pelko::test::HttpRequest;
using pelko::test::HttpResponse;
using pelko::test::LoopbackServer;

namespace {

struct Answer {
    int status = 0;
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;
    // Set when the connection closes, or stays silent for 3 s, before the answer is complete.
    bool closedEarly = false;
};

// A plain HTTP/1.1 exchange over one connection, so the test sees exactly what the server sent.
Answer fetch(const LoopbackServer &server, const QByteArray &path, const QList<QByteArray> &headers = {},
             const QByteArray &method = "GET")
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), server.port());
    EXPECT_TRUE(socket.waitForConnected(3000));
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (const QByteArray &header : headers)
        request += header + "\r\n";
    socket.write(request + "\r\n");
    QByteArray data;
    Answer answer;
    qsizetype headerEnd = -1;
    qint64 length = -1;
    while (true) {
        // Runs once, when the blank line after the headers has arrived; until then headerEnd stays
        // at -1.
        if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = data.left(headerEnd).split('\n');
            // value() gives an empty default for a missing part, so a malformed status line yields
            // status 0.
            answer.status = lines.value(0).split(' ').value(1).toInt();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                // Splitting at line feeds leaves a carriage return at the end of each line, which
                // trimmed() removes.
                answer.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            // A HEAD answer names a length but carries no body, so none is waited for. Without a
            // Content-Length the value is -1 and reading goes on until the connection ends.
            length = method == "HEAD" ? 0 : answer.headers.value("content-length", "-1").toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n", which belongs to neither the headers nor the body.
        if (headerEnd >= 0 && length >= 0 && data.size() - headerEnd - 4 >= length)
            break;
        if (!socket.waitForReadyRead(3000)) {
            answer.closedEarly = true;
            break;
        }
        data += socket.readAll();
    }
    if (headerEnd >= 0)
        answer.body = data.mid(headerEnd + 4, length >= 0 ? length : -1);
    return answer;
}

} // namespace

TEST(LoopbackServer, ServesRangesAndRefusesOnesPastTheEnd)
{
    LoopbackServer server;
    server.route(QStringLiteral("/r"), HttpResponse::file("0123456789"));
    Answer whole = fetch(server, "/r");
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.body, QByteArray("0123456789"));

    Answer tail = fetch(server, "/r", {"Range: bytes=4-"});
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.headers.value("content-range"), QByteArray("bytes 4-9/10"));
    EXPECT_EQ(tail.body, QByteArray("456789"));

    // A range without a start counts from the end: the last 3 of 10 bytes are offsets 7 to 9.
    Answer suffix = fetch(server, "/r", {"Range: bytes=-3"});
    EXPECT_EQ(suffix.status, 206);
    EXPECT_EQ(suffix.body, QByteArray("789"));

    // Offset 10 is the first one past the end, as the last byte is at 9. The 416 still tells the
    // total, which a client can compare with what it has.
    Answer past = fetch(server, "/r", {"Range: bytes=10-"});
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.headers.value("content-range"), QByteArray("bytes */10"));
    EXPECT_TRUE(past.body.isEmpty());
}

TEST(LoopbackServer, IfRangeGivesTheWholeResourceWhenItChanged)
{
    LoopbackServer server;
    server.route(QStringLiteral("/r"),
                 HttpResponse::file("abcdef").withHeader("ETag", "\"e1\"").withHeader("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT"));
    // If-Range may carry either the ETag or the date. When it matches, the range is served;
    // otherwise the whole resource comes with 200.
    EXPECT_EQ(fetch(server, "/r", {"Range: bytes=2-", "If-Range: \"e1\""}).status, 206);
    EXPECT_EQ(fetch(server, "/r", {"Range: bytes=2-", "If-Range: Mon, 01 Jan 2024 00:00:00 GMT"}).status, 206);
    Answer changed = fetch(server, "/r", {"Range: bytes=2-", "If-Range: \"e0\""});
    EXPECT_EQ(changed.status, 200);
    EXPECT_EQ(changed.body, QByteArray("abcdef"));
}

TEST(LoopbackServer, RedirectsLogsAndDrops)
{
    LoopbackServer server;
    server.route(QStringLiteral("/from"), HttpResponse::redirect(QStringLiteral("/to"), 301));
    Answer redirect = fetch(server, "/from?x=1");
    EXPECT_EQ(redirect.status, 301);
    EXPECT_EQ(redirect.headers.value("location"), QByteArray("/to"));
    // The log is searched by path without the query, while the logged path keeps it.
    EXPECT_EQ(server.requestsTo(QStringLiteral("/from")).size(), 1);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/from")).first().path, QStringLiteral("/from?x=1"));

    HttpResponse cut = HttpResponse::file("0123456789");
    // The header still announces 10 bytes, so after 4 of them the client is left waiting and
    // reports an early close.
    cut.dropAfterBodyBytes = 4;
    server.route(QStringLiteral("/cut"), cut);
    Answer partial = fetch(server, "/cut");
    EXPECT_TRUE(partial.closedEarly);
    EXPECT_EQ(partial.body, QByteArray("0123"));

    HttpResponse silent;
    silent.dropWithoutAnswer = true;
    server.route(QStringLiteral("/silent"), silent);
    Answer none = fetch(server, "/silent");
    EXPECT_TRUE(none.closedEarly);
    EXPECT_EQ(none.status, 0);

    EXPECT_EQ(fetch(server, "/missing").status, 404);
    // The same route cuts its body for GET, but HEAD must still name the full length of 10.
    Answer head = fetch(server, "/cut", {}, "HEAD");
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.headers.value("content-length"), QByteArray("10"));
}
