#include "AppMenuCommands.h"
#include "WindowRouter.h"
#include "common/Darkroom.h"
#include "feedback/FeedbackCenter.h"
#include "library/LibraryService.h"
#include "library/LibraryWindowModel.h"
#include "AIProviderPageModel.h"
#include "GeneralPageModel.h"
#include "speech/SpeechModel.h"
#include "speech/SpeechModelStore.h"
#include "ModelListState.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/InterfaceLanguage.h"
#include "settings/SettingsFixture.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "shell/AppNavigation.h"
#include "shell/AppUpdater.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/ScreenshotHarness.h"
#include "support/TestTask.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace pelko::test {
namespace {

// The program's library window over an empty library, its settings reached as a user does.
class SettingsScreen : public ::testing::Test {
protected:
    LoopbackServer provider;
    std::unique_ptr<UserDefaults> defaults;
    InMemoryKeychain keychain;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<WindowRouter> router;
    std::unique_ptr<AppMenuCommands> commands;
    ScreenshotHarness screen;
    QString settingsPath;

    void SetUp() override
    {
        QStringList ids;
        for (int i = 0; i < 12; ++i)
            ids << QString("{\"id\":\"gpt-x-%1\"}").arg(i);
        provider.route("/v1/models", HttpResponse::json("{\"data\":[{\"id\":\"gpt-6-luna\"}," + ids.join(',').toUtf8() + "]}"));
        const QString root = LibraryService::create(TestEnvironment::makeFolder("shelf") + "/片库");
        settingsPath = TestEnvironment::makeFolder("config") + "/settings.json";
        const QJsonObject options{{"openai", QJsonObject{{"baseURL", provider.url("/v1").toString()}}}};
        const QJsonObject seeded{{"currentLibraryPath", root},
                                 {"hasCompletedOnboarding", true},
                                 {"enabledProviders", QJsonArray{"openai", "ollama"}},
                                 {"translationProvider", "openai"},
                                 {"translationProviderOptions", QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))}};
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(seeded).toJson());
        file.close();
        keychain.set(QString("sk-test"), "translation-api-key.openai");
        defaults = std::make_unique<UserDefaults>(settingsPath);
        environment = std::make_unique<AppEnvironment>(*defaults, keychain);
        await(environment->library().waitForReload());
        router = std::make_unique<WindowRouter>(screen.engine());
        router->addScenes(WindowRouter::standardScenes());
        router->setSharedObjects(environment->viewObjects());
        commands = std::make_unique<AppMenuCommands>(environment->navigation(), environment->library(),
                                                     environment->updater(), *router);
    }

    QQuickWindow *showMain(QSize size)
    {
        QVariantMap objects = environment->viewObjects();
        objects.insert("commands", QVariant::fromValue<QObject *>(commands.get()));
        objects.insert("router", QVariant::fromValue<QObject *>(router.get()));
        return screen.showWindow(QUrl("qrc:/Pelko/Ui/Main.qml"), objects, size);
    }

    QString textOf(const QString &objectName) const
    {
        QQuickItem *item = screen.find(objectName);
        return item ? item->property("text").toString() : QString("<missing " + objectName + ">");
    }

    // The item lies inside the window and is not cut off on the right.
    void expectInside(const QString &objectName) const
    {
        const QRectF rect = screen.sceneRect(objectName);
        EXPECT_FALSE(rect.isEmpty()) << objectName.toStdString();
        EXPECT_LE(rect.right(), screen.window()->width() + 0.5) << objectName.toStdString();
        EXPECT_GE(rect.left(), 0) << objectName.toStdString();
    }
};

