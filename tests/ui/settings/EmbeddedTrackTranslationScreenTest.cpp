// A film whose file brought its own subtitles, translated from the player: the film imported
// for real from an MKV with an English and a Chinese SubRip stream, a loopback OpenAI-style
// service, and the subtitle menu's "添加译文". The English stream is the source; no
// recognition job is made.
#include "RealPipeline.h"
#include "PlayerFilmModel.h"
#include "WindowRouter.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "platform/KeychainStore.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

class EmbeddedTrackTranslation : public ::testing::Test {
protected:
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    const QString service = "org.brindlecap.Pelko.test." + QUuid::createUuid().toString(QUuid::WithoutBraces);
    LoopbackServer server;
    ScreenshotHarness screenEngine;
    std::unique_ptr<SecretServiceKeychain> keyring;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<WindowRouter> router;
    MediaItem::Ptr film;

    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus";
        server.route("/v1/chat/completions", [](const HttpRequest &request) { return translationReply(request); });
        const QString root = LibraryService::create(TestEnvironment::makeFolder("shelf") + "/片库");
        const QString settingsPath = TestEnvironment::makeFolder("config") + "/settings.json";
        const QJsonObject options{{"openai", QJsonObject{{"baseURL", server.url("/v1").toString()}, {"model", "gpt-test"}}}};
        const QJsonObject seeded{{"currentLibraryPath", root},
                                 {"hasCompletedOnboarding", true},
                                 {"enabledProviders", QJsonArray{"openai"}},
                                 {"translationProvider", "openai"},
                                 {"translationProviderOptions", QString::fromUtf8(QJsonDocument(options).toJson(QJsonDocument::Compact))}};
        QFile file(settingsPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(seeded).toJson());
        file.close();
        keyring = std::make_unique<SecretServiceKeychain>(service);
        keyring->set(QStringLiteral("sk-embedded-1"), "translation-api-key.openai");
        defaults = std::make_unique<UserDefaults>(settingsPath);
        environment = std::make_unique<AppEnvironment>(*defaults, *keyring);
        await(environment->library().waitForReload());

        const QString source = TestEnvironment::makeFolder("films") + "/港口.mkv";
        ASSERT_TRUE(QFile::copy(MediaFixtures::path(MediaFixtures::Kind::TwoEmbeddedSubtitles), source));
        film = await(environment->library().importVideo(source, VideoImportMode::Link));
        await(environment->library().waitForEmbeddedSubtitles(film));

        router = std::make_unique<WindowRouter>(screenEngine.engine());
        router->addScenes(WindowRouter::standardScenes());
        router->setSharedObjects(environment->viewObjects());
    }

    void TearDown() override
    {
        if (environment)
            environment->pipeline().cancelAll();
        if (router)
            router->destroyAll();
        if (keyring)
            keyring->set(std::nullopt, "translation-api-key.openai");
    }

    bool anyJobRecognizes() const
    {
        for (const auto &job : environment->pipeline().jobs()) {
            for (const PipelineStep &step : job->steps()) {
                if (stepAs<steps::Transcribe>(step))
                    return true;
            }
        }
        return false;
    }
};

TEST_F(EmbeddedTrackTranslation, TheFilmsOwnEnglishTrackIsTranslatedWithoutRecognition)
{
    ASSERT_TRUE(film->originalTrack());
    EXPECT_EQ(film->originalTrack()->languageCode, "en");

    QQuickWindow *player = router->openPlayer(film->id());
    ASSERT_TRUE(player);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(player));
    screen.ignoreWarnings();
    ASSERT_TRUE(screen.activate());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("subtitleMenu") && screen.find("subtitleMenu")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "subtitleMenu"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("addTranslationEntry") && screen.find("addTranslationEntry")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "addTranslationEntry"));
    ASSERT_TRUE(screen.waitUntil([&] {
        QObject *menu = player->findChild<QObject *>("addTranslationMenu");
        return menu && menu->property("opened").toBool() && screen.find("addTranslation-ja")
               && screen.find("addTranslation-ja")->isVisible();
    }));
    ASSERT_TRUE(screen.settle());
    screen.grab("languages");
    ASSERT_TRUE(handClick(screen, "addTranslation-ja"));

    bool recognized = false;
    ASSERT_TRUE(screen.waitUntil([&] {
        recognized = recognized || anyJobRecognizes();
        return film->track("ja").has_value();
    }, 30000));
    EXPECT_FALSE(recognized);
    const QList<HttpRequest> sent = server.requestsTo("/v1/chat/completions");
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.last().body.contains("HELLO ENGLISH"));
    QFile translated(film->folderPath() + "/" + film->track("ja")->fileName);
    ASSERT_TRUE(translated.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(translated.readAll()).contains("译：HELLO ENGLISH"));
    for (const SubtitleTrack &track : film->subtitleTracks())
        EXPECT_NE(track.effectiveOrigin(), SubtitleOrigin::Recognized) << track.id().toStdString();
}

// The film information of a film whose file holds a picture subtitle stream: the row says so,
// in the small window and the large one.
TEST_F(EmbeddedTrackTranslation, TheFilmInformationCountsThePictureSubtitles)
{
    const QString source = TestEnvironment::makeFolder("films") + "/三语.mkv";
    ASSERT_TRUE(QFile::copy(MediaFixtures::path(MediaFixtures::Kind::MixedSubtitles), source));
    const MediaItem::Ptr mixed = await(environment->library().importVideo(source, VideoImportMode::Link));
    await(environment->library().waitForEmbeddedSubtitles(mixed));
    QQuickWindow *player = router->openPlayer(mixed->id());
    ASSERT_TRUE(player);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(player));
    screen.ignoreWarnings();
    ASSERT_TRUE(screen.activate());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoButton") && screen.find("infoButton")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "infoButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoMoreButton") && screen.find("infoMoreButton")->isVisible(); }));
    auto rowValue = [&] {
        auto *film = player->findChild<PlayerFilmModel *>();
        for (const QVariant &fact : film ? film->infoFacts() : QVariantList()) {
            if (fact.toMap().value("label").toString() == "内嵌")
                return fact.toMap().value("value").toString();
        }
        return QString();
    };
    ASSERT_TRUE(screen.waitUntil([&] { return !rowValue().isEmpty(); }));
    EXPECT_EQ(rowValue(), "1 条图形字幕无法显示");
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        player->resize(size);
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("info-%1").arg(size.width()));
    }
}

} // namespace
} // namespace pelko::test
