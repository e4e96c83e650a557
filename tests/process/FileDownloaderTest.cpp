/*
 * Runs real downloads against a local HTTP server and checks both sides: the file that ends up on
 * disk and the requests the server logged. Bytes are collected in a staging file next to the
 * destination, and a later attempt continues from its size with a Range request. The tests script
 * the server's answers, such as cuts, resets, error codes and changed content, and then check
 * whether the downloader resumed, restarted, retried or gave up. Several of them write the staging
 * file beforehand to set the starting point.
 */
#include "process/FileDownloader.h"

#include "common/FileSystemError.h"
#include "process/DownloadErrors.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace pelko;
using test::HttpRequest;
using test::HttpResponse;
using test::LoopbackServer;

namespace {

// Repeats the alphabet, so that bytes joined at a wrong offset show up in a comparison: byte 2000,
// for example, is 'y', because 2000 % 26 = 24.
QByteArray payload(int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char('a' + i % 26));
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces what the file held before, so a test can write the same staging path twice.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// Each test gets a new fixture object, and with it its own server and request log.
class FileDownloaderTest : public ::testing::Test {
protected:
    QString destination = test::TestEnvironment::makeFolder(QStringLiteral("downloads")) + QStringLiteral("/video.mp4");
    LoopbackServer server;
    // Four attempts in all, with waits built from a 40 ms unit: a test that uses up its retries
    // waits about 80 + 160 + 320 = 560 ms.
    DownloadOptions fast{4, std::chrono::milliseconds(40), std::chrono::milliseconds(60000)};

    // Blocks until the download is over. A failed or cancelled download comes out as an exception,
    // which the tests catch by type.
    void download(DownloadProgress progress = {}, CancelToken token = {})
    {
        test::await(FileDownloader::download(server.url(QStringLiteral("/file")), destination, std::move(progress), token, fast));
    }
};

} // namespace

TEST_F(FileDownloaderTest, DownloadsThroughTheStagingFile)
{
    const QByteArray body = payload(100000);
    server.route(QStringLiteral("/file"), HttpResponse::file(body));
    // A file already stands at the destination, so the download also has to replace it.
    writeFile(destination, "old");
    QList<std::pair<std::int64_t, std::int64_t>> reports;
    download([&](std::int64_t received, std::int64_t expected) { reports.append({received, expected}); });
    EXPECT_EQ(readFile(destination), body);
    EXPECT_FALSE(QFile::exists(FileDownloader::partialPath(destination)));
    ASSERT_FALSE(reports.isEmpty());
    // The last report must show the full size on both sides, received and expected.
    EXPECT_EQ(reports.last(), (std::pair<std::int64_t, std::int64_t>{100000, 100000}));
    EXPECT_FALSE(server.requests().first().headers.contains("range"));
}

// A broken transfer is continued by a second request, and the two parts together must give the
// exact body.
TEST_F(FileDownloaderTest, ResumesWithRangeAndIfRange)
{
    const QByteArray body = payload(5000);
    server.route(QStringLiteral("/file"), HttpResponse::file(body).withHeader("ETag", "\"v1\""));
    // First attempt breaks after 2000 bytes; the second resumes.
    int calls = 0;
    server.route(QStringLiteral("/file"), [&](const HttpRequest &) {
        HttpResponse response = HttpResponse::file(body).withHeader("ETag", "\"v1\"");
        // Only the first answer is cut. The handler counts its calls because both requests go to
        // the same path.
        if (++calls == 1)
            response.dropAfterBodyBytes = 2000;
        return response;
    });
    download();
    EXPECT_EQ(readFile(destination), body);
    const auto requests = server.requestsTo(QStringLiteral("/file"));
    ASSERT_EQ(requests.size(), 2);
    // The range starts at the number of staged bytes: 2000 arrived, at offsets 0 to 1999, so the
    // next one wanted is 2000.
    EXPECT_EQ(requests.at(1).header("range"), QByteArray("bytes=2000-"));
    // The ETag of the first answer goes back as If-Range. Without it, a resource that had changed
    // in between would be joined to the old bytes.
    EXPECT_EQ(requests.at(1).header("if-range"), QByteArray("\"v1\""));
}

