#include "AIProviderPageModel.h"
#include "HeaderRowsModel.h"
#include "ModelListState.h"

#include "platform/KeychainStore.h"
#include "platform/SecretWriter.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFixture.h"
#include "settings/UserDefaults.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "translation/LLMClient.h"
#include "translation/LLMProviderPreset.h"
#include "translation/ModelListCache.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

using P = LLMProviderID;
using namespace std::chrono_literals;

const QByteArray modelsReply = R"({"data":[{"id":"gpt-b"},{"id":"gpt-a"},{"id":"gpt-6-luna"}]})";
const QByteArray chatReply = R"({"choices":[{"message":{"content":"你好！"}}]})";

// The page over real settings (an in-memory keychain behind a real secret writer) and a
// loopback OpenAI-style server that serves models and chat completions.
class AIProviderPage : public SettingsTest {
protected:
    LoopbackServer server;
    std::unique_ptr<AppSettings> settings;
    std::unique_ptr<SecretWriter> writer;
    std::unique_ptr<AIProviderPageModel> page;
    QDateTime now = QDateTime(QDate(2026, 12, 1), QTime(12, 0), QTimeZone::utc());

    void SetUp() override
    {
        server.route("/v1/models", HttpResponse::json(modelsReply));
        server.route("/v1/chat/completions", HttpResponse::json(chatReply));
        seed(R"({"enabledProviders": ["openai"], "translationProvider": "openai"})");
        settings = load();
        writer = std::make_unique<SecretWriter>(keychain, 20ms);
        settings->providers()->setSecretWriter(writer.get());
        settings->providers()->setBaseURLForProvider(baseURL(), P::OpenAI);
    }

    void TearDown() override
    {
        page.reset();
        if (settings)
            settings->providers()->setSecretWriter(nullptr);
        writer.reset();
    }

    QString baseURL() const { return server.url("/v1").toString(); }

    AIProviderPageModel &open(std::chrono::milliseconds pause = 0ms)
    {
        page = std::make_unique<AIProviderPageModel>();
        page->setClock([this] { return now; });
        page->setPause(pause);
        page->setSettings(settings.get());
        page->componentComplete();
        return *page;
    }

    int modelRequests() const { return int(server.requestsTo("/v1/models").size()); }
};

TEST_F(AIProviderPage, OpensOnTheActiveProviderAndFallsBackToOpenAI)
{
    EXPECT_EQ(open().providerRaw(), "openai");
    settings->providers()->setProviderEnabled(true, P::DeepSeek);
    settings->providers()->storeTranslationProvider(P::DeepSeek);
    EXPECT_EQ(open().providerRaw(), "deepseek") << "enabled but not usable still counts";
    settings->providers()->setEnabledProviders({});
    EXPECT_EQ(open().providerRaw(), "openai");
}

TEST_F(AIProviderPage, AFreshCacheEntryServesWithoutARequestUntilItIsADayAndASecondOld)
{
    settings->providers()->setAPIKey("sk-live", P::OpenAI);
    AIProviderPageModel &first = open();
    const QString key = first.modelListKey();
    const QByteArray secret = settings->providers()->modelListSecret();
    ModelListCache::store(P::OpenAI, key, secret, {"cached-1", "cached-2"}, settings->defaults(), now);

    for (const auto &[age, fresh] : {std::pair{86400, true}, std::pair{86401, false}}) {
        server.clearLog();
        now = QDateTime(QDate(2026, 12, 1), QTime(12, 0), QTimeZone::utc()).addSecs(age);
        AIProviderPageModel &shown = open();
        EXPECT_EQ(shown.models()->ids(), (QStringList{"cached-1", "cached-2"})) << age;
        if (fresh) {
            EXPECT_EQ(shown.models()->loadedKey(), key);
            QCoreApplication::processEvents();
            EXPECT_EQ(modelRequests(), 0);
        } else {
            // The stale list stays on screen until the fresh one arrives.
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown.models()->ids().contains("gpt-a"); }));
            EXPECT_EQ(modelRequests(), 1);
            EXPECT_EQ(shown.models()->ids(), (QStringList{"gpt-6-luna", "gpt-a", "gpt-b"}));
            EXPECT_FALSE(shown.models()->isLoading());
        }
    }
    // Only the signature of the key reaches the defaults file.
    const QByteArray stored = settings->defaults().data("modelList.openai").value_or(QByteArray());
    EXPECT_FALSE(stored.contains("sk-live"));
}

