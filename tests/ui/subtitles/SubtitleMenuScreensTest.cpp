// The subtitle button of a real player window under X: a film without subtitles, its popover,
// and a first recognition on the real coordinator with the speech stand-in.
#include "RealPipeline.h"
#include "WindowRouter.h"
#include "library/LibraryActions.h"
#include "library/LibraryService.h"
#include "pipeline/PipelineCoordinator.h"
#include "platform/KeychainStore.h"
#include "player/PlayerWindowModel.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "speech/SpeechModelStore.h"
#include "subtitles/SubtitlePopover.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// The texts of every visible item under `item`, in tree order.
void collectTexts(QQuickItem *item, QStringList &texts)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const QVariant text = item->property("text");
    if (text.isValid() && !text.toString().isEmpty() && item->inherits("QQuickText"))
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// The visible button whose text is `text`.
QQuickItem *button(QQuickItem *item, const QString &text)
{
    if (!item->isVisible())
        return nullptr;
    if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = button(child, text))
            return found;
    }
    return nullptr;
}

class SubtitleMenuScreens : public ::testing::Test {
protected:
    // Before the fixture's environment starts the web engine: its threads read the environment,
    // and changing it while they run can crash them.
    static void SetUpTestSuite() { qputenv("PELKO_AUDIO_OUTPUT", "null"); }

    SubtitleMenuScreens()
    {
        environment.library().open(LibraryService::create(TestEnvironment::makeFolder("lib") + "/Films"));
        film = environment.library().createItem(QStringLiteral("无字幕的影片"), std::nullopt);
        QFile::copy(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), film->folderPath() + "/video.mp4");
        film->setVideoFileName(QString("video.mp4"));
        film->setDuration(2);
        environment.library().save(film);
        environment.settings().storeWhisperModelID(QStringLiteral("moss-q5_k_m"));
        installMossStandIn(environment.models(), QStringLiteral("Hello there, this is a test."));

        engine.addImportPath(QStringLiteral("qrc:/"));
        router.addScenes(WindowRouter::standardScenes());
        router.setSharedObjects(environment.viewObjects());
    }
    ~SubtitleMenuScreens() override
    {
        environment.pipeline().cancelAll();
        router.destroyAll();
    }

    UserDefaults defaults{TestEnvironment::makeFolder("defaults") + "/settings.json"};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain};
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    MediaItem::Ptr film;
};