// 1000 bytes of the old content are staged when the resource changes. The date in If-Range no
// longer matches, so the server sends all 4000 new bytes, which must replace the staged ones;
// appending them would give 5000 bytes of mixed content.
TEST_F(FileDownloaderTest, AChangedResourceRestartsFromZero)
{
    const QByteArray first = payload(3000);
    const QByteArray changed = QByteArray(4000, 'z');
    int calls = 0;
    server.route(QStringLiteral("/file"), [&](const HttpRequest &) {
        if (++calls == 1) {
            HttpResponse response = HttpResponse::file(first).withHeader("Last-Modified", "Mon, 01 Jan 2024 00:00:00 GMT");
            response.dropAfterBodyBytes = 1000;
            return response;
        }
        return HttpResponse::file(changed).withHeader("Last-Modified", "Tue, 02 Jan 2024 00:00:00 GMT");
    });
    download();
    EXPECT_EQ(readFile(destination), changed);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/file")).at(1).header("if-range"),
              QByteArray("Mon, 01 Jan 2024 00:00:00 GMT"));
}

// With all 800 bytes staged, the request asks for what follows offset 800 and gets a 416 that
// names a total of 800. The sizes agree, so the staging file becomes the result without a body
// being sent.
TEST_F(FileDownloaderTest, A416CountsAsCompleteOnlyWhenTheTotalMatches)
{
    const QByteArray body = payload(800);
    server.route(QStringLiteral("/file"), HttpResponse::file(body));
    writeFile(FileDownloader::partialPath(destination), body);
    QList<std::pair<std::int64_t, std::int64_t>> reports;
    download([&](std::int64_t received, std::int64_t expected) { reports.append({received, expected}); });
    EXPECT_EQ(readFile(destination), body);
    EXPECT_EQ(reports.last(), (std::pair<std::int64_t, std::int64_t>{800, 800}));

    // A staging file longer than the resource is not complete: it restarts from zero.
    QFile::remove(destination);
    writeFile(FileDownloader::partialPath(destination), payload(900));
    // The log still holds the requests of the first half, which would spoil the count below.
    server.clearLog();
    download();
    EXPECT_EQ(readFile(destination), body);
    const auto requests = server.requestsTo(QStringLiteral("/file"));
    // The first request asks from offset 900 and is refused with a total of 800. As 900 is not
    // 800, the second request starts over without a range.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests.at(1).headers.contains("range"));
}

TEST_F(FileDownloaderTest, RetriesServerErrorsWithGrowingWaits)
{
    QMutex mutex;
    QList<qint64> times;
    QElapsedTimer clock;
    clock.start();
    server.route(QStringLiteral("/file"), [&](const HttpRequest &) {
        QMutexLocker lock(&mutex);
        times.append(clock.elapsed());
        return HttpResponse::text(503, "busy");
    });
    // Caught by hand instead of with EXPECT_THROW, because the status code and the message are
    // checked too. The message names the host without port or path.
    try {
        download();
        FAIL() << "no error";
    } catch (const HttpStatusError &error) {
        EXPECT_EQ(error.statusCode(), 503);
        EXPECT_EQ(error.userMessage(), QStringLiteral("下载失败：HTTP 503（127.0.0.1）"));
    }
    ASSERT_EQ(times.size(), 4);
    // Waits of 2, 4 and 8 units (40 ms here).
    EXPECT_GE(times[1] - times[0], 72); // coarse timers may fire 5 % early
    // The lower bounds are 90 % of the planned waits: 144 of 160 ms here and 288 of 320 ms below.
    EXPECT_GE(times[2] - times[1], 144);
    EXPECT_GE(times[3] - times[2], 288);
    EXPECT_LT(times[3] - times[2], 2000);
    // The delay is the unit times two to the power of the attempt, capped at 16 units: attempt 1
    // gives 2 s, attempt 4 gives 16 s, and attempt 9 stays at 16 s instead of 512 s.
    EXPECT_EQ(FileDownloader::retryDelay(1, std::chrono::seconds(1)), std::chrono::seconds(2));
    EXPECT_EQ(FileDownloader::retryDelay(4, std::chrono::seconds(1)), std::chrono::seconds(16));
    EXPECT_EQ(FileDownloader::retryDelay(9, std::chrono::seconds(1)), std::chrono::seconds(16));
}