TEST_F(AIProviderPage, TenTypedKeyCharactersMakeOneRequestAfterThePause)
{
    settings->providers()->setBaseURLForProvider("https://unused.invalid/v1", P::OpenAI);
    AIProviderPageModel &shown = open(600ms);
    shown.setBaseURL(baseURL());
    QElapsedTimer sinceLast;
    const QString typed = "sk-0123456";
    for (qsizetype i = 1; i <= typed.size(); ++i) {
        shown.setAPIKey(typed.left(i));
        EXPECT_TRUE(shown.models()->ids().isEmpty()) << "no entry serves the new key";
        sinceLast.start();
        QTest::qWait(30);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return modelRequests() > 0; }, 3000));
    EXPECT_GE(sinceLast.elapsed(), 590);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.models()->isLoading(); }));
    EXPECT_EQ(modelRequests(), 1);
    EXPECT_EQ(server.requestsTo("/v1/models").first().header("Authorization"), "Bearer sk-0123456");
    EXPECT_EQ(shown.models()->ids().size(), 3);
    // Writes of the key were coalesced; the last text is the one kept.
    writer->waitUntilWritten();
    EXPECT_EQ(keychain.get("translation-api-key.openai"), QString("sk-0123456"));
}

TEST_F(AIProviderPage, AnOutcomeForAnotherProviderIsDiscardedAndLoadingEnds)
{
    server.route("/v1/models", [](const HttpRequest &) {
        HttpResponse slow = HttpResponse::json(modelsReply);
        slow.delayMs = 300;
        return slow;
    });
    settings->providers()->setAPIKey("sk-a", P::OpenAI);
    AIProviderPageModel &shown = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.models()->isLoading(); }));
    // DeepSeek has a fresh entry: it is shown at once while OpenAI's request is still out.
    settings->providers()->setAPIKey("sk-d", P::DeepSeek);
    shown.selectProvider("deepseek");
    const QString deepKey = shown.modelListKey();
    ModelListCache::store(P::DeepSeek, deepKey, settings->providers()->modelListSecret(), {"deepseek-flash"},
                          settings->defaults(), now);
    shown.selectProvider("openai");
    shown.selectProvider("deepseek");
    EXPECT_EQ(shown.models()->ids(), QStringList{"deepseek-flash"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.models()->isLoading(); }, 3000)) << "no spinner left on";
    EXPECT_EQ(shown.models()->ids(), QStringList{"deepseek-flash"});
    EXPECT_FALSE(settings->defaults().contains("modelList.openai")) << "the discarded outcome is not cached";
}

TEST_F(AIProviderPage, AForcedRefreshThatFailsShowsTheErrorAndKeepsTheList)
{
    settings->providers()->setAPIKey("sk-a", P::OpenAI);
    AIProviderPageModel &shown = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.models()->ids().size() == 3; }));
    server.route("/v1/models", HttpResponse::json(R"({"error":{"message":"bad key"}})", 401));
    const QVariantList menu = shown.modelMenu();
    ASSERT_EQ(menu.last().toMap().value("kind"), "refresh");
    EXPECT_EQ(menu.last().toMap().value("text"), "刷新模型列表");
    shown.chooseModelEntry(int(menu.size()) - 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.modelError().isEmpty(); }));
    EXPECT_TRUE(shown.modelError().startsWith("无法获取模型列表：接口返回 HTTP 401")) << shown.modelError().toStdString();
    EXPECT_EQ(shown.models()->ids().size(), 3);
    // Choosing a fetched model sets it.
    shown.chooseModelEntry(1);
    EXPECT_EQ(settings->providers()->modelForProvider(P::OpenAI), "gpt-6-luna");
}

