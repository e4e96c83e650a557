/*
 * Drives a speech model store through its folder scan, downloads, failures, cancelling and
 * deletion, then runs the pelkoctl tool against the same kind of server. A store test builds a
 * StoreFixture, whose callbacks let it change the endpoint and observe the chosen model while the
 * store is alive. Download tests route the model's path on a LoopbackServer, await
 * ensureInstalled(), then compare the store's state with the files on disk and, for resumes, with
 * the logged requests. Files a test writes into the folder itself are followed by refresh() before
 * the store is used. The tool tests see only the exit code, the standard error text and the files
 * left behind.
 */
#include "speech/SpeechModelStore.h"

#include "platform/AppDirectories.h"
#include "support/LoopbackServer.h"
#include "support/SpeechModelFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <atomic>

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::HttpResponse;
using pelko::test::LoopbackServer;

namespace {

// The ASSERT returns from this helper alone: a failed open marks the test as failed, but the
// caller carries on. Empty bytes still create the file, and the QFile closes on return, so the
// contents are on disk before the next refresh().
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A whisper model file of at least `size` bytes.
QByteArray modelBytes(int size)
{
    // The pattern repeats every 251 bytes, which matches no power-of-two block size, so a chunk
    // written at the wrong offset shows up in a comparison. Weight byte 300, for example, is 300 %
    // 251 = 49, not the 0 the weights begin with.
    QByteArray weights;
    for (int i = 0; i < size; ++i)
        weights.append(char(i % 251));
    return test::SpeechModelFixtures::whisperModelBytes(weights);
}

// Members are initialised in the order declared, so folder must stay above store, which takes it
// as an argument. The callbacks capture this, so a fixture has to stay where it was built and must
// not be copied or moved.
struct StoreFixture {
    // Tests that download replace this with the loopback address first; one that leaves it alone
    // must not start a transfer.
    QString endpoint = "https://huggingface.co";
    QString chosen;
    QString folder = test::TestEnvironment::makeFolder("models");
    SpeechModelStore store{SpeechModelSettings{[this] { return endpoint; }, [this] { return chosen; },
                                               [this](const QString &id) { chosen = id; }},
                           folder};

    Task<> downloadAndWait(const SpeechModel &model)
    {
        co_await store.ensureInstalled(model);
    }
};

// Relies on the order of SpeechModel::all(): the tests look the first two entries up under the ids
// "tiny" and "base", so reordering that list breaks them.
const SpeechModel &tiny() { return SpeechModel::all().at(0); }
const SpeechModel &base() { return SpeechModel::all().at(1); }

} // namespace

TEST(SpeechModelStore, RefreshFindsModelsWithTheirMagicAndNonEmptyPartials)
{
    StoreFixture f;
    writeFile(f.folder + "/ggml-tiny.bin", modelBytes(64));
    writeFile(f.folder + "/ggml-base.bin.part", QByteArray(1000, 'x'));
    // An HTML page saved under a model's name has no model magic, so it must stay out of the
    // installed list.
    writeFile(f.folder + "/ggml-small.bin", "<!DOCTYPE html><html>rate limited</html>");
    // A partial with no bytes offers nothing to resume, so it gets no entry in partialBytes().
    writeFile(f.folder + "/ggml-medium.bin.part", {});
    writeFile(f.folder + "/ggml-large-v3.bin", QByteArray("lmgg") + QByteArray(60, '\x7f')); // the magic alone
    writeFile(f.folder + "/ggml-large-v3-turbo.bin", modelBytes(64) + QByteArray(2000, '\x7f')); // damaged after the header
    writeFile(f.folder + "/MOSS-Transcribe-Diarize-Q8_0.gguf", "GGUF\x03\0\0\0");
    // This partial is not empty, yet the expected hash holds only "base": a partial beside an
    // installed model is not reported.
    writeFile(f.folder + "/MOSS-Transcribe-Diarize-Q8_0.gguf.part", "GGUF");
    f.store.refresh();
    EXPECT_EQ(f.store.installedModelIDList(), QStringList({"tiny", "moss-q8_0"}));
    EXPECT_EQ(f.store.partialBytes(), (QHash<QString, qint64>{{"base", 1000}}));
}

