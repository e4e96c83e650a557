// A child process for the bounds test: meets one hostile peer and prints one line of JSON
// with what came of it and its own peak resident size. The test runs it under an
// address-space cap, so that an unbounded buffer ends in an allocation failure, not a
// swapping machine. The replies read whole are met with a starved main thread, as on a loaded
// machine: it stops for a while, again and again, while the network thread and the server run on.
//
// Usage: pelko_hostile_peers download <bytes> | llm-endless | llm-huge | llm-models-endless |
//        cover-endless | filter-list-endless | library

#include "async/BlockingWait.h"
#include "blocker/BlockerNetwork.h"
#include "common/AppError.h"
#include "library/LibraryService.h"
#include "library/RemoteImageCache.h"
#include "model/MediaItemRecord.h"
#include "process/FileDownloader.h"
#include "support/LoopbackServer.h"
#include "translation/LLMClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace pelko;
using pelko::test::HttpResponse;
using pelko::test::LoopbackServer;

namespace {

qint64 peakResidentKiB()
{
    // On Linux ru_maxrss is in KiB and is a high-water mark: memory freed before this call still
    // counts, so a buffer that grew for a moment cannot hide.
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The body is given by its length alone, so a reply far larger than the address-space cap can be
// described without holding it here. Chunked HTTP framing announces no total size, so a client can
// only find out that such a reply is too long by counting what arrives.
HttpResponse generated(qint64 bytes, bool chunked)
{
    HttpResponse response = HttpResponse::json({});
    response.generatedBodyBytes = bytes;
    response.chunked = chunked;
    return response;
}

// Only AppError is turned into text here, as "error: " plus the user message that the parent
// matches by its start. Other exceptions pass through to main, which labels them "exception: ", so
// running out of memory is not mistaken for an orderly refusal.
QString llmOutcome(const HttpResponse &reply)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/chat/completions"), reply);
    LLMEndpoint endpoint;
    endpoint.provider = LLMProviderID::Custom;
    endpoint.baseURL = server.url(QStringLiteral("/v1")).toString();
    endpoint.model = QStringLiteral("m");
    try {
        blockingWait(LLMClient{endpoint}.complete({ChatMessage::user(QStringLiteral("U"))}, 0.2));
        return QStringLiteral("ok");
    } catch (const AppError &error) {
        return QStringLiteral("error: ") + error.userMessage();
    }
}

// Same scheme as llmOutcome for the model list; the base URL again ends in /v1, and the route
// served is that path plus /models.
QString modelListOutcome(const HttpResponse &reply)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/models"), reply);
    LLMEndpoint endpoint;
    endpoint.provider = LLMProviderID::Custom;
    endpoint.baseURL = server.url(QStringLiteral("/v1")).toString();
    endpoint.model = QStringLiteral("m");
    try {
        blockingWait(LLMClient{endpoint}.listModels());
        return QStringLiteral("ok");
    } catch (const AppError &error) {
        return QStringLiteral("error: ") + error.userMessage();
    }
}

QString coverOutcome(const HttpResponse &reply)
{
    LoopbackServer server;
    server.route(QStringLiteral("/cover.jpg"), reply);
    RemoteImageCache cache{QString()};
    // A cover that cannot be had comes back as an empty optional, so the outcome says "no image"
    // without a reason.
    const std::optional<QImage> image = blockingWait(cache.image(server.url(QStringLiteral("/cover.jpg"))));
    return image ? QStringLiteral("image") : QStringLiteral("no image");
}

QString filterListOutcome(const HttpResponse &reply)
{
    LoopbackServer server;
    server.route(QStringLiteral("/list.txt"), reply);
    // get is handed the dereferenced session, so this local keeps it alive until the blocking wait
    // is over.
    const auto session = BlockerNetwork::makeSession(std::nullopt);
    try {
        blockingWait(BlockerNetwork::get(*session, server.url(QStringLiteral("/list.txt")), {}, CancelToken()));
        return QStringLiteral("ok");
    } catch (const AppError &error) {
        return QStringLiteral("error: ") + error.userMessage();
    }
}

QString downloadOutcome(qint64 bytes, const QString &folder)
{
    LoopbackServer server;
    server.route(QStringLiteral("/big.bin"), generated(bytes, false));
    const QString destination = folder + QStringLiteral("/big.bin");
    try {
        blockingWait(FileDownloader::download(server.url(QStringLiteral("/big.bin")), destination));
    } catch (const AppError &error) {
        return QStringLiteral("error: ") + error.userMessage();
    }
    // Returning without an error is not enough: the length on disk must match too. If 200 bytes
    // were asked for and 150 arrived, the outcome is "short: 150". The size has to be read before
    // the file is removed.
    const qint64 size = QFileInfo(destination).size();
    QFile::remove(destination);
    return size == bytes ? QStringLiteral("ok") : QStringLiteral("short: %1").arg(size);
}