// A model list of several megabytes is cut off at the cap, and the page says it was too large
// rather than that the connection dropped: sent at once, or as a chunked transfer.
TEST_F(AIProviderPage, AnOversizedModelListSaysItWasTooLarge)
{
    settings->providers()->setAPIKey("sk-a", P::OpenAI);
    AIProviderPageModel &shown = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.models()->ids().size() == 3; }));
    QByteArray huge = R"({"data":[)";
    while (huge.size() < 6 * 1024 * 1024)
        huge += R"({"id":"gpt-filler-model-with-a-long-name"},)";
    huge += R"({"id":"last"}]})";
    HttpResponse chunked = HttpResponse::json({});
    chunked.generatedBodyBytes = 6LL * 1024 * 1024;
    chunked.chunked = true;
    for (const HttpResponse &reply : {HttpResponse::json(huge), chunked}) {
        server.route("/v1/models", reply);
        shown.chooseModelEntry(int(shown.modelMenu().size()) - 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.modelError().isEmpty(); }, 30000));
        EXPECT_EQ(shown.modelError(), "无法获取模型列表：模型列表太大（超过 2 MiB），已停止接收") << shown.modelError().toStdString();
        EXPECT_EQ(shown.models()->ids().size(), 3);
        server.route("/v1/models", HttpResponse::json(modelsReply));
        shown.chooseModelEntry(int(shown.modelMenu().size()) - 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.modelError().isEmpty() && !shown.models()->isLoading(); }, 30000));
    }
}

TEST_F(AIProviderPage, TheConnectionTestShowsAvailableOrTheServersMessage)
{
    settings->providers()->setAPIKey("sk-live", P::OpenAI);
    AIProviderPageModel &shown = open();
    EXPECT_TRUE(shown.canTest());
    shown.runTest();
    EXPECT_EQ(shown.testStatus(), "running");
    EXPECT_FALSE(shown.canTest());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.testStatus() != "running"; }));
    EXPECT_EQ(shown.testStatus(), "success");
    const HttpRequest sent = server.requestsTo("/v1/chat/completions").last();
    EXPECT_TRUE(sent.body.contains("Reply with a short greeting in Simplified Chinese.")) << sent.body.toStdString();

    server.route("/v1/chat/completions", HttpResponse::json(R"({"error":{"message":"Incorrect API key"}})", 401));
    shown.runTest();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.testStatus() != "running"; }));
    EXPECT_EQ(shown.testStatus(), "failure");
    EXPECT_TRUE(shown.testMessage().contains("HTTP 401")) << shown.testMessage().toStdString();
    EXPECT_TRUE(shown.testMessage().contains("Incorrect API key"));

    // Any change of what the test depends on returns it to nothing shown; an empty model
    // disables the button.
    shown.setModel("");
    EXPECT_EQ(shown.testStatus(), "idle");
    EXPECT_FALSE(shown.canTest());
}

TEST_F(AIProviderPage, ATestStillRunningAfterAnEditDoesNotReportForTheNewSettings)
{
    server.route("/v1/chat/completions", [](const HttpRequest &) {
        HttpResponse slow = HttpResponse::json(chatReply);
        slow.delayMs = 300;
        return slow;
    });
    settings->providers()->setAPIKey("sk-old", P::OpenAI);
    AIProviderPageModel &shown = open();
    shown.runTest();
    shown.setAPIKey("sk-new");
    EXPECT_EQ(shown.testStatus(), "idle");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requestsTo("/v1/chat/completions").isEmpty(); }));
    QTest::qWait(500); // the old answer comes and goes
    EXPECT_EQ(shown.testStatus(), "idle");
}