TEST(SpeechModelStore, DownloadResumesFromThePartialFileAndInstalls)
{
    LoopbackServer server;
    const QByteArray body = modelBytes(5000);
    HttpResponse response = HttpResponse::file(body);
    response.acceptsRanges = true;
    server.route("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin", response);
    StoreFixture f;
    // The surplus slashes and the trailing space have to be cleaned off by the store, or the
    // request would miss the routed path.
    f.endpoint = server.url("/").toString() + "// ";
    // These are the true first 300 bytes of the body, so the kept part and the resumed rest must
    // join into exactly that body.
    writeFile(f.folder + "/ggml-tiny.bin.part", body.left(300));
    f.store.refresh();

    f.store.download(tiny());
    // Read before anything is awaited: download() has to register its state at once, counting the
    // 300 bytes already on disk and taking the total from the model's own sizeBytes, not from the
    // server's length.
    EXPECT_EQ(f.store.downloads().value("tiny"), (SpeechModelStore::DownloadState{300, tiny().sizeBytes}));
    f.store.download(tiny()); // a second call starts nothing
    // Joins the download already running instead of starting another, which is why a single
    // request is expected below.
    EXPECT_TRUE(test::await(f.store.ensureInstalled(tiny())));

    const auto requests = server.requestsTo("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin");
    ASSERT_EQ(requests.size(), 1);
    // Offsets count from zero, so with bytes 0 to 299 on disk the first one missing is 300.
    EXPECT_EQ(requests[0].header("range"), QByteArray("bytes=300-"));
    QFile file(f.folder + "/ggml-tiny.bin");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), body);
    EXPECT_TRUE(f.store.installedModelIDs().contains("tiny"));
    EXPECT_TRUE(f.store.downloads().isEmpty());
    EXPECT_FALSE(f.store.lastError());
    // Nothing was chosen before, so the first model installed becomes the choice.
    EXPECT_EQ(f.chosen, QStringLiteral("tiny"));

    // Another model leaves the installed choice alone.
    server.route("/ggerganov/whisper.cpp/resolve/main/ggml-base.bin", HttpResponse::file(modelBytes(100)));
    EXPECT_TRUE(test::await(f.store.ensureInstalled(base())));
    EXPECT_EQ(f.chosen, QStringLiteral("tiny"));
}

TEST(SpeechModelStore, AnHtmlPageIsNotInstalled)
{
    LoopbackServer server;
    // The status is 200, so only the content can give the page away.
    server.route("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin",
                 HttpResponse::text(200, "<!DOCTYPE html><html>login</html>", "text/html"));
    StoreFixture f;
    f.endpoint = server.url("/").toString();
    EXPECT_FALSE(test::await(f.store.ensureInstalled(tiny())));
    EXPECT_FALSE(QFile::exists(f.folder + "/ggml-tiny.bin"));
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(f.store.lastError());
    EXPECT_TRUE(f.store.lastError()->startsWith(QStringLiteral("Tiny 下载失败：")));
    EXPECT_TRUE(f.chosen.isEmpty());
}

TEST(SpeechModelStore, ReportsFailuresAndBadEndpoints)
{
    LoopbackServer server;
    server.route("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin", HttpResponse::text(404, "missing"));
    StoreFixture f;
    f.endpoint = server.url("/").toString();
    EXPECT_FALSE(test::await(f.store.ensureInstalled(tiny())));
    ASSERT_TRUE(f.store.lastError());
    // The reason is not prefixed twice with the same words.
    EXPECT_EQ(*f.store.lastError(), QStringLiteral("Tiny 下载失败：HTTP 404（127.0.0.1）"));

    // The store asks for the endpoint through its callback, so the new value applies to the next
    // download. The error is checked without awaiting: a bad address must be refused inside
    // download() itself, leaving no running entry.
    f.endpoint = "not a url";
    f.store.download(tiny());
    EXPECT_EQ(f.store.lastError(), QStringLiteral("无效的 Hugging Face 地址"));
    EXPECT_FALSE(f.store.isDownloading("tiny"));
}

