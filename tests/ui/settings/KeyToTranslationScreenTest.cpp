// From a key typed on the AI services page to a translated film: the real library window, the
// real Secret Service (gnome-keyring under dbus-run-session), a loopback OpenAI-style server,
// and a player window whose subtitle menu starts the translation.
#include "RealPipeline.h"
#include "AppMenuCommands.h"
#include "WindowRouter.h"
#include "AIProviderPageModel.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "shell/AppNavigation.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Reads the secret through a separate process, so a match shows that the value reached the Secret
// Service and not just the application's own memory. A missing item gives an empty string, which
// is how the test checks a deletion. The output is compared untrimmed.
QString lookup(const QString &service, const QString &account)
{
    QProcess tool;
    tool.start("secret-tool", {"lookup", "service", service, "account", account});
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput());
}

// Types ASCII text into the window's focused item, key by key.
void typeKeys(QWindow *window, const QString &text)
{
    // Each character is its own click, so the field passes through every intermediate value: ten
    // of them for "sk-e2e-123". A character outside Latin-1 would convert to 0.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

class KeyToTranslation : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    // A fresh name for each fixture instance keeps its keyring items apart from those of other
    // runs; lookup() needs the same name to find them.
    const QString service = "org.brindlecap.Pelko.test." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    LoopbackServer server;
    // Declaration order matters: members are destroyed in reverse, so commands goes before router,
    // router before environment, and environment before the defaults and keyring it was
    // constructed from.
    std::unique_ptr<SecretServiceKeychain> keyring;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<WindowRouter> router;
    std::unique_ptr<AppMenuCommands> commands;
    MediaItem::Ptr film;
    // Declared last and so destroyed first, although the router was built on its engine; TearDown
    // therefore calls destroyAll on the router beforehand.
    ScreenshotHarness screen;

    void SetUp() override
    {
        // Skipping here also skips the test body, but TearDown still runs, with the pointers set
        // further down still null.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus";
        server.route("/v1/chat/completions", [](const HttpRequest &request) { return translationReply(request); });
        const QString root = LibraryService::create(TestEnvironment::makeFolder("shelf") + "/片库");
        const QString settingsPath = TestEnvironment::makeFolder("config") + "/settings.json";
        const QJsonObject options{{"openai", QJsonObject{{"baseURL", server.url("/v1").toString()}, {"model", "gpt-test"}}}};
        // translationProviderOptions is a string that itself holds compact JSON, not a nested
        // object, so the options are serialised once on their own and again with the whole file.
        const QJsonObject seeded{{"currentLibraryPath", root},
                                 {"hasCompletedOnboarding", true},
                                 {"enabledProviders", QJsonArray{"openai"}},
                                 {"translationProvider", "openai"},
                                 {"translationProviderOptions", QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))}};
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(seeded).toJson());
        // Closed before UserDefaults is constructed on the same path, so the buffered settings
        // have reached the file by then.
        file.close();
        keyring = std::make_unique<SecretServiceKeychain>(service);
        defaults = std::make_unique<UserDefaults>(settingsPath);
        environment = std::make_unique<AppEnvironment>(*defaults, *keyring);
        // The film is added after the reload has finished, so that creating it does not overlap
        // with the library's own loading.
        await(environment->library().waitForReload());

        film = environment->library().createItem(QStringLiteral("港口"), std::nullopt);
        QFile::copy(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), film->folderPath() + "/video.mp4");
        film->setVideoFileName(QString("video.mp4"));
        film->setDuration(2);
        QFile srt(film->folderPath() + "/video.en.srt");
        ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
        // One cue from 0.5 s to 1.8 s, inside the 2-second duration set above. Its text comes back
        // with a prefix in the last assertion, which ties the translated file to this line.
        srt.write("1\n00:00:00,500 --> 00:00:01,800\nHello there\n");
        srt.close();
        SubtitleTrack original{QStringLiteral("en"), {}, true, QStringLiteral("video.en.srt"), 1};
        original.origin = SubtitleOrigin::Recognized;
        film->setSubtitleTracks({original});
        environment->library().save(film);

        router = std::make_unique<WindowRouter>(screen.engine());
        router->addScenes(WindowRouter::standardScenes());
        router->setSharedObjects(environment->viewObjects());
        commands = std::make_unique<AppMenuCommands>(environment->navigation(), environment->library(),
                                                     environment->updater(), *router);
    }

    void TearDown() override
    {
        // Running work is cancelled first, then the windows go, and the keyring items are cleared
        // last. The null checks cover a SetUp that was skipped or stopped early.
        if (environment)
            environment->pipeline().cancelAll();
        if (router)
            router->destroyAll();
        if (keyring) {
            for (const char *item : {"translation-api-key.openai", "translation-headers.openai", "model-list-signing-key"})
                keyring->set(std::nullopt, item);
        }
    }

    // A missing item and an item without text both give an empty string, so a waitUntil around
    // this keeps polling while a page is still being built.
    QString textOf(const QString &objectName) const
    {
        QQuickItem *item = screen.find(objectName);
        return item ? item->property("text").toString() : QString();
    }

    void click(const QString &objectName)
    {
        ASSERT_TRUE(screen.find(objectName)) << objectName.toStdString();
        handClick(screen.window(), screen.centreOf(objectName).toPoint());
    }

    // Keys are sent to the window, which hands them to the focused item; waiting for focus keeps
    // the first characters from going elsewhere. Focus stays in the field, so later steps can send
    // keys without clicking again.
    void typeInto(QQuickItem *field, const QString &text)
    {
        handClick(screen.window(), screen.sceneRect(field).center().toPoint());
        ASSERT_TRUE(screen.waitUntil([&] { return field->hasActiveFocus(); }));
        typeKeys(screen.window(), text);
    }

    // A hidden status counts as no outcome, even if its text property still holds an earlier
    // result. The test uses this to tell that a previous result has gone.
    QString testOutcome() const
    {
        QQuickItem *status = screen.find("testStatus");
        return status && status->isVisible() ? status->property("text").toString() : QString();
    }
};