TEST_F(AIProviderPage, HeadersAreStoredRowByRowAndAnAuthorizationRowReplacesTheDefault)
{
    settings->providers()->setAPIKey("sk-default", P::OpenAI);
    AIProviderPageModel &shown = open();
    shown.addHeader();
    shown.addHeader();
    ASSERT_EQ(shown.headers().size(), 2);
    EXPECT_NE(shown.headers()[0].toMap()["id"], shown.headers()[1].toMap()["id"]);
    writer->waitUntilWritten();
    EXPECT_TRUE(keychain.get("translation-headers.openai")) << "blank rows are stored at once";

    // Typing in a row changes that row in place: the field keeps its focus.
    QSignalSpy rebuilt(shown.headerRows(), &QAbstractItemModel::modelReset);
    QSignalSpy edited(shown.headerRows(), &QAbstractItemModel::dataChanged);
    shown.setHeaderName(0, "authorization");
    shown.setHeaderValue(0, "Bearer gateway-token");
    shown.setHeaderName(1, "X-Trace");
    shown.setHeaderValue(1, "a\r\nX-Evil: 1");
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(edited.count(), 4);
    EXPECT_EQ(shown.headerRows()->rowCount(), 2);
    EXPECT_EQ(shown.headers()[0].toMap()["problem"], "");
    EXPECT_NE(shown.headers()[1].toMap()["problem"], "");

    const QNetworkRequest request = LLMClient::baseRequest(QUrl(baseURL()), settings->providers()->endpointForProvider(P::OpenAI));
    int authorizations = 0;
    for (const QByteArray &name : request.rawHeaderList())
        authorizations += name.compare("authorization", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(authorizations, 1);
    EXPECT_EQ(request.rawHeader("Authorization"), "Bearer gateway-token");
    EXPECT_FALSE(request.hasRawHeader("X-Trace")) << "a row shown as invalid is not sent";

    shown.removeHeader(1);
    shown.removeHeader(0);
    EXPECT_TRUE(shown.headers().isEmpty());
    writer->waitUntilWritten();
    EXPECT_FALSE(keychain.get("translation-headers.openai")) << "the last row removed deletes the item";
}

TEST_F(AIProviderPage, ARefusedKeyringWriteShowsItsErrorInTheField)
{
    AIProviderPageModel &shown = open();
    keychain.setFailsWrites(true);
    shown.setAPIKey("sk-x");
    EXPECT_EQ(shown.keyStatus(), "正在保存到系统钥匙环…");
    QSignalSpy changed(writer.get(), &SecretWriter::stateChanged);
    writer->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.keyRefused(); }));
    EXPECT_TRUE(shown.keyStatus().contains("钥匙环")) << shown.keyStatus().toStdString();
    EXPECT_NE(shown.keyStatus(), "已保存到系统钥匙环");
    EXPECT_EQ(settings->providers()->apiKeyForProvider(P::OpenAI), "sk-x") << "the key works for this run";
    keychain.setFailsWrites(false);
    shown.setAPIKey("sk-xy");
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.keyStatus() == "已保存到系统钥匙环"; }));
}

TEST_F(AIProviderPage, RegionsCustomAddressAndConcurrency)
{
    AIProviderPageModel &shown = open();
    shown.selectProvider("deepseek");
    const QString official = LLMProviderPreset::byID(P::DeepSeek).regions[0].baseURL;
    EXPECT_EQ(shown.addressTitles(), (QStringList{"官方", "自定义（代理或网关）"}));
    EXPECT_EQ(shown.addressIndex(), 0);
    EXPECT_FALSE(shown.showsAddressField());
    shown.chooseAddress(1);
    EXPECT_TRUE(shown.showsAddressField());
    EXPECT_EQ(shown.baseURL(), official) << "choosing custom keeps the address";
    EXPECT_EQ(shown.baseURLPlaceholder(), official);
    shown.setBaseURL("http://gateway.example.com/v1");
    EXPECT_FALSE(shown.cleartextWarning().isEmpty());
    shown.chooseAddress(0);
    EXPECT_EQ(shown.baseURL(), official);
    EXPECT_FALSE(shown.showsAddressField());

    shown.selectProvider("ollama");
    EXPECT_FALSE(shown.showsKeyField());
    EXPECT_EQ(shown.concurrency(), 1);
    shown.setConcurrency(40);
    EXPECT_EQ(shown.concurrency(), 32);
    shown.setConcurrency(0);
    EXPECT_EQ(shown.concurrency(), 1);

    shown.selectProvider("custom");
    EXPECT_TRUE(shown.showsAddressField());
    EXPECT_EQ(shown.baseURLPlaceholder(), "必填");
    EXPECT_EQ(shown.keyPrompt(), "可选");
    EXPECT_EQ(shown.keyURL(), QUrl());

    shown.setProviderEnabled(true);
    EXPECT_TRUE(settings->providers()->enabledProviders().count(P::Custom));
    EXPECT_EQ(shown.enabledHelp(), "翻译时可以选用");
}