// No network: the failure is kept for its model, said in the speech log, and gone once the
// download is tried again.
TEST(SpeechModelStore, AFailedDownloadIsKeptForItsModelAndLogged)
{
    // The message handler is a plain function pointer, so its lambda cannot capture, and a static
    // is what it can still reach. It outlives the test body, hence the clear() for repeated runs
    // in one process.
    static QStringList speechWarnings;
    speechWarnings.clear();
    quint16 closedPort = 0;
    {
        // The server lives only inside this block; its port number is kept and used once nothing
        // of ours listens there.
        LoopbackServer gone;
        closedPort = gone.url("/").port();
    }
    StoreFixture f;
    f.endpoint = QStringLiteral("http://127.0.0.1:%1/").arg(closedPort);
    int changes = 0;
    QObject::connect(&f.store, &SpeechModelStore::lastErrorChanged, [&] { ++changes; });
    // The handler is process-wide and passes nothing on, so it is put back as soon as the await
    // returns, before any check can end the test early.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("pelko.speech"))
            speechWarnings << text;
    });
    EXPECT_FALSE(test::await(f.store.ensureInstalled(tiny())));
    qInstallMessageHandler(previous);

    const std::optional<QString> failure = f.store.downloadFailure(tiny().id);
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->startsWith(QStringLiteral("Tiny 下载失败："))) << failure->toStdString();
    // The text must be longer than the prefix, so an actual reason has to follow it.
    EXPECT_GT(failure->size(), QStringLiteral("Tiny 下载失败：").size());
    EXPECT_FALSE(f.store.downloadFailure(base().id));
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(speechWarnings.join('\n').contains(*failure)) << speechWarnings.join('\n').toStdString();

    LoopbackServer server;
    server.route("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin", HttpResponse::file(modelBytes(4096)));
    f.endpoint = server.url("/").toString();
    f.store.download(tiny());
    // Checked before the retry has an outcome: starting the download is what clears the old
    // failure, not its success.
    EXPECT_FALSE(f.store.downloadFailure(tiny().id));
    EXPECT_TRUE(test::await(f.store.ensureInstalled(tiny())));
    EXPECT_TRUE(f.store.downloadFailures().isEmpty());
}

TEST(SpeechModelStore, CancelKeepsThePartialBytesAndNoMessage)
{
    LoopbackServer server;
    HttpResponse slow = HttpResponse::file(modelBytes(200000));
    // Over 200000 bytes at 20000 a second take about ten seconds, so the cancel lands well before
    // the end.
    slow.bytesPerSecond = 20000;
    server.route("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin", slow);
    StoreFixture f;
    f.endpoint = server.url("/").toString();
    // Waits for the first received byte, so that there is something to keep, then cancels from
    // inside the store's own signal. The store must therefore cope with being called back while it
    // is emitting.
    QObject::connect(&f.store, &SpeechModelStore::downloadsChanged, &f.store, [&] {
        if (f.store.downloads().value("tiny").received > 0)
            f.store.cancelDownload(tiny());
    });
    EXPECT_FALSE(test::await(f.store.ensureInstalled(tiny())));
    // A cancel makes ensureInstalled() return false, as a failure does, but leaves no error to
    // show.
    EXPECT_FALSE(f.store.lastError());
    EXPECT_GT(f.store.partialBytes().value("tiny"), 0);

    f.store.discardPartial(tiny());
    EXPECT_TRUE(f.store.partialBytes().isEmpty());
}