TEST_F(SubtitleMenuScreens, AFilmWithoutSubtitlesIsRecognisedFromThePopover)
{
    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    auto *vm = window->findChild<PlayerWindowModel *>();
    ASSERT_TRUE(vm);
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() != nullptr; }, 15000));
    auto *popover = window->findChild<SubtitlePopover *>();
    ASSERT_TRUE(popover);
    EXPECT_EQ(screen.find("subtitleMenuTitle")->property("text").toString(), QStringLiteral("字幕"));

    handClick(window, screen.centreOf("subtitleMenu").toPoint());
    QQuickItem *popup = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        popup = screen.find("subtitlePopoverTitle");
        return popup && popup->isVisible() && screen.find("recognizeOriginalEntry")->isVisible();
    }));
    QStringList texts;
    collectTexts(window->contentItem(), texts);
    for (const char *expected : {"字幕", "关闭", "原文", "识别原文", "译文", "添加译文"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join(" | ").toStdString();
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        window->resize(size);
        ASSERT_TRUE(screen.waitUntil([&] { return window->size() == size; }));
        ASSERT_TRUE(screen.settle());
        screen.grab(QStringLiteral("popover-%1x%2").arg(size.width()).arg(size.height()));
        const QRectF popoverRect = screen.sceneRect("subtitlePopoverTitle");
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(size)).contains(popoverRect)) << size.width();
    }

    // "识别原文" opens its panel; its confirm hands one recognition to the real coordinator.
    handClick(window, screen.centreOf("recognizeOriginalEntry").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return popover->panel().value("kind") == QStringLiteral("recognizeFirst"); }));
    EXPECT_EQ(popover->panel().value("model").toString(), QStringLiteral("moss-q5_k_m"));
    EXPECT_FALSE(popover->panel().value("showsLineBreaks").toBool());
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] { return (confirm = button(window->contentItem(), QStringLiteral("识别"))) != nullptr; }));
    EXPECT_FALSE(screen.find("lineBreaksRow")->isVisible()); // a MOSS model cuts no lines
    ASSERT_TRUE(screen.settle());
    screen.grab("recognize-panel");
    handClick(window, confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return !environment.pipeline().jobs().isEmpty(); }));
    const std::shared_ptr<PipelineJob> job = environment.pipeline().jobs().first();
    ASSERT_EQ(job->steps().size(), 1);
    const auto &step = std::get<steps::Transcribe>(job->steps().first());
    EXPECT_EQ(step.model, QStringLiteral("moss-q5_k_m"));
    EXPECT_EQ(job->mediaID(), film->id());
    EXPECT_EQ(job->title(), QStringLiteral("无字幕的影片"));

    // The original row follows the work, then shows the saved track, chosen as the first line.
    ASSERT_TRUE(screen.waitUntil([&] { return film->originalTrack().has_value(); }, 60000))
        << job->failureTitle().toStdString() << " " << job->failureDetail().toStdString();
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player()->selection().primary == SubtitleTrack::originalID(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return popover->originalRow().value("isOn").toBool(); }));
    EXPECT_EQ(popover->originalRow().value("statusKind").toString(), QStringLiteral("source"));
    EXPECT_TRUE(popover->originalRow().value("statusText").toString().startsWith(QStringLiteral("语音识别")));
    EXPECT_EQ(popover->menuTitle(), QStringLiteral("原声"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sourceTrackRow-original") && screen.find("sourceTrackRow-original")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("recognised");
}

TEST_F(SubtitleMenuScreens, AFailedTranslationOpensItsCardWithoutTheKey)
{
    SubtitleTrack original{QStringLiteral("en"), {}, true, QStringLiteral("video.en.srt"), 1};
    original.origin = SubtitleOrigin::Recognized;
    QFile srt(film->folderPath() + "/video.en.srt");
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    srt.write("1\n00:00:00,500 --> 00:00:01,800\nHello there\n");
    srt.close();
    film->setSubtitleTracks({original});
    environment.library().save(film);
    LoopbackServer translator;
    translator.route(QStringLiteral("/v1/chat/completions"), HttpResponse::json(
        R"({"error":{"message":"Incorrect API key provided: sk-proj-Zx81kq0Pd7Lm2Wn5Rt9Y. Check it.","type":"invalid_request_error"}})", 401));
    AppSettings &settings = environment.settings();
    settings.providers()->setBaseURLForProvider(translator.url(QStringLiteral("/v1")).toString(), LLMProviderID::OpenAI);
    settings.providers()->setModelForProvider(QStringLiteral("gpt-test"), LLMProviderID::OpenAI);
    settings.providers()->setProviderEnabled(true, LLMProviderID::OpenAI);
    settings.providers()->storeTranslationProvider(LLMProviderID::OpenAI);

    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    window->resize(960, 600);
    auto *popover = window->findChild<SubtitlePopover *>();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(960, 600); }));
    ASSERT_TRUE(screen.settle()); // aimed where the toolbar draws the button at this size
    handClick(window, screen.centreOf("subtitleMenu").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("addTranslationEntry") && screen.find("addTranslationEntry")->isVisible(); }));
    ASSERT_TRUE(screen.settle()); // aimed where the opened popover draws its entry
    handClick(window, screen.centreOf("addTranslationEntry").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("addTranslation-ja") && screen.find("addTranslation-ja")->isVisible(); }));
    screen.grab("add-translation-menu");
    handClick(window, screen.centreOf("addTranslation-ja").toPoint());

    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sourceTrackRow-ja") && screen.find("sourceTrackRow-ja")->isVisible(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return popover->needsAttention(); }, 30000));
    QStringList texts;
    collectTexts(window->contentItem(), texts);
    EXPECT_TRUE(texts.contains(QStringLiteral("翻译失败"))) << texts.join(" | ").toStdString();
    EXPECT_TRUE(screen.find("subtitleMenuBadge")->isVisible());

    handClick(window, screen.centreOf("sourceTrackRow-ja").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return popover->expanded() == QStringLiteral("ja"); }));
    QString shown;
    EXPECT_TRUE(screen.waitUntil([&] {
        texts.clear();
        collectTexts(window->contentItem(), texts);
        shown = texts.join(" | ");
        return shown.contains(QStringLiteral("忽略")) && shown.contains(QStringLiteral("重试"));
    })) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Zx81kq0Pd7Lm2Wn5Rt9Y"))) << shown.toStdString();
    screen.grab("failure-card");
}

} // namespace
} // namespace pelko::test