// Against the user's real Secret Service (gnome-keyring under dbus-run-session): entering a key
// stores the item, clearing it removes it.
TEST(AIProviderPageKeyring, TheKeyReachesTheRealSecretService)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    const QString service = "org.brindlecap.Pelko.test." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SecretServiceKeychain keyring(service);
    UserDefaults defaults(TestEnvironment::makeFolder("keyring") + "/settings.json");
    AppSettings settings(defaults, keyring);
    auto writer = std::make_unique<SecretWriter>(keyring, 20ms);
    settings.providers()->setSecretWriter(writer.get());
    {
        AIProviderPageModel page;
        page.setSettings(&settings);
        page.selectProvider("openai");
        page.setAPIKey("sk-real-钥匙");
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.keyStatus() == "已保存到系统钥匙环"; }, 10000))
            << page.keyStatus().toStdString();
        QProcess lookup;
        lookup.start("secret-tool", {"lookup", "service", service, "account", "translation-api-key.openai"});
        ASSERT_TRUE(lookup.waitForFinished(10000));
        EXPECT_EQ(QString::fromUtf8(lookup.readAllStandardOutput()), "sk-real-钥匙");

        page.setAPIKey("");
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.keyStatus() == "已从系统钥匙环删除"; }, 10000));
        EXPECT_FALSE(keyring.get("translation-api-key.openai"));
        // A key typed just before the page closes is written at quit.
        page.setAPIKey("sk-last");
    }
    settings.providers()->setSecretWriter(nullptr);
    writer.reset();
    EXPECT_EQ(keyring.get("translation-api-key.openai"), QString("sk-last"));
    keyring.set(std::nullopt, "translation-api-key.openai");
    keyring.set(std::nullopt, "model-list-signing-key");
}


// A key pasted with a line break inside (a mail wraps it) or white space around it is kept
// without them in the real Secret Service, shown so in the field, and sent whole by 测试.
struct PastedKeyCase {
    const char *name;
    const char *pasted;
};
class PastedKey : public ::testing::TestWithParam<PastedKeyCase> {};

TEST_P(PastedKey, LosesItsLineBreaksAndIsSentByTheTest)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    const QString service = "org.brindlecap.Pelko.test." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SecretServiceKeychain keyring(service);
    LoopbackServer server;
    server.route("/v1/chat/completions", HttpResponse::json(chatReply));
    UserDefaults defaults(TestEnvironment::makeFolder("pasted") + "/settings.json");
    AppSettings settings(defaults, keyring);
    auto writer = std::make_unique<SecretWriter>(keyring, 20ms);
    settings.providers()->setSecretWriter(writer.get());
    settings.providers()->setBaseURLForProvider(server.url("/v1").toString(), P::OpenAI);
    settings.providers()->setModelForProvider("gpt-test", P::OpenAI);
    {
        AIProviderPageModel page;
        page.setSettings(&settings);
        page.selectProvider("openai");
        page.setAPIKey(QString::fromUtf8(GetParam().pasted));
        EXPECT_EQ(page.apiKey(), "sk-good-AUDITKEY-7731");
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.keyStatus() == "已保存到系统钥匙环"; }, 10000))
            << page.keyStatus().toStdString();
        EXPECT_EQ(keyring.get("translation-api-key.openai"), QString("sk-good-AUDITKEY-7731"));
        page.runTest();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.testStatus() != "running"; }, 10000));
        EXPECT_EQ(page.testStatus(), "success") << page.testMessage().toStdString();
        ASSERT_FALSE(server.requestsTo("/v1/chat/completions").isEmpty());
        EXPECT_EQ(server.requestsTo("/v1/chat/completions").last().header("Authorization"), "Bearer sk-good-AUDITKEY-7731");
    }
    settings.providers()->setSecretWriter(nullptr);
    writer.reset();
    keyring.set(std::nullopt, "translation-api-key.openai");
    keyring.set(std::nullopt, "model-list-signing-key");
}

INSTANTIATE_TEST_SUITE_P(Pastes, PastedKey, ::testing::Values(
    PastedKeyCase{"LineFeedInside", "sk-good-AUDIT\nKEY-7731"},
    PastedKeyCase{"CarriageReturnAndIndentInside", "sk-good-AUDIT\r\n    KEY-7731"},
    PastedKeyCase{"LineSeparatorInside", "sk-good-AUDIT\u2028KEY-7731"},
    PastedKeyCase{"SpacesAndBreakAround", "  sk-good-AUDITKEY-7731 \n"},
    PastedKeyCase{"TabBefore", "\tsk-good-AUDITKEY-7731"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace pelko::test
