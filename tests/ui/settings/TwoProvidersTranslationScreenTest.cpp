// A film translated from the player while two AI services are switched on: OpenAI (a custom
// address and a key in the real Secret Service) and Ollama (a model), each a loopback server
// of its own. The subtitle popover's "添加译文" then lists each language with a submenu of
// the two services, and the entry picked, by mouse or by keys, decides who translates.
#include "RealPipeline.h"
#include "WindowRouter.h"
#include "PlayerWindowModel.h"
#include "SubtitlePopover.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/SubtitleTrackFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

enum class Hand { Mouse, Keys };

// One way of making the pick; the name becomes the ending of the test's name, so it has to stay a
// plain word.
struct PickCase {
    const char *name;
    Hand hand;
};

// Members are destroyed in reverse order, so the router goes before the environment, and the
// environment before the defaults and keyring it was given by reference. Keep that order when
// adding members.
class TwoProvidersTranslation : public ::testing::TestWithParam<PickCase> {
protected:
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    // A new name for each test object, so a run cannot read or overwrite the keyring entries of
    // another run or of the installed program.
    const QString service = "org.brindlecap.Pelko.test." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    LoopbackServer openai;
    LoopbackServer ollama;
    // The harness whose engine the router's windows share.
    ScreenshotHarness screenEngine;
    std::unique_ptr<SecretServiceKeychain> keyring;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<WindowRouter> router;
    MediaItem::Ptr film;

    // The settings file and the key are written before the defaults and the environment are built
    // on them, so the environment starts with both services already configured.
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus";
        // Both servers give the same kind of answer, so the translated text cannot tell which
        // service made it. Only the requests each server received can.
        for (LoopbackServer *server : {&openai, &ollama})
            server->route("/v1/chat/completions", [](const HttpRequest &request) { return translationReply(request); });
        const QString root = LibraryService::create(TestEnvironment::makeFolder("shelf") + "/片库");
        const QString settingsPath = TestEnvironment::makeFolder("config") + "/settings.json";
        // The options are an object here but are stored as a compact JSON string inside the
        // settings. The two model names differ so that the menu titles and the request body
        // identify the service.
        const QJsonObject options{
            {"openai", QJsonObject{{"baseURL", openai.url("/v1").toString()}, {"model", "gpt-test"}}},
            {"ollama", QJsonObject{{"baseURL", ollama.url("/v1").toString()}, {"model", "qwen-local"}}}};
        // The provider starts as OpenAI, so finding Ollama there at the end proves that the pick
        // changed it.
        const QJsonObject seeded{{"currentLibraryPath", root},
                                 {"hasCompletedOnboarding", true},
                                 {"enabledProviders", QJsonArray{"openai", "ollama"}},
                                 {"translationProvider", "openai"},
                                 {"translationProviderOptions", QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))}};
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(seeded).toJson());
        file.close();
        keyring = std::make_unique<SecretServiceKeychain>(service);
        // Only OpenAI gets a key. TearDown removes it under this same name, so the two strings
        // must stay equal.
        keyring->set(QStringLiteral("sk-two-1"), "translation-api-key.openai");
        defaults = std::make_unique<UserDefaults>(settingsPath);
        environment = std::make_unique<AppEnvironment>(*defaults, *keyring);
        // The film is added only once the library's first load has ended.
        await(environment->library().waitForReload());

        film = environment->library().createItem(QStringLiteral("港口"), std::nullopt);
        QFile::copy(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), film->folderPath() + "/video.mp4");
        film->setVideoFileName(QString("video.mp4"));
        film->setDuration(2);
        SubtitleTrack original{QStringLiteral("en"), {}, true, SubtitleTrack::makeFileName(QStringLiteral("en"), {}), 2};
        original.origin = SubtitleOrigin::Recognized;
        // The first cue covers 0 to 1.9 s and the second 1.9 to 2 s, the film's whole length. The
        // test later seeks to 0.5 s, well inside the first.
        ASSERT_TRUE(addSubtitleTrack(*film, original, {{1, 0, 1.9, "Hello there"}, {2, 1.9, 2, "Goodbye now"}}));
        environment->library().save(film);

        router = std::make_unique<WindowRouter>(screenEngine.engine());
        router->addScenes(WindowRouter::standardScenes());
        router->setSharedObjects(environment->viewObjects());
    }

    // Runs after a skipped or half-finished SetUp too, hence the null checks. Work in the pipeline
    // is cancelled before the windows are destroyed.
    void TearDown() override
    {
        if (environment)
            environment->pipeline().cancelAll();
        if (router)
            router->destroyAll();
        // The keyring outlives the process, so the test's key has to be taken out again.
        if (keyring)
            keyring->set(std::nullopt, "translation-api-key.openai");
    }
};

// The entry of `menu` (a Menu) at `index`, as the menu draws it.
QQuickItem *menuEntry(QObject *menu, int index)
{
    // Stays null if the call does not go through. The menu is reached by method name because it is
    // known here only as a QObject.
    QQuickItem *entry = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, index));
    return entry;
}

// Accepts null, so a menu that was not found makes the wait time out with a failure instead of
// crashing.
bool isOpened(QObject *menu) { return menu && menu->property("opened").toBool(); }

