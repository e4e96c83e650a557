/*
 * Tests the settings page for speech models, from the plain mapping of download figures to a row's
 * look up to whole downloads over a local HTTP server. The fixture ties settings, a model store on
 * its own folder and the page model together: the page writes the source address into the
 * settings, and the store gets at it through callbacks. The tests act on the page as a user would
 * and read the outcome from its rows and section footers. Where a download's result comes later, a
 * wait that runs the event loop stands between the action and the check.
 */
#include "SpeechPageModel.h"

#include "settings/SettingsFixture.h"
#include "speech/SpeechModelStore.h"
#include "speech/WhisperError.h"
#include "support/LoopbackServer.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

using State = SpeechPageModel::RowState;

// The table pins which state wins when several apply: a running download hides both a partial file
// and an installed copy, and a partial file hides an installed copy. The first case passes all
// three at once, the fourth the last two.
TEST(SpeechModelRows, StatesInOrderAndTheirTexts)
{
    SpeechModel model = SpeechModel::all().first();
    // Changing a copy of the catalogue entry keeps the expectations independent of the real size
    // of whichever model comes first.
    model.sizeBytes = 2000;
    const struct {
        const char *name;
        bool downloading;
        qint64 received, expected;
        std::optional<qint64> partial;
        bool installed;
        State state;
        // Percentages round down: 999 of 1000 bytes is 99.9 %, yet the text must read 99%, so a
        // row cannot claim 100% while a byte is still due. Outside a download the text is empty.
        const char *percent;
    } cases[] = {
        {"downloading beats a partial file", true, 999, 1000, 500, true, State::Downloading, "99%"},
        {"unknown size", true, 500, 0, std::nullopt, false, State::Downloading, "0%"},
        {"complete", true, 1000, 1000, std::nullopt, false, State::Downloading, "100%"},
        {"paused", false, 0, 0, 500, true, State::Paused, ""},
        {"installed", false, 0, 0, std::nullopt, true, State::Installed, ""},
        {"not downloaded", false, 0, 0, std::nullopt, false, State::Missing, ""},
    };
    for (const auto &c : cases) {
        const SpeechPageModel::RowLook look =
            SpeechPageModel::rowLook(model, c.downloading, c.received, c.expected, c.partial, c.installed);
        EXPECT_EQ(look.state, c.state) << c.name;
        EXPECT_EQ(look.percentText, QString::fromUtf8(c.percent)) << c.name;
    }
    // An expected size of 0 means the total is unknown; progress has to stay at 0 instead of
    // coming from a division by zero.
    EXPECT_EQ(SpeechPageModel::rowLook(model, true, 500, 0, std::nullopt, false).progress, 0);
    EXPECT_TRUE(SpeechPageModel::rowLook(model, false, 0, 0, 500, false).progressText.startsWith("已暂停 · "));
    EXPECT_EQ(SpeechPageModel::ratingLabel("速度", 3), "速度 3 分（满分 5）");
}

// A store over a loopback model host: the row goes downloading → paused → downloading → installed
// → (asked) deleted, with a file of the right size and checksum.
class SpeechPage : public SettingsTest {
protected:
    LoopbackServer host;
    QString folder = TestEnvironment::makeFolder("models");
    std::unique_ptr<AppSettings> settings = load();
    // Members are destroyed in reverse order, so the page goes first, then the store, then the
    // settings. The page is handed raw pointers to the other two and the store's callbacks use the
    // settings, so keep this order.
    std::unique_ptr<SpeechModelStore> store;
    SpeechPageModel page;

    void SetUp() override
    {
        // The store gets callbacks, not values: a source address or model choice changed through
        // the page later in a test is what the next call returns, without building a new store.
        store = std::make_unique<SpeechModelStore>(
            SpeechModelSettings{[this] { return settings->huggingFaceEndpoint(); },
                                [this] { return settings->whisperModelID(); },
                                [this](const QString &id) { settings->storeWhisperModelID(id); }},
            folder);
        // A machine with the MOSS engine, unless a test says otherwise.
        store->setMossEngineAvailable(true);
        page.setSettings(settings.get());
        page.setModels(store.get());
    }