TEST_F(SettingsScreen, TheAIServicesPageListsProvidersAndTheirForm)
{
    for (const QSize size : {QSize(1600, 1000), QSize(960, 600)}) {
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow6") != nullptr; }));
        // The sidebar's "AI 服务" row, clicked.
        handClick(screen.window(), screen.centreOf("sidebarRow6").toPoint());
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("aiProviderPage") != nullptr; }));
        // The fetched list has come (after the pause) and the spinner is gone.
        auto *page = screen.window()->findChild<AIProviderPageModel *>();
        ASSERT_TRUE(page);
        ASSERT_TRUE(screen.waitUntil([&] { return page->models()->ids().size() == 13 && !page->models()->isLoading(); }));
        screen.settle();
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        screen.grab(suffix);

        EXPECT_EQ(textOf("settingsTitle"), "AI 服务");
        // 云服务 with sixteen rows, 本机 with two, 其他 with one.
        for (const char *heading : {"providerHeading0", "providerHeading17", "providerHeading20"})
            EXPECT_TRUE(screen.find(heading)) << heading;
        EXPECT_LT(screen.sceneRect("providerRow_mimo").top(), screen.sceneRect("providerHeading17").top());
        EXPECT_LT(screen.sceneRect("providerRow_lmstudio").top(), screen.sceneRect("providerHeading20").top());
        EXPECT_LT(screen.sceneRect("providerList").left() - screen.sceneRect("sidebar").right(), 2)
            << "the AI services page spans the whole detail area";
        EXPECT_EQ(textOf("providerName"), "OpenAI");
        EXPECT_EQ(textOf("providerFormat"), "OpenAI 兼容接口");
        // The enabled providers carry the green dot.
        QQuickItem *openAI = screen.find("providerRow_openai");
        QQuickItem *ollama = screen.find("providerRow_ollama");
        QQuickItem *groq = screen.find("providerRow_groq");
        ASSERT_TRUE(openAI && ollama && groq);
        EXPECT_TRUE(ScreenshotHarness::find("enabledDot", openAI)->isVisible());
        EXPECT_TRUE(ScreenshotHarness::find("enabledDot", ollama)->isVisible());
        EXPECT_FALSE(ScreenshotHarness::find("enabledDot", groq)->isVisible());
        EXPECT_GT(screen.countPixels(screen.sceneRect(ScreenshotHarness::find("enabledDot", openAI)), Darkroom::green(), 30), 10);
        for (const char *name : {"apiKeyField", "modelField", "modelMenuButton", "testButton", "addHeader", "providerSwitch"})
            expectInside(name);
        EXPECT_EQ(screen.find("apiKeyField")->property("text").toString(), "sk-test");

        // The model menu with the fetched list.
        handClick(screen.window(), screen.centreOf("modelMenuButton").toPoint());
        QObject *menu = screen.window()->findChild<QObject *>("modelMenu");
        ASSERT_TRUE(menu);
        ASSERT_TRUE(screen.waitUntil([&] { return menu->property("opened").toBool(); }));
        screen.settle();
        const QRectF menuRect = screen.sceneRect(qobject_cast<QQuickItem *>(menu->property("contentItem").value<QObject *>()));
        EXPECT_LE(menuRect.bottom(), size.height());
        EXPECT_LE(menuRect.right(), size.width());
        screen.grab(suffix + "_menu");
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_TRUE(screen.waitUntil([&] { return !menu->property("visible").toBool(); }));
    }
}

TEST_F(SettingsScreen, AProviderWithoutAKeyAndTheCustomProvider)
{
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    environment->navigation().showSettings(SettingsPane::AiProviders);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("providerRow_custom") != nullptr; }));
    // Far down the list at this height: chosen as the list's click does.
    screen.window()->findChild<AIProviderPageModel *>()->selectProvider("custom");
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("providerFormat") == "任何兼容 OpenAI 的接口"; }));
    EXPECT_TRUE(screen.find("baseURLField")->isVisible());
    EXPECT_FALSE(screen.find("addressPicker")->isVisible());
    screen.settle();
    screen.grab("custom");

    handClick(screen.window(), screen.centreOf("providerRow_ollama").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("providerName") == "Ollama"; }));
    EXPECT_FALSE(screen.find("apiKeyField")->isVisible());
    // Another pane shows its own page; the AI page's state goes with it.
    environment->navigation().showSettings(SettingsPane::General);
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("settingsTitle") == "通用"; }));
    EXPECT_FALSE(screen.find("aiProviderPage"));
}

} // namespace
} // namespace pelko::test