TEST_P(TwoProvidersTranslation, TheSecondServicesEntryTranslatesIntoGermanWithThatService)
{
    QQuickWindow *player = router->openPlayer(film->id());
    ASSERT_TRUE(player);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(player));
    ASSERT_TRUE(screen.activate());
    auto *vm = player->findChild<PlayerWindowModel *>();
    ASSERT_TRUE(vm);

    // Before each click the test waits for the item to be visible and then for the scene to
    // settle, so that the pointer meets the item where it finally rests.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("subtitleMenu") && screen.find("subtitleMenu")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "subtitleMenu"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("addTranslationEntry") && screen.find("addTranslationEntry")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "addTranslationEntry"));
    QObject *languages = player->findChild<QObject *>("addTranslationMenu");
    ASSERT_TRUE(screen.waitUntil([&] { return isOpened(languages); }));
    ASSERT_TRUE(screen.settle());

    // Deutsch's place among the languages offered, and its submenu of services.
    const QVariantList offered = languages->property("items").toList();
    // Stays -1 if German is not offered. The index is used twice below: to fetch the entry for the
    // mouse and to count key presses.
    int german = -1;
    for (int i = 0; i < offered.size(); ++i) {
        if (offered[i].toMap().value("code").toString() == "de")
            german = i;
    }
    ASSERT_GE(german, 0);
    const QVariantList services = offered[german].toMap().value("providers").toList();
    // Ollama is the second service, index 1, and both branches below have to end on it. Picking
    // the first would also yield a German track, but from the wrong service.
    ASSERT_EQ(services.size(), 2);
    EXPECT_EQ(services[0].toMap().value("title").toString(), "OpenAI · gpt-test");
    EXPECT_EQ(services[1].toMap().value("title").toString(), "Ollama · qwen-local");
    QObject *submenu = player->findChild<QObject *>("addTranslationSubmenu-de");
    ASSERT_TRUE(submenu);

    if (GetParam().hand == Hand::Mouse) {
        ASSERT_TRUE(handClick(menuEntry(languages, german)));
        ASSERT_TRUE(screen.waitUntil([&] { return isOpened(submenu); }));
        ASSERT_TRUE(screen.settle());
        screen.grab("services");
        ASSERT_TRUE(handClick(screen, "addTranslation-de-ollama"));
    } else {
        // Presses Down german + 1 times, because the first press only moves onto entry 0. With
        // German at index 2 that is three presses: 0, 1, 2.
        for (int i = 0; i <= german; ++i)
            QTest::keyClick(player, Qt::Key_Down);
        QTest::keyClick(player, Qt::Key_Right);
        ASSERT_TRUE(screen.waitUntil([&] { return isOpened(submenu); }));
        ASSERT_TRUE(screen.settle());
        // The submenu may open with or without a current entry. Down is pressed only when there is
        // none, so both cases stand at 0 and the single Down that follows reaches Ollama at 1.
        if (submenu->property("currentIndex").toInt() < 0)
            QTest::keyClick(player, Qt::Key_Down);
        ASSERT_EQ(submenu->property("currentIndex").toInt(), 0);
        QTest::keyClick(player, Qt::Key_Down);
        QTest::keyClick(player, Qt::Key_Return);
    }

    // The translation runs in the background; the German track appearing on the film is the sign
    // that its file can be read.
    ASSERT_TRUE(screen.waitUntil([&] { return film->track("de").has_value(); }, 30000));
    const QList<HttpRequest> sent = ollama.requestsTo("/v1/chat/completions");
    ASSERT_FALSE(sent.isEmpty());
    // The last request must name Ollama's model and carry the second cue, which shows that the end
    // of the track was sent too.
    EXPECT_TRUE(sent.last().body.contains("qwen-local"));
    EXPECT_TRUE(sent.last().body.contains("Goodbye now"));
    // As the servers answer alike, this is the check that rules out OpenAI having taken part.
    EXPECT_TRUE(openai.requestsTo("/v1/chat/completions").isEmpty());
    QFile translated(film->folderPath() + "/" + film->track("de")->fileName);
    ASSERT_TRUE(translated.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(translated.readAll());
    // The reply marks each line with 译：, so a file holding just the original text does not pass.
    EXPECT_TRUE(lines.contains("译：Hello there")) << lines.toStdString();
    EXPECT_TRUE(lines.contains("译：Goodbye now")) << lines.toStdString();
    // Its row in the popover puts it over the film with the original beneath: two lines.
    QString germanRow;
    // The popover and its rows are looked up afresh on each pass, since either may not be there
    // yet. The row's item name is built from its token, which is known only from the row itself.
    ASSERT_TRUE(screen.waitUntil([&] {
        auto *popover = player->findChild<SubtitlePopover *>();
        for (const QVariant &row : popover ? popover->property("translationRows").toList() : QVariantList()) {
            if (row.toMap().value("title").toString() == "Deutsch")
                germanRow = "sourceTrackRow-" + row.toMap().value("token").toString();
        }
        return !germanRow.isEmpty() && screen.find(germanRow) && screen.find(germanRow)->isVisible();
    }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, germanRow));
    // At 0.5 s the first cue is showing, so the translation is expected on the first line and its
    // original on the second.
    vm->player()->seek(0.5);
    ASSERT_TRUE(screen.waitUntil([&] { return vm->cueFirst() == "译：Hello there" && vm->cueSecond() == "Hello there"; }, 10000))
        << vm->cueFirst().toStdString() << " / " << vm->cueSecond().toStdString();
    // The service picked is the one the next translation starts from.
    EXPECT_EQ(environment->settings().providers()->translationProvider(), LLMProviderID::Ollama);
}

INSTANTIATE_TEST_SUITE_P(Hands, TwoProvidersTranslation,
                         ::testing::Values(PickCase{"mouse", Hand::Mouse}, PickCase{"keys", Hand::Keys}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace pelko::test
