#include "settings/SettingsFixture.h"

#include "shell/AppEnvironment.h"
#include "shell/AppNavigation.h"
#include "shell/AppUpdater.h"
#include "shell/UsageRecorder.h"
#include "browser/BrowserModel.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "speech/SpeechModelStore.h"

#include <QSignalSpy>

#include <QDir>
#include <QFileInfo>

using namespace pelko;
using namespace pelko::test;

namespace {

// Notes when analytics starts, so the order of settings and usage shows.
class StartRecorder : public RecordingUsage {
public:
    QList<bool> starts;
    void start(bool sharesUsageData) override { starts.append(sharesUsageData); }
};

} // namespace

TEST_F(SettingsTest, EnvironmentCreatesServicesInTheStartUpOrder)
{
    seed(R"({"sharesUsageData": false})");
    StartRecorder recorder;
    AppEnvironment environment(*defaults, keychain, &recorder);

    // Every step that ran appears in the planned order, and the built ones are there.
    const QStringList &ran = environment.startupOrder();
    qsizetype at = 0;
    for (const QString &step : ran) {
        const qsizetype found = AppEnvironment::plannedOrder().indexOf(step, at);
        ASSERT_GE(found, 0) << step.toStdString() << " out of order in " << ran.join(",").toStdString();
        at = found + 1;
    }
    EXPECT_EQ(ran.mid(0, 4), (QStringList{"navigation", "updater", "settings", "usageAnalytics"}));
    EXPECT_TRUE(ran.contains("library"));
    // Without the web engine there is no cookie store; every headless service is made.
    EXPECT_EQ(ran.mid(4), (QStringList{"tools", "models", "library", "pipeline", "libraryWillClose", "willTerminate", "browser", "sync", "launchEvent"}));
    EXPECT_EQ(environment.browserCookies(), nullptr);
    EXPECT_FALSE(environment.library().isOpen());
    EXPECT_EQ(AppEnvironment::plannedOrder().first(), "browserCookies");
    EXPECT_EQ(AppEnvironment::plannedOrder().last(), "launchEvent");

    // Analytics started with the setting that had been read before it.
    EXPECT_EQ(recorder.starts, QList<bool>{false});
    EXPECT_EQ(environment.navigation().sidebar(), SidebarItem::library());
    EXPECT_FALSE(environment.updater().canCheckForUpdates());
    EXPECT_EQ(environment.viewObjects().value("settings").value<QObject *>(), &environment.settings());
    // The windows' recorder is the environment's own.
    auto *usage = qobject_cast<UsageRecorder *>(environment.viewObjects().value("usage").value<QObject *>());
    ASSERT_NE(usage, nullptr);
    EXPECT_EQ(&usage->events(), &environment.usage());
}

TEST_F(SettingsTest, AMissingSavedLibraryLeavesNoneOpenAndKeepsTheSetting)
{
    seed(R"({"currentLibraryPath": "  /nowhere/Films.pelko  "})");
    AppEnvironment environment(*defaults, keychain, &usage);
    EXPECT_FALSE(environment.library().isOpen());
    EXPECT_EQ(environment.settings().libraryPath(), "  /nowhere/Films.pelko  ");
}

TEST(AppUpdater, StaysOffWithoutASigningKey)
{
    AppUpdater updater;
    EXPECT_FALSE(AppUpdater::isConfigured());
    EXPECT_FALSE(updater.isStarted());
    EXPECT_FALSE(updater.canCheckForUpdates());
    QSignalSpy checks(&updater, &AppUpdater::checkRequested);
    updater.checkForUpdates();
    EXPECT_EQ(checks.count(), 0);

    QSignalSpy automatic(&updater, &AppUpdater::automaticallyChecksForUpdatesChanged);
    updater.setAutomaticallyChecksForUpdates(false);
    updater.setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(automatic.count(), 1);

    AppUpdater configured(QStringLiteral("a-key"));
    EXPECT_TRUE(configured.canCheckForUpdates());
}

TEST_F(SettingsTest, ASignInRetriesNoJobThatLeftThePipeline)
{
    AppEnvironment environment(*defaults, keychain, &usage);
    // The job failed for want of a sign-in, and the user retried or removed it from its card
    // while the browser waited for the sign-in.
    const auto failed = std::make_shared<PipelineJob>(QStringLiteral("Film"), QList<PipelineStep>{steps::Transcribe{"en", {}, {}}});
    failed->setState(PipelineJob::State::Failed);
    environment.browser().signIn(failed, QStringLiteral("https://vimeo.com/1"));
    ASSERT_TRUE(environment.browser().pendingSignIn());
    environment.browser().retryPendingSignIn();
    EXPECT_FALSE(environment.browser().pendingSignIn());
    EXPECT_TRUE(environment.pipeline().jobs().isEmpty());
}

TEST_F(SettingsTest, ADamagedSettingsFileKeepsItsReadableValuesACopyAndTheLibraryWithoutTheFirstRun)
{
    const QString library = LibraryService::create(TestEnvironment::makeFolder("home") + "/Films.pelko");
    const QByteArray sound = QJsonDocument(QJsonObject{{"currentLibraryPath", library},
                                                       {"customYtDlpPath", "/opt/yt-dlp"},
                                                       {"hasCompletedOnboarding", true},
                                                       {"targetLanguageCode", "ja"}})
                                 .toJson(QJsonDocument::Indented);
    // Cut short while the program was closed, inside the first-run flag.
    const QByteArray cut = sound.left(sound.indexOf("hasCompleted") + 6);
    seed(cut);

    AppEnvironment environment(*defaults, keychain, &usage);
    EXPECT_TRUE(environment.library().isOpen());
    EXPECT_EQ(environment.settings().libraryPath(), library);
    EXPECT_TRUE(environment.settings().hasCompletedOnboarding());
    EXPECT_EQ(environment.settings().customYtDlpPath(), "/opt/yt-dlp");
    // The copy holds the damaged bytes; the file holds what could be read, and the flag.
    const QString copy = defaults->damagedCopyPath();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(QFileInfo(copy).fileName().startsWith("settings.json.damaged-")) << copy.toStdString();
    QFile copied(copy);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), cut);
    EXPECT_EQ(stored().value("currentLibraryPath").toString(), library);
    EXPECT_TRUE(stored().value("hasCompletedOnboarding").toBool());

    // The next start finds a sound file: nothing more to say, no second copy.
    defaults = std::make_unique<UserDefaults>(path);
    EXPECT_TRUE(defaults->damagedCopyPath().isEmpty());
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList({"settings.json.damaged-*"}).size(), 1);
}

// A model source refused at a download ("http://…") is told until the source is changed in the
// settings, not until the next download: the corrected address leaves no old refusal in sight.
TEST_F(SettingsTest, ARefusedModelSourceIsNoLongerToldOnceTheSourceChanges)
{
    AppEnvironment environment(*defaults, keychain, &usage);
    SpeechModelStore &models = environment.models();
    const SpeechModel model = SpeechModel::models(SpeechModel::Engine::Whisper).first();
    environment.settings().setHuggingFaceEndpoint("http://models.example");
    models.download(model);
    EXPECT_EQ(models.lastErrorText(), "模型下载地址必须以 https:// 开头");
    EXPECT_FALSE(models.isDownloading(model.id));

    QSignalSpy changed(&models, &SpeechModelStore::lastErrorChanged);
    environment.settings().setHuggingFaceEndpoint("https://hf-mirror.com");
    EXPECT_EQ(models.lastErrorText(), QString());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(models.isDownloading(model.id));
}