namespace pelko::test {
namespace {

// While a slow server has not answered the model list or 测试, a busy indicator shows beside
// the field and the button, drawn in a colour that stands out from the page.
TEST_F(SettingsScreen, TheBusyIndicatorsOfASlowServerShowPlainly)
{
    QSemaphore answer;
    const auto held = [&answer](HttpResponse response) {
        return [&answer, response](const HttpRequest &) {
            answer.acquire();
            return response;
        };
    };
    provider.route("/v1/models", held(HttpResponse::json(R"({"data":[{"id":"gpt-slow"}]})")));
    provider.route("/v1/chat/completions", held(HttpResponse::json(R"({"choices":[{"message":{"content":"你好"}}]})")));
    // The server answers whatever is still held when the test ends, passed or not.
    const auto release = qScopeGuard([&answer] { answer.release(2); });
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow6") != nullptr; }));
    ASSERT_TRUE(handClick(screen, "sidebarRow6"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("aiProviderPage") != nullptr; }));
    auto *page = screen.window()->findChild<AIProviderPageModel *>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(screen.waitUntil([&] { return page->models()->isLoading(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("testButton")->isEnabled(); }));
    ASSERT_TRUE(handClick(screen, "testButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return page->testStatus() == "running"; }));
    // The dots fade in once running.
    ASSERT_TRUE(screen.waitUntil([&] {
        for (const char *name : {"modelsLoading", "testRunning"}) {
            QQuickItem *indicator = screen.find(name);
            auto *dots = indicator ? indicator->property("contentItem").value<QQuickItem *>() : nullptr;
            if (!dots || dots->opacity() < 1)
                return false;
        }
        return true;
    }));
    ASSERT_TRUE(screen.settle());
    screen.grab("waiting");
    for (const char *name : {"modelsLoading", "testRunning"}) {
        QQuickItem *indicator = screen.find(name);
        ASSERT_TRUE(indicator) << name;
        EXPECT_TRUE(indicator->isVisible()) << name;
        // Dots of the secondary text colour, not of the hairline next to the background.
        EXPECT_GT(screen.countPixels(screen.sceneRect(indicator), Darkroom::textSecondary(), 40), 6) << name;
    }
    answer.release(2);
    ASSERT_TRUE(screen.waitUntil([&] { return page->testStatus() == "success" && !page->models()->isLoading(); }, 10000));
}

TEST_F(SettingsScreen, TheTranslationPaneAndTheSmartTranslationWindow)
{
    for (const QSize size : {QSize(1600, 1000), QSize(960, 600)}) {
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow7") != nullptr; }));
        handClick(screen.window(), screen.centreOf("sidebarRow7").toPoint());
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("translationPage") != nullptr; }));
        ASSERT_TRUE(screen.waitUntil([&] { return textOf("cacheSummary") != ""; }));
        screen.settle();
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        screen.grab(suffix);
        EXPECT_EQ(textOf("settingsTitle"), "翻译");
        EXPECT_EQ(textOf("promptStatus"), "正在使用默认提示词");
        EXPECT_TRUE(textOf("promptEditor").startsWith("You are a professional subtitle translator."));
        for (const char *name : {"targetLanguagePicker", "fullContextSwitch", "promptEditor", "restorePrompt"})
            expectInside(name);
        EXPECT_GE(screen.sceneRect("promptEditor").height(), 140);
    }

    // The help button opens the explainer once; a second click brings back the same window.
    handClick(screen.window(), screen.centreOf("fullContextHelpButton").toPoint());
    QPointer<QQuickWindow> explainer;
    ASSERT_TRUE(screen.waitUntil([&] {
        explainer = router->window("smart-translation");
        return explainer && explainer->isExposed();
    }));
    handClick(screen.window(), screen.centreOf("fullContextHelpButton").toPoint());
    EXPECT_EQ(router->window("smart-translation"), explainer);
    EXPECT_EQ(explainer->size(), QSize(600, 760));
    ScreenshotHarness shot;
    ASSERT_TRUE(shot.attach(explainer.data()));
    ASSERT_TRUE(shot.settle());
    shot.grab("explainer");
    EXPECT_EQ(shot.find("firstButton")->property("text").toString(), "关闭此功能");
    EXPECT_EQ(shot.find("secondButton")->property("text").toString(), "完成");
    // Return answers "完成": the window closes and the mode stays on.
    explainer->requestActivate();
    ASSERT_TRUE(shot.waitUntil([&] { return explainer->isActive(); }));
    QTest::keyClick(explainer, Qt::Key_Return);
    ASSERT_TRUE(shot.waitUntil([&] { return !explainer || !explainer->isVisible(); }));
    EXPECT_TRUE(environment->settings().translationUsesFullContext());
}

} // namespace
} // namespace pelko::test