TEST_F(KeyToTranslation, AKeyTypedOnTheOpenAIPageTranslatesAFilmFromThePlayer)
{
    QVariantMap objects = environment->viewObjects();
    objects.insert("router", QVariant::fromValue<QObject *>(router.get()));
    objects.insert("commands", QVariant::fromValue<QObject *>(commands.get()));
    ASSERT_TRUE(screen.showWindow(QUrl("qrc:/Pelko/Ui/Main.qml"), objects, QSize(1280, 800)));
    // The sidebar's "AI 服务" row.
    QString aiRow;
    ASSERT_TRUE(screen.waitUntil([&] {
        // The row is found by title, not by a fixed index: each poll tries sidebarRow0 to
        // sidebarRow13 and stops at the first match. Rows that do not exist yet are passed over
        // and tried again on the next poll.
        for (int i = 0; i < 14 && aiRow.isEmpty(); ++i) {
            QQuickItem *row = screen.find(QString("sidebarRow%1").arg(i));
            if (row && row->property("title").toString() == "AI 服务")
                aiRow = row->objectName();
        }
        return !aiRow.isEmpty();
    }));
    click(aiRow);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("apiKeyField") != nullptr; }));
    EXPECT_EQ(textOf("providerName"), "OpenAI");
    // A loopback address needs no key: the test can run before one is typed.
    EXPECT_TRUE(screen.find("testButton")->isEnabled());

    // Typing the key stores the item; clearing it removes the item.
    QQuickItem *keyField = screen.find("apiKeyField");
    typeInto(keyField, "sk-e2e-123");
    // The status is awaited before the lookup because the item may be stored some time after the
    // last key press.
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("keyStatus") == "已保存到系统钥匙环"; }, 10000)) << textOf("keyStatus").toStdString();
    EXPECT_EQ(lookup(service, "translation-api-key.openai"), "sk-e2e-123");
    // Focus is still in the key field, so selecting everything and pressing Backspace empties it
    // in one edit.
    QTest::keyClick(screen.window(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(screen.window(), Qt::Key_Backspace);
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("keyStatus") == "已从系统钥匙环删除"; }, 10000));
    EXPECT_EQ(lookup(service, "translation-api-key.openai"), "");
    typeKeys(screen.window(), "sk-e2e-123");
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("keyStatus") == "已保存到系统钥匙环"; }, 10000));

    // 测试: 可用 for a 200.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("testButton")->isEnabled(); }));
    click("testButton");
    ASSERT_TRUE(screen.waitUntil([&] { return testOutcome().contains("可用"); }, 10000));
    EXPECT_EQ(server.requestsTo("/v1/chat/completions").last().header("Authorization"), "Bearer sk-e2e-123");
    screen.grab("tested");

    // A header row named Authorization is sent in place of the default one.
    click("addHeader");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("headerRow0") != nullptr; }));
    QQuickItem *row = screen.find("headerRow0");
    typeInto(ScreenshotHarness::find("headerName", row), "Authorization");
    typeInto(ScreenshotHarness::find("headerValue", row), "Bearer gateway-7");
    // The earlier 可用 has to disappear before the next click; otherwise the wait after it could
    // succeed at once on the old result.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("testButton")->isEnabled() && testOutcome().isEmpty(); }));
    click("testButton");
    ASSERT_TRUE(screen.waitUntil([&] { return testOutcome().contains("可用"); }, 10000));
    EXPECT_EQ(server.requestsTo("/v1/chat/completions").last().header("Authorization"), "Bearer gateway-7");
    // The rows are stored as they are typed: the whole value comes with a later write.
    ASSERT_TRUE(screen.waitUntil([&] { return lookup(service, "translation-headers.openai").contains("gateway-7"); }, 10000))
        << lookup(service, "translation-headers.openai").toStdString();

    // 失败 with the server's message for a 401.
    server.route("/v1/chat/completions", HttpResponse::json(R"({"error":{"message":"Invalid gateway token"}})", 401));
    // No wait for an empty outcome is needed this time: the previous result was 可用, and the next
    // wait looks for 失败.
    click("testButton");
    ASSERT_TRUE(screen.waitUntil([&] { return testOutcome().contains("失败"); }, 10000));
    auto *page = screen.window()->findChild<AIProviderPageModel *>();
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->testMessage().contains("HTTP 401")) << page->testMessage().toStdString();
    EXPECT_TRUE(page->testMessage().contains("Invalid gateway token"));
    screen.grab("failed");

    // Without the header again, a translation from the player goes to this provider.
    click("removeHeader");
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("headerRow0") == nullptr; }));
    server.route("/v1/chat/completions", [](const HttpRequest &request) { return translationReply(request); });
    // Emptied so that the checks below see the translation's requests and not the connection
    // tests, which went to the same route.
    server.clearLog();
    QQuickWindow *player = router->openPlayer(film->id());
    ASSERT_TRUE(player);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    ScreenshotHarness playerScreen;
    ASSERT_TRUE(playerScreen.attach(player));
    playerScreen.ignoreWarnings();
    handClick(player, playerScreen.centreOf("subtitleMenu").toPoint());
    ASSERT_TRUE(playerScreen.waitUntil([&] { return playerScreen.find("addTranslationEntry") && playerScreen.find("addTranslationEntry")->isVisible(); }));
    ASSERT_TRUE(playerScreen.settle()); // aimed where the opened popover draws its entry
    handClick(player, playerScreen.centreOf("addTranslationEntry").toPoint());
    // Finding the entry is not enough: it can exist while hidden, so visibility is part of the
    // condition.
    ASSERT_TRUE(playerScreen.waitUntil([&] { return playerScreen.find("addTranslation-ja") && playerScreen.find("addTranslation-ja")->isVisible(); }));
    // The menu is placed once it has opened: a click before lands where it was made.
    ASSERT_TRUE(playerScreen.waitUntil([&] {
        QObject *menu = player->findChild<QObject *>("addTranslationMenu");
        return menu && menu->property("opened").toBool();
    }));
    ASSERT_TRUE(playerScreen.settle());
    handClick(player, playerScreen.centreOf("addTranslation-ja").toPoint());
    ASSERT_TRUE(playerScreen.waitUntil([&] { return film->track("ja").has_value(); }, 30000));
    const QList<HttpRequest> sent = server.requestsTo("/v1/chat/completions");
    ASSERT_FALSE(sent.isEmpty());
    // The typed key, and not "Bearer gateway-7", shows that the removed row no longer counts;
    // gpt-test is the model seeded in SetUp.
    EXPECT_EQ(sent.last().header("Authorization"), "Bearer sk-e2e-123");
    EXPECT_TRUE(sent.last().body.contains("gpt-test"));
    QFile translated(film->folderPath() + "/" + film->track("ja")->fileName);
    ASSERT_TRUE(translated.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(translated.readAll()).contains("译：Hello there"));
}

} // namespace
} // namespace pelko::test