// Three good films beside a FIFO, a link to /dev/zero and a 300 MB file, each named "item.json".
QString libraryOutcome(const QString &folder, qint64 &elapsedMs)
{
    const QString root = LibraryService::create(folder + QStringLiteral("/Hostile"));
    for (int i = 1; i <= 3; ++i) {
        MediaItemRecord record;
        record.id = QUuid::createUuid();
        record.title = QStringLiteral("Good %1").arg(i);
        record.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60);
        QDir().mkpath(root + QStringLiteral("/Good %1").arg(i));
        QFile file(root + QStringLiteral("/Good %1/item.json").arg(i));
        file.open(QIODevice::WriteOnly);
        file.write(record.encode());
    }
    // Each folder holds a different trap for a reader: opening a FIFO that has no writer blocks,
    // /dev/zero never reaches an end, and the third is simply very long.
    for (const char *name : {"/FIFO", "/Zero", "/Huge"})
        QDir().mkpath(root + QLatin1String(name));
    ::mkfifo(QFile::encodeName(root + QStringLiteral("/FIFO/item.json")).constData(), 0600);
    ::symlink("/dev/zero", QFile::encodeName(root + QStringLiteral("/Zero/item.json")).constData());
    QFile huge(root + QStringLiteral("/Huge/item.json"));
    huge.open(QIODevice::WriteOnly);
    // resize sets the length to 300,000,000 bytes without any data being written from here.
    huge.resize(300LL * 1000 * 1000);
    huge.close();

    // The clock starts once the folders are built, so it measures opening and loading only.
    QElapsedTimer clock;
    clock.start();
    LibraryService library;
    library.open(root);
    blockingWait(library.waitForReload());
    elapsedMs = clock.elapsed();
    return QStringLiteral("films: %1").arg(library.items().size());
}

// Takes the main thread away for a second three times over, from its first turn on and 5 ms apart,
// whatever it is doing.
void starveMainThread(QTimer &timer)
{
    // A zero interval fires as soon as the event loop gets a turn, so the first stall comes early
    // in the wait.
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&timer, stalls = 0]() mutable {
        // Sleeping inside the slot blocks the event loop itself, so nothing else on the main
        // thread runs meanwhile.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        timer.setInterval(5);
        // The count lives in the mutable lambda and is raised before the comparison, so the third
        // stall stops the timer: about 3 × 1 s plus two gaps of 5 ms.
        if (++stalls == 3)
            timer.stop();
    });
    timer.start();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString scenario = arguments.value(0);
    const QString folder = QDir::tempPath();
    QString outcome;
    // Stays at -1 for scenarios that are not timed; libraryOutcome alone sets it.
    qint64 elapsedMs = -1;
    QTimer starver;
    // This only arms the timer. The stalls start when a scenario's wait lets the event loop run.
    if (scenario != QLatin1String("download") && scenario != QLatin1String("library"))
        starveMainThread(starver);
    try {
        if (scenario == QLatin1String("download"))
            outcome = downloadOutcome(arguments.value(1).toLongLong(), folder);
        else if (scenario == QLatin1String("llm-endless"))
            outcome = llmOutcome(generated(64LL * 1024 * 1024 * 1024, true));
        else if (scenario == QLatin1String("llm-huge"))
            outcome = llmOutcome(generated(1024LL * 1024 * 1024, false));
        else if (scenario == QLatin1String("llm-models-endless"))
            outcome = modelListOutcome(generated(64LL * 1024 * 1024 * 1024, true));
        else if (scenario == QLatin1String("cover-endless"))
            outcome = coverOutcome(generated(64LL * 1024 * 1024 * 1024, true));
        else if (scenario == QLatin1String("filter-list-endless"))
            outcome = filterListOutcome(generated(64LL * 1024 * 1024 * 1024, true));
        else if (scenario == QLatin1String("library"))
            outcome = libraryOutcome(folder, elapsedMs);
        else
            return 2;
    } catch (const std::exception &error) {
        // A failed allocation under the cap can end here as std::bad_alloc. The line is still
        // printed and the exit code is still 0, so the parent must judge by the outcome text.
        outcome = QStringLiteral("exception: ") + QString::fromLocal8Bit(error.what());
    }
    const QJsonObject line{{QStringLiteral("scenario"), scenario},
                           {QStringLiteral("outcome"), outcome},
                           {QStringLiteral("peakResidentKiB"), peakResidentKiB()},
                           {QStringLiteral("elapsedMs"), elapsedMs}};
    // The parent parses all of standard output as one JSON document, so nothing else may be
    // printed there.
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    return 0;
}