namespace pelko::test {
namespace {

TEST_F(SettingsScreen, TheSpeechPaneListsTheModelsByEngine)
{
    for (const QSize size : {QSize(1600, 1000), QSize(960, 600)}) {
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow5") != nullptr; }));
        handClick(screen.window(), screen.centreOf("sidebarRow5").toPoint());
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("speechPage") != nullptr; }));
        const QString first = "modelRow_" + SpeechModel::all().first().id;
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find(first) != nullptr; }));
        screen.settle();
        screen.grab(QString("%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_EQ(textOf("settingsTitle"), "语音识别");
        expectInside(first);
        // A whisper model is offered for download only where this build can run it; the
        // Whisper section says so otherwise.
        const bool whisper = environment->models().whisperEngineAvailable();
        QQuickItem *action = ScreenshotHarness::find("rowAction", screen.find(first));
        ASSERT_TRUE(action);
        EXPECT_EQ(action->isVisible(), whisper);
        const QString footer = ScreenshotHarness::find("sectionFooter", screen.find("speechSection_Whisper"))->property("text").toString();
        EXPECT_EQ(footer.contains("不能用 Whisper 识别语音"), !whisper) << footer.toStdString();
        const QString moss = "modelRow_" + SpeechModel::models(SpeechModel::Engine::Moss).first().id;
        QQuickItem *mossAction = ScreenshotHarness::find("rowAction", screen.find(moss));
        ASSERT_TRUE(mossAction);
        // The same holds for MOSS, whose library is looked for where the program finds it.
        const bool mossRuns = environment->models().mossEngineAvailable();
        EXPECT_EQ(mossAction->isVisible(), mossRuns);
        if (mossRuns) {
            EXPECT_EQ(mossAction->property("text").toString(), "下载");
            EXPECT_LE(screen.sceneRect(mossAction).right(), size.width());
        }
    }
}

// A model downloading from a slow loopback host: each progress report changes the row's texts
// and its amber bar, never the row or its button, so a held click on "暂停" pauses it.
TEST_F(SettingsScreen, ARunningModelDownloadKeepsItsRowFillsItsBarAndPauses)
{
    const SpeechModel model = SpeechModel::models(SpeechModel::Engine::Moss).first();
    QByteArray body("GGUF");
    body += QByteArray(2 * 1024 * 1024, 'w');
    provider.route("/" + model.repositoryName() + "/resolve/main/" + model.fileName(), [&](const HttpRequest &) {
        HttpResponse response = HttpResponse::file(body);
        response.acceptsRanges = true;
        response.bytesPerSecond = 160 * 1024;
        return response;
    });
    environment->settings().setHuggingFaceEndpoint(provider.url("/").toString());
    // A machine where the MOSS engine runs: only there are its models offered for download.
    environment->models().setMossEngineAvailable(true);
    const QString rowName = "modelRow_" + model.id;
    for (const QSize size : {QSize(1600, 1000), QSize(960, 600)}) {
        ASSERT_TRUE(showMain(size));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebarRow5") != nullptr; }));
        ASSERT_TRUE(handClick(screen, "sidebarRow5"));
        ASSERT_TRUE(screen.waitUntil([&] { return screen.find(rowName) != nullptr; }));
        QQuickItem *page = screen.find("speechPage");
        // The MOSS rows lie under the Whisper ones: scrolled to, as a user scrolls.
        page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toDouble() - page->height()));
        ASSERT_TRUE(screen.settle());
        SpeechModelStore &store = environment->models();
        QPointer<QQuickItem> row = screen.find(rowName);
        QPointer<QQuickItem> action = ScreenshotHarness::find("rowAction", row);
        ASSERT_TRUE(action);
        if (!store.downloads().contains(model.id)) {
            EXPECT_EQ(action->property("text").toString(), "下载");
            ASSERT_TRUE(handClick(action));
        }
        ASSERT_TRUE(screen.waitUntil([&] { return store.downloads().value(model.id).received > 200 * 1024; }, 10000))
            << store.lastErrorText().toStdString();
        // Several reports later the row and its button are the same items.
        QSignalSpy reports(&store, &SpeechModelStore::downloadsChanged);
        ASSERT_TRUE(screen.waitUntil([&] { return reports.count() >= 4; }, 10000));
        EXPECT_TRUE(row) << "the row was rebuilt by a progress report";
        EXPECT_TRUE(action) << "the button was rebuilt by a progress report";
        ASSERT_TRUE(row && action);
        EXPECT_EQ(screen.find(rowName), row.data());
        EXPECT_EQ(action->property("text").toString(), "暂停");

        // The bar fills to received / expected.
        ASSERT_TRUE(screen.settle());
        const SpeechModelStore::DownloadState state = store.downloads().value(model.id);
        screen.grab(QString("download_%1x%2").arg(size.width()).arg(size.height()));
        QQuickItem *bar = ScreenshotHarness::find("modelProgress", row);
        ASSERT_TRUE(bar);
        const QRectF track = screen.sceneRect(bar);
        const double fraction = double(state.received) / double(state.expected);
        ASSERT_GT(fraction, 0.05);
        ASSERT_LT(fraction, 0.9);
        const QString percent = ScreenshotHarness::find("percent", row)->property("text").toString();
        EXPECT_TRUE(percent.endsWith('%')) << percent.toStdString();
        EXPECT_TRUE(screen.pixelNear({track.left() + 2, track.center().y()}, Darkroom::amber(), 12)) << "filled at its start";
        EXPECT_FALSE(screen.pixelNear({track.right() - 2, track.center().y()}, Darkroom::amber(), 40)) << "not filled at its end";
        const double filled = screen.countPixels(QRectF(track.left(), std::floor(track.center().y()), track.width(), 1), Darkroom::amber(), 16);
        EXPECT_NEAR(filled / track.width(), fraction, 0.12);

        // A held click on 暂停 pauses the download while reports keep coming.
        ASSERT_TRUE(handClick(action));
        ASSERT_TRUE(screen.waitUntil([&] { return !store.downloads().contains(model.id) && store.partialBytes().contains(model.id); }, 10000));
        ASSERT_TRUE(screen.waitUntil([&] { return action && action->property("text").toString() == "继续"; }));
        // At the second size the download is resumed from where it stopped.
        if (size.width() == 1600)
            ASSERT_TRUE(handClick(action));
    }
}