    QVariantMap row(const QString &id) const { return page.row(id); }
};

TEST_F(SpeechPage, ADownloadPausesResumesCompletesAndIsDeletedAfterTheQuestion)
{
    const SpeechModel model = SpeechModel::models(SpeechModel::Engine::Moss).first();
    // A model file: the format's magic number, then filler, served slowly so it can be paused.
    QByteArray body("GGUF");
    // The body is 4 bytes over 400 KiB and is served at 400 KiB a second, so a full transfer takes
    // about one second. That leaves time to pause it midway.
    body += QByteArray(400 * 1024, 'w');
    const QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256);
    const QString path = "/" + model.repositoryName() + "/resolve/main/" + model.fileName();
    // The handler holds the body by reference, so the body must stay in scope as long as requests
    // can arrive. Accepting ranges is what lets the second request continue from the partial file.
    host.route(path, [&](const HttpRequest &) {
        HttpResponse response = HttpResponse::file(body);
        response.acceptsRanges = true;
        response.bytesPerSecond = 400 * 1024;
        return response;
    });
    page.setSourceIndex(2);
    EXPECT_EQ(settings->huggingFaceEndpoint(), "https://");
    EXPECT_TRUE(page.showsSourceField());
    page.setSource(host.url("/").toString());

    page.download(model.id);
    EXPECT_EQ(row(model.id)["state"], "downloading");
    // Waiting for more than 40 KiB, about a tenth of the body, makes sure there is something to
    // resume from while most is still to come. The message tests for an empty request list first,
    // because first() needs at least one element.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->downloads().value(model.id).received > 40 * 1024; }, 5000))
        << store->lastErrorText().toStdString() << " " << host.requests().size() << " "
        << (host.requests().isEmpty() ? std::string() : host.requests().first().path.toStdString()) << " " << path.toStdString();
    page.pause(model.id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(model.id)["state"] == "paused"; }, 5000));
    EXPECT_TRUE(row(model.id)["progressText"].toString().startsWith("已暂停"));

    // The same call that starts a download continues a paused one; there is no separate resume
    // method in use here.
    page.download(model.id); // 继续
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(model.id)["state"] == "installed"; }, 10000))
        << store->lastErrorText().toStdString();
    QFile file(store->filePath(model));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    // A resume from the wrong offset would lose or repeat bytes at the seam. The filler is one
    // repeated letter, so such a slip shows as a changed length, and through it as a changed
    // digest.
    EXPECT_EQ(written.size(), body.size());
    EXPECT_EQ(QCryptographicHash::hash(written, QCryptographicHash::Sha256), digest);
    file.close();
    // A Range request carried the resumption.
    bool resumed = false;
    for (const HttpRequest &request : host.requestsTo(path))
        resumed |= !request.header("Range").isEmpty();
    EXPECT_TRUE(resumed);

    page.askToDelete(model.id);
    EXPECT_TRUE(page.deleteQuestion().startsWith("删除「" + model.name + "」？"));
    page.cancelDelete();
    EXPECT_EQ(row(model.id)["state"], "installed") << "nothing without the answer";
    // The question has to be asked again, since the cancelled one must not count as consent. The
    // checks after the answer do not wait, so the file has to be gone by the time confirmDelete()
    // returns.
    page.askToDelete(model.id);
    page.confirmDelete();
    EXPECT_EQ(row(model.id)["state"], "missing");
    EXPECT_FALSE(QFile::exists(store->filePath(model)));
}