namespace {

struct BrokenHost {
    // Also becomes the test's name suffix, where GoogleTest accepts only letters, digits and
    // underscores.
    const char *name;
    bool reset;        // RST rather than an orderly close
    bool servesRanges; // a resumed request is answered from where it starts
    bool untilClose;   // the length is not announced: the body ends with the connection
};

class ModelHostBreaksPartWay : public ::testing::TestWithParam<BrokenHost> {};

} // namespace

// A host that breaks the connection a third of the way into the model, on every try: the user
// reads that the connection broke, and what was received is kept for 继续下载, which resumes
// from it.
TEST_P(ModelHostBreaksPartWay, SaysTheConnectionBrokeAndKeepsThePartialForTheResume)
{
    const BrokenHost &c = GetParam();
    const QByteArray body = test::SpeechModelFixtures::wholeWhisperModelBytes();
    const qint64 third = body.size() / 3;
    // Atomic because the route handler may read it on another thread while the test body changes
    // it. It is declared before the server, like the other locals the handler captures, so it
    // outlives the server.
    std::atomic<bool> breaks{true};
    LoopbackServer server;
    server.route("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin", [&](const test::HttpRequest &request) {
        HttpResponse response = HttpResponse::file(body);
        // Once the host stops breaking, ranges are served in every case, so even
        // resetWithoutRanges can finish with a resumed request.
        response.acceptsRanges = c.servesRanges || !breaks;
        if (breaks) {
            // Keeps the break at the same place in the model on each try. With third = 3000,
            // "bytes=1000-" gives from = 1000 and a drop after 2000 more bytes; from 3000 on,
            // nothing more is sent. With no header, or without ranges, from is 0 and a full third
            // is sent again.
            const qint64 from = response.acceptsRanges ? request.header("range").mid(6).split('-').value(0).toLongLong() : 0;
            response.dropAfterBodyBytes = std::max<qint64>(0, third - from);
            response.resetOnDrop = c.reset;
            response.untilClose = c.untilClose;
        }
        return response;
    });
    StoreFixture f;
    f.endpoint = server.url("/").toString();

    EXPECT_FALSE(test::await(f.store.ensureInstalled(tiny()))) << c.name;
    EXPECT_EQ(f.store.lastError(), QStringLiteral("Tiny 下载失败：下载中断：网络连接已断开")) << c.name;
    EXPECT_EQ(f.store.downloadFailure(tiny().id), f.store.lastError()) << c.name;
    EXPECT_FALSE(QFile::exists(f.folder + "/ggml-tiny.bin")) << c.name;
    const qint64 kept = f.store.partialBytes().value("tiny");
    EXPECT_GT(kept, 0) << c.name;
    EXPECT_LE(kept, third) << c.name;
    QFile partial(f.folder + "/ggml-tiny.bin.part");
    ASSERT_TRUE(partial.open(QIODevice::ReadOnly)) << c.name;
    // Catches a retry that was answered from the start but appended to the old bytes: the size
    // might pass, the contents would not.
    EXPECT_EQ(partial.readAll(), body.left(kept)) << c.name << ": the partial holds the start of the model";
    partial.close();

    breaks = false;
    // Forgets the requests of the broken tries, so the count below covers the resume alone.
    server.clearLog();
    EXPECT_TRUE(test::await(f.store.ensureInstalled(tiny()))) << c.name << ": " << f.store.lastErrorText().toStdString();
    const auto requests = server.requestsTo("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin");
    ASSERT_EQ(requests.size(), 1) << c.name;
    EXPECT_EQ(requests[0].header("range"), "bytes=" + QByteArray::number(kept) + "-") << c.name;
    QFile file(f.folder + "/ggml-tiny.bin");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full.
    EXPECT_TRUE(file.readAll() == body) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Breaks, ModelHostBreaksPartWay,
                         ::testing::Values(BrokenHost{"closed", false, true, false}, BrokenHost{"reset", true, true, false},
                                           BrokenHost{"resetWithoutRanges", true, false, false},
                                           BrokenHost{"resetWithoutLength", true, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SpeechModelStore, DeleteRemovesTheFileAndItsPartial)
{
    StoreFixture f;
    writeFile(f.folder + "/ggml-tiny.bin", modelBytes(10));
    writeFile(f.folder + "/ggml-tiny.bin.part", "abc");
    f.store.refresh();
    EXPECT_TRUE(test::await(f.store.ensureInstalled(tiny()))); // installed: no download
    // One call must remove the model and its partial and update the installed list, as no
    // refresh() follows.
    f.store.deleteModel(tiny());
    EXPECT_TRUE(f.store.installedModelIDs().isEmpty());
    EXPECT_FALSE(QFile::exists(f.folder + "/ggml-tiny.bin.part"));
}

// The developer helper says how far a model download has got in real numbers, never the
// "0 of 0" of a download that has ended.
TEST(ModelsDownloadCommand, PrintsTheBytesReceivedOfTheWhole)
{
    LoopbackServer server;
    const QByteArray body = modelBytes(5000);
    HttpResponse response = HttpResponse::file(body);
    // The body is over 5000 bytes, so at this rate the transfer lasts more than a second, leaving
    // time for several progress lines.
    response.bytesPerSecond = 4000;
    server.route("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin", response);
    QProcess process;
    process.start(test::TestEnvironment::binFolder() + "/pelkoctl",
                  {"models", "download", "tiny", "--endpoint", server.url("/").toString()});
    // This blocks the test thread without running its event loop, so the server has to answer from
    // another one. On a timeout the ASSERT stops the test before the exit code is read.
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 0) << err.toStdString();
    int partWay = 0;
    for (const QString &line : err.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_FALSE(line.endsWith(" of 0")) << line.toStdString();
        const QStringList words = line.split(' ');
        // Counts lines shaped like "received 4000 of N", where N is the body's real size. A line
        // with 0 received does not count; one that has reached N does.
        if (words.size() == 4 && words[0] == "received" && words[3] == QString::number(body.size()) && words[1].toLongLong() > 0)
            ++partWay;
    }
    EXPECT_GE(partWay, 2) << err.toStdString();
}

// The developer helper ends a download whose host breaks a third of the way in, on every try, as
// the settings page does: the broken connection, and the partial kept for the resume.
TEST(ModelsDownloadCommand, SaysTheConnectionBrokeAndKeepsThePartial)
{
    LoopbackServer server;
    const QByteArray body = test::SpeechModelFixtures::wholeWhisperModelBytes();
    server.route("/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin", [&body](const test::HttpRequest &request) {
        HttpResponse response = HttpResponse::file(body);
        const qint64 from = request.header("range").mid(6).split('-').value(0).toLongLong();
        response.dropAfterBodyBytes = std::max<qint64>(0, body.size() / 3 - from);
        response.resetOnDrop = true;
        response.untilClose = true;
        return response;
    });
    QProcess process;
    process.start(test::TestEnvironment::binFolder() + "/pelkoctl",
                  {"models", "download", "tiny", "--endpoint", server.url("/").toString()});
    ASSERT_TRUE(process.waitForFinished(90000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_NE(process.exitCode(), 0) << err.toStdString();
    // Progress may come first, so only the end of the output is compared, with the final newline
    // trimmed off.
    EXPECT_TRUE(err.trimmed().endsWith(QStringLiteral("Tiny 下载失败：下载中断：网络连接已断开"))) << err.toStdString();
    // The tool is given no folder, so it and this process must resolve the same models folder for
    // these checks to find its files.
    const QFileInfo partial(AppDirectories::modelsFolder() + "/ggml-tiny.bin.part");
    // QFileInfo gives size 0 for a missing file, so this also proves that the partial exists.
    EXPECT_GT(partial.size(), 0) << partial.filePath().toStdString();
    EXPECT_LE(partial.size(), body.size() / 3);
    EXPECT_FALSE(QFileInfo::exists(AppDirectories::modelsFolder() + "/ggml-tiny.bin"));
}