// Ctrl+, in the real window opens the general pane; every section fits at both sizes.
TEST_F(SettingsScreen, CtrlCommaOpensTheGeneralPage)
{
    // The main window as the program opens it, so that the menu's command finds it again.
    router->setSharedObject("commands", commands.get());
    router->setSharedObject("router", router.get());
    ASSERT_TRUE(screen.attach(router->openMain()));
    screen.window()->resize(1600, 1000);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sidebar") != nullptr; }));
    EXPECT_FALSE(screen.find("generalPage"));
    // Shortcuts reach the menu once the window holds the focus.
    screen.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.window(), 20000));
    QTest::keyClick(screen.window(), Qt::Key_Comma, Qt::ControlModifier);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("generalPage") != nullptr; }));
    for (const QSize size : {QSize(1600, 1000), QSize(960, 600)}) {
        screen.window()->resize(size);
        ASSERT_TRUE(screen.waitUntil([&] { return screen.window()->size() == size; }));
        QQuickItem *page = screen.find("generalPage");
        page->setProperty("contentY", 0);
        screen.settle();
        const QString suffix = QString("general_%1x%2").arg(size.width()).arg(size.height());
        screen.grab(suffix);
        EXPECT_EQ(textOf("settingsTitle"), "通用");
        EXPECT_TRUE(textOf("libraryPath").contains("/shelf/片库")) << textOf("libraryPath").toStdString();
        for (const char *name : {"libraryPath", "revealLibrary", "switchLibrary", "languagePicker", "autoFullScreenSwitch", "browserPicker"})
            expectInside(name);
        EXPECT_FALSE(screen.find("relaunchRow")->isVisible());
        EXPECT_FALSE(screen.find("accessRow")->isVisible());

        // The lower half of the page, scrolled to.
        page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toDouble() - page->height()));
        screen.settle();
        screen.grab(suffix + "_lower");
        for (const char *name : {"proxyField", "usageDataSwitch", "writeFeedback"})
            expectInside(name);
    }

    // A browser whose profile folder cannot be read: the question at once, the lock row under it.
    auto *general = screen.window()->findChild<GeneralPageModel *>();
    ASSERT_TRUE(general);
    general->setInstalledBrowsers([] { return QList<CookieBrowser>{CookieBrowser::None, CookieBrowser::Chrome}; });
    general->setAccessCheck([](CookieBrowser browser) { return browser == CookieBrowser::Chrome; });
    screen.find("generalPage")->setProperty("contentY", 0);
    general->chooseBrowser(1);
    QObject *prompt = screen.window()->findChild<QObject *>("accessPrompt");
    ASSERT_TRUE(prompt);
    ASSERT_TRUE(screen.waitUntil([&] { return prompt->property("opened").toBool(); }));
    EXPECT_TRUE(screen.find("accessRow")->isVisible());
    screen.settle();
    screen.grab("general_accessPrompt");
    // Escape declines: back to no browser, the row gone.
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    ASSERT_TRUE(screen.waitUntil([&] { return !prompt->property("visible").toBool(); }));
    EXPECT_EQ(environment->settings().cookieBrowser(), CookieBrowser::None);
    EXPECT_FALSE(screen.find("accessRow")->isVisible());
}

} // namespace
} // namespace pelko::test