// No network: a MOSS model's failed download is told under the MOSS list, not lost under
// Whisper's, and goes once it is tried again.
TEST_F(SpeechPage, AFailedDownloadIsToldUnderItsOwnList)
{
    quint16 closedPort = 0;
    {
        // The server lives just long enough to be given a port. Once it is destroyed nothing
        // should be listening there, so a connection fails on the local machine without any
        // outside host.
        LoopbackServer gone;
        closedPort = gone.url("/").port();
    }
    const SpeechModel moss = SpeechModel::models(SpeechModel::Engine::Moss).first();
    page.setSource(QStringLiteral("http://127.0.0.1:%1").arg(closedPort));
    // The spy is set up before the download starts, so that an end signalled during the call
    // itself is recorded too.
    QSignalSpy ended(store.get(), &SpeechModelStore::downloadEnded);
    page.download(moss.id);
    // wait() reacts only to a signal that arrives after it is called, so a download that has
    // already ended must be caught by the isEmpty() test or this would sit out the full minute.
    ASSERT_TRUE(!ended.isEmpty() || ended.wait(60000));
    EXPECT_EQ(row(moss.id)["state"], "missing");
    // Section 0 is Whisper's list and section 1 the MOSS list; each has its own footer and error
    // flag.
    const QVariantMap mossSection = page.sections()[1].toMap();
    EXPECT_TRUE(mossSection["footerIsError"].toBool());
    EXPECT_TRUE(mossSection["footer"].toString().startsWith(moss.name + QStringLiteral(" 下载失败："))) << mossSection["footer"].toString().toStdString();
    EXPECT_FALSE(page.sections()[0].toMap()["footer"].toString().contains(QStringLiteral("下载失败")));
}

TEST_F(SpeechPage, APlainHttpSourceIsRefusedAndShownUnderWhisper)
{
    const SpeechModel moss = SpeechModel::models(SpeechModel::Engine::Moss).first();
    page.setSource("http://example.com");
    EXPECT_EQ(page.sourceIndex(), 2);
    // The refusal happens within the call, so no wait follows. It concerns the address and not a
    // model, which is why it appears in the first section although a MOSS model was asked for.
    page.download(moss.id);
    EXPECT_EQ(row(moss.id)["state"], "missing");
    const QVariantMap whisper = page.sections()[0].toMap();
    EXPECT_TRUE(whisper["footerIsError"].toBool());
    EXPECT_EQ(whisper["footer"], "模型下载地址必须以 https:// 开头");
    EXPECT_FALSE(page.sections()[1].toMap()["footerIsError"].toBool());

    page.setSourceIndex(1);
    EXPECT_EQ(settings->huggingFaceEndpoint(), SpeechPageModel::mirrorEndpoint());
    EXPECT_FALSE(page.showsSourceField());
    page.choose(moss.id);
    EXPECT_TRUE(row(moss.id)["chosen"].toBool());
    EXPECT_EQ(row(moss.id)["state"], "missing") << "a chosen model need not be downloaded";
}

// Without the MOSS engine's library a MOSS model could never run: none is offered for
// download, and the list says why; with it, they are.
TEST_F(SpeechPage, MossModelsAreOfferedOnlyWhereTheirEngineIsThere)
{
    const QString library = TestEnvironment::makeFolder("ctranscribe") + "/libctranscribe.so";
    qputenv("PELKO_CTRANSCRIBE_LIBRARY", library.toLocal8Bit());
    // SetUp() forced the engine to be available; with that override still in place the library
    // path set above would have no effect.
    store->clearMossEngineOverride();
    store->refresh();
    // Passing null first makes the next call a real change of store, so the page takes up the
    // refreshed state without relying on a change signal.
    page.setModels(nullptr);
    page.setModels(store.get());
    const SpeechModel moss = SpeechModel::models(SpeechModel::Engine::Moss).first();
    EXPECT_FALSE(row(moss.id)["canDownload"].toBool());
    QVariantMap mossSection = page.sections()[1].toMap();
    EXPECT_TRUE(mossSection["footerIsError"].toBool());
    EXPECT_EQ(mossSection["footer"].toString(), WhisperError::mossEngineMissingText());

    // An empty file is enough: availability here goes by the library being present, not by loading
    // it.
    QFile file(library);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    store->refresh();
    page.setModels(nullptr);
    page.setModels(store.get());
    EXPECT_TRUE(row(moss.id)["canDownload"].toBool());
    mossSection = page.sections()[1].toMap();
    EXPECT_FALSE(mossSection["footerIsError"].toBool());
    qunsetenv("PELKO_CTRANSCRIBE_LIBRARY");
}

} // namespace
} // namespace pelko::test