// A 404 ends the download after one request, unlike the 503 above, which uses all four attempts.
TEST_F(FileDownloaderTest, DoesNotRetryAClientError)
{
    server.route(QStringLiteral("/file"), HttpResponse::text(404, "gone"));
    EXPECT_THROW(download(), HttpStatusError);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/file")).size(), 1);
}

// Nothing is staged, yet the answer claims to start at offset 5. Those bytes cannot be placed, so
// the attempt is thrown away. After four such answers the download fails and leaves no staged
// bytes that a later run would resume from.
TEST_F(FileDownloaderTest, ARangeThatDoesNotContinueRestartsUntilAttemptsRunOut)
{
    server.route(QStringLiteral("/file"), [](const HttpRequest &) {
        return HttpResponse::text(206, "xxxxx").withHeader("Content-Range", "bytes 5-9/10");
    });
    EXPECT_THROW(download(), DownloadRestartError);
    EXPECT_EQ(server.requestsTo(QStringLiteral("/file")).size(), 4);
    EXPECT_FALSE(FileDownloader::partialSize(destination).has_value());
}

namespace {

struct UnannouncedBody {
    const char *name;
    bool firstIsReset;  // the first answer is cut by a reset a third of the way in
    bool servesRanges;
    // An empty entry stands for a request without a Range header.
    QList<QByteArray> ranges; // asked for, in order
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in Test a second time.
class BodyWithoutLength : public FileDownloaderTest, public ::testing::WithParamInterface<UnannouncedBody> {};

} // namespace

// A body whose length is not announced ends with its connection, and a reset there reads as a
// clean end: what follows the staged bytes is asked for before the file is taken as whole.
TEST_P(BodyWithoutLength, IsConfirmedByAskingForWhatFollows)
{
    const UnannouncedBody &c = GetParam();
    const QByteArray body = payload(30000);
    int calls = 0;
    server.route(QStringLiteral("/file"), [&](const HttpRequest &) {
        HttpResponse response = HttpResponse::file(body);
        response.acceptsRanges = c.servesRanges;
        response.untilClose = true;
        if (++calls == 1 && c.firstIsReset) {
            // 30000 / 3 = 10000 bytes get through, which is why the resumed request is expected to
            // ask for "bytes=10000-".
            response.dropAfterBodyBytes = body.size() / 3;
            response.resetOnDrop = true;
        }
        return response;
    });
    download();
    // Compared inside EXPECT_TRUE so that a failure prints the size and not two bodies of 30000
    // bytes.
    EXPECT_TRUE(readFile(destination) == body) << c.name << ": " << readFile(destination).size() << " bytes";
    EXPECT_FALSE(QFile::exists(FileDownloader::partialPath(destination))) << c.name;
    // What was asked, in order. A request may reach the server twice in a row: a connection the
    // server has just closed can take it and be resent, or fail and be retried as it was.
    QList<QByteArray> ranges;
    for (const HttpRequest &request : server.requestsTo(QStringLiteral("/file"))) {
        // Equal neighbours are merged into one. The check for an empty list comes first because
        // last() needs at least one element.
        if (ranges.isEmpty() || ranges.last() != request.header("range"))
            ranges << request.header("range");
    }
    EXPECT_EQ(ranges, c.ranges) << c.name;
}

// The name of each case becomes part of the test's name, so it may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Ends, BodyWithoutLength,
    ::testing::Values(UnannouncedBody{"resetThenResumed", true, true, {"", "bytes=10000-"}},
                      UnannouncedBody{"wholeConfirmedBy416", false, true, {"", "bytes=30000-"}},
                      // A server that does not resume cannot confirm: its body is taken as it came.
                      UnannouncedBody{"wholeFromAServerWithoutRanges", false, false, {"", "bytes=30000-"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A staging file of zero bytes counts as none: partialSize() gives no value and the request asks
// for the whole resource.
TEST_F(FileDownloaderTest, AnEmptyStagingFileSendsNoRange)
{
    writeFile(FileDownloader::partialPath(destination), {});
    EXPECT_FALSE(FileDownloader::partialSize(destination).has_value());
    server.route(QStringLiteral("/file"), HttpResponse::file("abc"));
    download();
    EXPECT_FALSE(server.requests().first().headers.contains("range"));
}

TEST_F(FileDownloaderTest, CancellingKeepsTheStagingFile)
{
    HttpResponse slow = HttpResponse::file(payload(200000));
    // 200000 bytes at 20000 per second take about 10 s, so the cancellation lands well inside the
    // transfer.
    slow.bytesPerSecond = 20000;
    server.route(QStringLiteral("/file"), slow);
    CancelSource source;
    bool cancelled = false;
    EXPECT_THROW(download([&](std::int64_t received, std::int64_t) {
        // Waits until some bytes have arrived, since the test expects staged data afterwards, and
        // cancels just once however many reports follow.
        if (received > 0 && !cancelled) {
            cancelled = true;
            source.cancel();
        }
    }, source.token()), CancelledError);
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_TRUE(FileDownloader::partialSize(destination).has_value());
    // Cancelling leaves the staged bytes for a later resume; dropping them takes this separate
    // call.
    FileDownloader::removePartialFile(destination);
    EXPECT_FALSE(QFile::exists(FileDownloader::partialPath(destination)));
}

// A staging name that is not a regular file (a FIFO, a folder, or a link that points out of the
// folder) is never written through and never waited on: the download fails at once and says so,
// and what stands there is left as it was.
TEST_F(FileDownloaderTest, AStagingNameThatIsNoRegularFileIsRefusedAndLeftAlone)
{
    server.route(QStringLiteral("/file"), HttpResponse::file(payload(1000)));
    const QString partial = FileDownloader::partialPath(destination);
    const QString outside = test::TestEnvironment::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("/kept.txt");
    writeFile(outside, "not the program's");
    const struct {
        const char *name;
        // The ASSERT macros return from the function they stand in, so they need one that returns
        // void. A failure here leaves only the lambda, not the test.
        std::function<void()> make;
    } cases[] = {
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(partial).constData(), 0644), 0); }},
        {"folder", [&] { ASSERT_TRUE(QDir().mkpath(partial)); }},
        {"link", [&] { ASSERT_TRUE(QFile::link(outside, partial)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        EXPECT_FALSE(FileDownloader::partialSize(destination).has_value());
        try {
            download();
            ADD_FAILURE() << "downloaded through the staging name";
        } catch (const FileSystemError &error) {
            EXPECT_TRUE(error.userMessage().contains(QStringLiteral("不是普通文件"))) << error.userMessage().toStdString();
            EXPECT_TRUE(error.userMessage().contains(partial)) << error.userMessage().toStdString();
        }
        EXPECT_FALSE(QFile::exists(destination));
        // exists() follows a link to its target, so isSymLink() is asked as well to see the link
        // itself.
        EXPECT_TRUE(QFileInfo(partial).exists() || QFileInfo(partial).isSymLink());
        EXPECT_EQ(readFile(outside), "not the program's");
        // isDir() follows links too. Only a real folder is removed with its contents; a link is
        // removed as a single name.
        if (QFileInfo(partial).isDir() && !QFileInfo(partial).isSymLink())
            QDir(partial).removeRecursively();
        else
            QFile::remove(partial);
    }
}