namespace pelko::test {
namespace {

// A build with a signing key shows the updates section; a proxy typed with its login keeps the
// password out of the settings file and out of the field.
TEST_F(SettingsScreen, TheUpdatesSectionAndAProxyLogin)
{
    ASSERT_TRUE(showMain(QSize(1600, 1000)));
    environment->navigation().showSettings(SettingsPane::General);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("generalPage") != nullptr; }));
    auto *general = screen.window()->findChild<GeneralPageModel *>();
    ASSERT_TRUE(general);
    EXPECT_FALSE(screen.find("updatesSection")->isVisible()) << "this build carries no signing key";

    AppUpdater configured(QStringLiteral("test-signing-key"));
    QSignalSpy checks(&configured, &AppUpdater::checkRequested);
    general->setUpdater(&configured);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("updatesSection")->isVisible(); }));
    EXPECT_EQ(general->versionTitle(), "当前版本 " + GeneralPageModel::versionLine());
    for (const QSize size : {QSize(1600, 1000), QSize(960, 600)}) {
        screen.window()->resize(size);
        ASSERT_TRUE(screen.waitUntil([&] { return screen.window()->size() == size; }));
        screen.settle();
        screen.grab(QString("general_updates_%1x%2").arg(size.width()).arg(size.height()));
        for (const char *name : {"autoUpdateSwitch", "checkUpdates"})
            expectInside(name);
    }
    EXPECT_TRUE(screen.find("checkUpdates")->isEnabled());
    handClick(screen.window(), screen.centreOf("checkUpdates").toPoint());
    EXPECT_EQ(checks.size(), 1);
    handClick(screen.window(), screen.centreOf("autoUpdateSwitch").toPoint());
    EXPECT_TRUE(configured.automaticallyChecksForUpdates());

    // The proxy, typed with a user and password and confirmed with Return.
    QQuickItem *page = screen.find("generalPage");
    page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toDouble() - page->height()));
    screen.settle();
    handClick(screen.window(), screen.centreOf("proxyField").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("proxyField")->hasActiveFocus(); }));
    for (const char c : std::string_view("http://li:secret@127.0.0.1:3128"))
        QTest::keyClick(screen.window(), c);
    QTest::keyClick(screen.window(), Qt::Key_Return);
    ASSERT_TRUE(screen.waitUntil([&] { return general->proxyNote() == "用户名和密码已保存到系统钥匙环"; }))
        << general->proxyNote().toStdString();
    EXPECT_EQ(textOf("proxyField"), "http://li@127.0.0.1:3128");
    EXPECT_EQ(keychain.get("proxy-credentials"), QString("li:secret"));
    EXPECT_EQ(environment->settings().proxyForConnections(), "http://li:secret@127.0.0.1:3128");
    QFile file(settingsPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray onDisk = file.readAll();
    EXPECT_TRUE(onDisk.contains("http://127.0.0.1:3128"));
    EXPECT_FALSE(onDisk.contains("secret") || onDisk.contains("li@")) << onDisk.toStdString();
    screen.settle();
    screen.grab("general_proxyLogin");
    general->setUpdater(nullptr);
}


