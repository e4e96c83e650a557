// The player window of a build without the whisper engine (no libwhisper found), over a film with sound and no subtitles: the roads to a recognition say up
// front why it cannot run, and none of them starts a job that would wait for ever.
#include "PlayerFilmModel.h"
#include "PlayerWindowModel.h"
#include "WindowRouter.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "speech/SpeechModel.h"
#include "speech/SpeechModelStore.h"
#include "speech/WhisperError.h"
#include "support/HandInput.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Each test gets its own library, settings and in-memory keychain, with one film that has a video
// file and no subtitle file. The fixture prepares the router but opens no window, so a test can
// still change the environment before any QML is loaded.
class RecognitionUnavailable : public ::testing::Test {
protected:
    // Runs once, before the first fixture is constructed, so the variable is already set when an
    // AppEnvironment is built.
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    RecognitionUnavailable()
    {
        environment.library().open(LibraryService::create(TestEnvironment::makeFolder("lib") + "/Films"));
        film = environment.library().createItem(QStringLiteral("无字幕的影片"), std::nullopt);
        // The copy's name and the name recorded on the next line must agree, since the item stores
        // the file name apart from its folder.
        QFile::copy(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), film->folderPath() + "/video.mp4");
        film->setVideoFileName(QString("video.mp4"));
        film->setDuration(2);
        environment.library().save(film);
        engine.addImportPath(QStringLiteral("qrc:/"));
        // Scenes and shared objects are handed over here because openPlayer() in the test body
        // relies on both.
        router.addScenes(WindowRouter::standardScenes());
        router.setSharedObjects(environment.viewObjects());
    }
    ~RecognitionUnavailable() override
    {
        // Jobs are cancelled and windows destroyed while every member is still alive; left to the
        // member destructors, the film and the router would go first.
        environment.pipeline().cancelAll();
        router.destroyAll();
    }

    // Counts by media ID over the pipeline's whole job list, whatever state a job is in, so 0
    // means that nothing was queued for this film.
    int jobsOfTheFilm() const
    {
        int count = 0;
        for (const auto &job : environment.pipeline().jobs())
            count += job->mediaID() == film->id() ? 1 : 0;
        return count;
    }

    // Declaration order matters: environment is built from defaults and keychain, and router from
    // engine, so each must come after what it is built from.
    UserDefaults defaults{TestEnvironment::makeFolder("defaults") + "/settings.json"};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain};
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    MediaItem::Ptr film;
};

// The entry of a menu that opens `submenu`, as the menu draws it.
QQuickItem *entryOpening(QObject *menu, QObject *submenu)
{
    const int count = menu->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QQuickItem *entry = nullptr;
        // itemAt is called through the meta-object, so no C++ menu type is needed. If the call
        // fails, entry stays null and the index is passed over.
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, i));
        if (entry && entry->property("subMenu").value<QObject *>() == submenu)
            return entry;
    }
    return nullptr;
}

TEST_F(RecognitionUnavailable, ThePanelAndTheInfoMenuSayWhyAndStartNothing)
{
    // Set before the window opens, so the result does not depend on whether the machine running
    // the test has the engine.
    environment.models().setWhisperEngineAvailable(false);
    // A precondition: with a model of another engine selected, the missing whisper engine would
    // not be what blocks recognition.
    ASSERT_EQ(SpeechModel::modelOrDefault(environment.settings().whisperModelID()).engine, SpeechModel::Engine::Whisper);
    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    auto *vm = window->findChild<PlayerWindowModel *>();
    ASSERT_TRUE(vm);
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() != nullptr; }, 15000));
    ASSERT_TRUE(screen.settle());

    // 字幕 → 识别原文: the panel says why, and its "识别" cannot be pressed.
    ASSERT_TRUE(handClick(screen, "subtitleMenu"));
    // The lookup is repeated on each poll, because the entry may not exist until the menu has
    // opened.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("recognizeOriginalEntry") && screen.find("recognizeOriginalEntry")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "recognizeOriginalEntry"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("recognizePanel") && screen.find("recognizePanel")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("panel");
    QQuickItem *panel = screen.find("recognizePanel");
    EXPECT_EQ(ScreenshotHarness::find("panelNote", panel)->property("text").toString(), WhisperError::engineMissingText());
    QQuickItem *confirm = ScreenshotHarness::find("confirmButton", panel);
    ASSERT_TRUE(confirm);
    EXPECT_FALSE(confirm->isEnabled());
    // A disabled look is not enough: the button is really pressed, then the job count and the
    // still open panel show that the press had no effect.
    ASSERT_TRUE(handClick(confirm));
    EXPECT_EQ(jobsOfTheFilm(), 0);
    EXPECT_TRUE(panel->isVisible());
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::keyClick(window, Qt::Key_Escape);
    // Either outcome counts as closed: the panel item is gone, or it remains but is hidden.
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.find("recognizePanel") || !screen.find("recognizePanel")->isVisible(); }));

    // 信息 → ⋯ → 重新生成原声字幕: the same reason, and its languages cannot be picked.
    ASSERT_TRUE(handClick(screen, "infoButton"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("infoMoreButton") && screen.find("infoMoreButton")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen, "infoMoreButton"));
    // Menus are popups, which are QObjects and not QQuickItems, so they are looked up from the
    // window and their state is read through properties.
    QObject *more = window->findChild<QObject *>("infoMoreMenu");
    QObject *regenerate = window->findChild<QObject *>("infoRegenerate");
    ASSERT_TRUE(more && regenerate);
    ASSERT_TRUE(screen.waitUntil([&] { return more->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    // The entry is found by the submenu it opens, which needs no object name of its own.
    ASSERT_TRUE(handClick(entryOpening(more, regenerate)));
    ASSERT_TRUE(screen.waitUntil([&] { return regenerate->property("opened").toBool(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("regenerate");
    QQuickItem *reason = screen.find("regenerateUnavailable");
    ASSERT_TRUE(reason);
    EXPECT_TRUE(reason->isVisible());
    EXPECT_EQ(reason->property("text").toString(), WhisperError::engineMissingTitle());
    // Whole, not cut short by the menu's width.
    EXPECT_GE(reason->width() + 0.5, reason->implicitWidth());
    QQuickItem *automatic = screen.find("regenerateAuto");
    ASSERT_TRUE(automatic);
    EXPECT_FALSE(automatic->isEnabled());
    ASSERT_TRUE(handClick(automatic));
    // Calls the model directly, past the disabled entry, so the refusal has to hold below the menu
    // too. The count that follows covers both the click and this call.
    vm->film()->regenerateSubtitles(QStringLiteral("en"));
    EXPECT_EQ(jobsOfTheFilm(), 0);
}

} // namespace
} // namespace pelko::test