// "写反馈…" of the general page opens the form as a sheet over the window; the report goes to
// the feedback server as a general one, and a refused one keeps what was typed for "重试".
TEST_F(SettingsScreen, WriteFeedbackOpensTheSheetAndSendsAGeneralReport)
{
    LoopbackServer feedbackServer;
    int answers = 0;
    feedbackServer.route("/api/feedback", [&answers](const HttpRequest &) {
        return HttpResponse::text(++answers == 1 ? 429 : 201, "");
    });
    FeedbackCenter &center = FeedbackCenter::shared();
    const FeedbackServices programs = center.services();
    FeedbackServices services = programs;
    services.endpoint = {feedbackServer.url("/api/feedback")};
    center.setServices(services);

    ASSERT_TRUE(showMain(QSize(960, 600)));
    environment->navigation().showSettings(SettingsPane::General);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("generalPage") != nullptr; }));
    // Scrolled to the page's end once its sections have laid out (the tool rows grow when
    // their checks end): the button keeps its place over two frames.
    QQuickItem *page = screen.find("generalPage");
    QRectF button;
    ASSERT_TRUE(screen.waitUntil([&] {
        page->setProperty("contentY", std::max(0.0, page->property("contentHeight").toDouble() - page->height()));
        const QRectF before = screen.sceneRect("writeFeedback");
        screen.settle();
        button = screen.sceneRect("writeFeedback");
        return button == before && button.bottom() <= 600;
    }));
    handClick(screen.window(), button.center().toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("feedbackPopover") != nullptr; }));
    ASSERT_TRUE(screen.settle());
    screen.grab("feedbackSheet_960x600");
    EXPECT_EQ(textOf("feedbackTitle"), "写给开发者");
    EXPECT_EQ(textOf("feedbackAttachmentLine0"), FeedbackSender::appInfoLine());
    EXPECT_EQ(screen.find("feedbackAttachmentLine1"), nullptr);
    EXPECT_FALSE(screen.find("feedbackAttachmentToggle")->isVisible());
    EXPECT_TRUE(QRectF(QPointF(0, 0), screen.window()->size()).contains(screen.sceneRect("feedbackPopover")));

    // Typed into the focused editor; the address in its own field; Ctrl+Return from there sends.
    for (const char c : std::string_view("a&b=c"))
        QTest::keyClick(screen.window(), c);
    // Tab goes on to the address field and types nothing into the message.
    QTest::keyClick(screen.window(), Qt::Key_Tab);
    EXPECT_TRUE(screen.find("feedbackEmail")->hasActiveFocus());
    EXPECT_EQ(textOf("feedbackMessage"), "a&b=c");
    handClick(screen.window(), screen.centreOf("feedbackEmail").toPoint());
    for (const char c : std::string_view("me@example.com"))
        QTest::keyClick(screen.window(), c);
    QTest::keyClick(screen.window(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(screen.waitUntil([&] { return textOf("feedbackNotice").startsWith("没发出去"); }));
    EXPECT_EQ(textOf("feedbackNotice"), "没发出去：发得太频繁了，请过一分钟再试。写的内容还在。");
    EXPECT_EQ(textOf("feedbackSend"), "重试");
    EXPECT_EQ(textOf("feedbackSideLink"), "改用邮件发送");
    ASSERT_TRUE(screen.settle());
    screen.grab("feedbackSheet_refused_960x600");
    screen.window()->resize(1600, 1000);
    ASSERT_TRUE(screen.waitUntil([&] { return screen.window()->size() == QSize(1600, 1000); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("feedbackSheet_refused_1600x1000");
    EXPECT_TRUE(QRectF(QPointF(0, 0), screen.window()->size()).contains(screen.sceneRect("feedbackPopover")));

    // The text is still there and still takes keys; the retry goes out.
    for (const char c : std::string_view("!"))
        QTest::keyClick(screen.window(), c);
    EXPECT_EQ(textOf("feedbackEmail"), "me@example.com!");
    handClick(screen.window(), screen.centreOf("feedbackSend").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("feedbackThanks") && screen.find("feedbackThanks")->isVisible(); }));
    ASSERT_EQ(feedbackServer.requests().size(), 2);
    const QJsonObject body = QJsonDocument::fromJson(feedbackServer.requests().last().body).object();
    EXPECT_EQ(body.value("message").toString(), "a&b=c");
    EXPECT_EQ(body.value("source").toString(), "general");
    EXPECT_EQ(body.value("email").toString(), "me@example.com!");
    EXPECT_FALSE(body.contains("context"));
    // Return on the thank-you face closes the sheet at once (before it would close itself),
    // and the report is done with.
    ASSERT_TRUE(center.hasPending());
    QTest::keyClick(screen.window(), Qt::Key_Return);
    EXPECT_FALSE(center.hasPending());
    EXPECT_FALSE(screen.find("feedbackSheet")->isVisible());
    EXPECT_EQ(defaults->string("feedbackEmail").value_or(QString()), "me@example.com!");
    EXPECT_EQ(feedbackServer.requests().size(), 2);
    center.setServices(programs);
}

// The pages' pop-up lists draw the highlighted row as the window menus do: light text on the
// raised ground, the current row on opening and then the row under the pointer.
struct PickerCase {
    const char *name;
    SettingsPane pane;
    const char *objectName;
    const char *provider = nullptr; // the AI services page shows this provider's form
};

void PrintTo(const PickerCase &c, std::ostream *os) { *os << c.name; }

class SettingsPickers : public SettingsScreen, public ::testing::WithParamInterface<PickerCase> {
protected:
    // Scrolls the page until the item stands inside the window.
    void scrollIntoView(QQuickItem *item)
    {
        for (QQuickItem *at = item->parentItem(); at; at = at->parentItem()) {
            if (!at->inherits("QQuickFlickable"))
                continue;
            const double top = at->mapFromItem(item, QPointF(0, 0)).y() + at->property("contentY").toDouble();
            at->setProperty("contentY", std::max(0.0, top - 40));
            return;
        }
    }

    // Light glyph pixels of the list row at `index`.
    int lightInkOfRow(QObject *list, int index)
    {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row ? screen.countPixels(screen.sceneRect(row), Darkroom::text(), 40) : -1;
    }
};

TEST_P(SettingsPickers, TheHighlightedRowKeepsTheLightText)
{
    const PickerCase &c = GetParam();
    ASSERT_TRUE(showMain(QSize(1280, 800)));
    // A language chosen that this build has no texts for is listed with a note that says so.
    if (c.pane == SettingsPane::General) {
        for (AppLanguage language : {AppLanguage::English, AppLanguage::Japanese, AppLanguage::Korean}) {
            if (!InterfaceLanguage::languagesWithTables().contains(language)) {
                environment->settings().setAppLanguage(language);
                break;
            }
        }
    }
    environment->navigation().showSettings(c.pane);
    if (c.provider) {
        ASSERT_TRUE(screen.waitUntil([&] { return screen.window()->findChild<AIProviderPageModel *>() != nullptr; }));
        screen.window()->findChild<AIProviderPageModel *>()->selectProvider(QString::fromUtf8(c.provider));
    }
    QQuickItem *picker = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        picker = screen.find(QString::fromUtf8(c.objectName));
        return picker && picker->isVisible();
    }));
    scrollIntoView(picker);
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(picker));
    QObject *popup = picker->property("popup").value<QObject *>();
    ASSERT_TRUE(popup);
    ASSERT_TRUE(screen.waitUntil([&] { return popup->property("opened").toBool(); }));
    QObject *list = popup->property("contentItem").value<QObject *>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(screen.settle());
    screen.grab(QString::fromUtf8(c.name));
    const int current = picker->property("currentIndex").toInt();
    ASSERT_EQ(picker->property("highlightedIndex").toInt(), current);
    EXPECT_GT(lightInkOfRow(list, current), 5) << "the current row on opening";
    // Every choice shows whole, and the list stays inside the window.
    for (int index = 0; index < list->property("count").toInt(); ++index) {
        QQuickItem *choice = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, choice), Q_ARG(int, index));
        ASSERT_TRUE(choice);
        auto *label = choice->property("contentItem").value<QQuickItem *>();
        ASSERT_TRUE(label);
        EXPECT_LE(label->implicitWidth(), choice->property("availableWidth").toDouble() + 0.5)
            << choice->property("text").toString().toStdString();
    }
    const QRectF listRect = screen.sceneRect(popup->property("background").value<QQuickItem *>());
    EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(screen.window()->size())).contains(listRect))
        << listRect.left() << " " << listRect.right();

    // The pointer over another row highlights it, and it stays readable too.
    const int other = current == 0 ? 1 : 0;
    QQuickItem *row = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, other));
    ASSERT_TRUE(row);
    // Windows of tests alongside may map under the pointer and take the hover: hover again.
    int nudge = 0;
    ASSERT_TRUE(screen.waitUntil([&] {
        handMove(screen.window(), screen.sceneRect(row).center() + QPointF(nudge++ % 2, 0));
        return picker->property("highlightedIndex").toInt() == other;
    }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QString::fromUtf8(c.name) + QStringLiteral("_hover"));
    EXPECT_GT(lightInkOfRow(list, other), 5) << "the row under the pointer";
    QTest::keyClick(screen.window(), Qt::Key_Escape);
}

INSTANTIATE_TEST_SUITE_P(Pages, SettingsPickers, ::testing::Values(
    PickerCase{"Address", SettingsPane::AiProviders, "addressPicker", "volcengine"},
    PickerCase{"Reasoning", SettingsPane::AiProviders, "reasoningPicker", "volcengine"},
    PickerCase{"InterfaceLanguage", SettingsPane::General, "languagePicker"},
    PickerCase{"TranslateInto", SettingsPane::Translation, "targetLanguagePicker"},
    PickerCase{"ModelSource", SettingsPane::Speech, "sourcePicker"}),
    [](const ::testing::TestParamInfo<PickerCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace pelko::test
