// The subtitle button of a real player window under X: a film without subtitles, its popover,
// and a first recognition on the real coordinator with the speech stand-in.
#include "RealPipeline.h"
#include "model/SRTCodec.h"
#include "speech/SpeechConstants.h"
#include "subtitles/FailureDetailsModel.h"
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

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

namespace pelko::test {
namespace {

// The texts of every visible item under `item`, in tree order.
void collectTexts(QQuickItem *item, QStringList &texts)
{
    // An item's opacity does not show its parent's, so a child of a transparent item may still
    // report 1. Returning here drops the whole subtree and keeps such children out of the list.
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    const QVariant text = item->property("text");
    // Buttons have a text property too. Counting just the Text items lists a button's label once,
    // as it is drawn. The class is checked by name, which needs no private Qt header.
    if (text.isValid() && !text.toString().isEmpty() && item->inherits("QQuickText"))
        texts << text.toString();
    for (QQuickItem *child : item->childItems())
        collectTexts(child, texts);
}

// The visible button whose text is `text`.
QQuickItem *button(QQuickItem *item, const QString &text)
{
    // The search goes depth first and returns the first match, or null when there is none, so
    // callers can poll it until the button appears. Opacity is not looked at here, unlike in
    // collectTexts.
    if (!item->isVisible())
        return nullptr;
    // The whole text must match: a search for 识别 passes over an entry named 识别原文.
    if (item->inherits("QQuickAbstractButton") && item->property("text").toString() == text)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = button(child, text))
            return found;
    }
    return nullptr;
}

// The ids and texts of the lines one translation request carries.
QList<std::pair<qint64, QString>> requestedLines(const HttpRequest &request)
{
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value(QLatin1String("messages")).toArray();
    const QString user = messages.last().toObject().value(QLatin1String("content")).toString();
    // The lines follow a marker inside the prompt as JSON. 23 is the marker's length with its line
    // break: 22 characters up to the colon, then the newline. The marker must be present, since
    // indexOf would otherwise give -1 and the cut would start at 22.
    const QString json = user.mid(user.indexOf(QStringLiteral("Translate these lines:\n")) + 23);
    QList<std::pair<qint64, QString>> lines;
    for (const QJsonValue &line : QJsonDocument::fromJson(json.toUtf8()).object().value(QLatin1String("lines")).toArray())
        lines.append({line.toObject().value(QLatin1String("id")).toInteger(), line.toObject().value(QLatin1String("text")).toString()});
    return lines;
}

// An OpenAI-style answer translating `lines` ("译" before each text).
HttpResponse translationReply(const QList<std::pair<qint64, QString>> &lines)
{
    QJsonArray translations;
    for (const auto &[id, text] : lines)
        translations.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("text"), QStringLiteral("译") + text}});
    // The translations are themselves JSON text held in the message's content string, so the
    // document is serialised here and then once more with the reply around it.
    const QString content = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("translations"), translations}}).toJson());
    const QJsonObject message{{QStringLiteral("content"), content}};
    return HttpResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("choices"),
        QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}}).toJson(QJsonDocument::Compact));
}

// Runs a real player window against a real AppEnvironment, with a library of one film that has no
// subtitles. The tests add what they need, such as an original track or a loopback server, then
// drive the window by clicks and compare both the drawn items and the models behind them. Clicks
// aim at positions read at that moment, so each layout change is waited for before the next click.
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
        // Work is cancelled and the windows are destroyed while the environment, the engine and
        // the router still exist, since members are destroyed after this body.
        environment.pipeline().cancelAll();
        router.destroyAll();
    }

    // An English original of `count` lines, and translations going to the loopback `service`.
    void giveOriginalAndService(int count, const LoopbackServer &service)
    {
        // The file name must be the one written below in the film's folder, because the track
        // finds its cues through it.
        SubtitleTrack original{QStringLiteral("en"), {}, true, QStringLiteral("video.en.srt"), count};
        original.origin = SubtitleOrigin::Recognized;
        QList<SubtitleCue> cues;
        // Cue i runs from 10·i to 10·i + 5 milliseconds: cue 1 from 10 to 15, cue 600 from 6000 to
        // 6005. The times are whole milliseconds, so SRT can hold them, and the cues stay in order
        // without overlapping.
        for (int i = 1; i <= count; ++i)
            cues.append({i, i * 0.01, i * 0.01 + 0.005, QStringLiteral("English line %1").arg(i)});
        QFile srt(film->folderPath() + "/video.en.srt");
        // A failed ASSERT leaves just this helper, and the calling test goes on after the call.
        ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
        srt.write(SRTCodec::write(cues).toUtf8());
        // Closing flushes the text to disk before the track that names the file is saved.
        srt.close();
        film->setSubtitleTracks({original});
        environment.library().save(film);
        AppSettings &settings = environment.settings();
        // The address ends at /v1. The tests route /v1/chat/completions, the path the requests are
        // expected on.
        settings.providers()->setBaseURLForProvider(service.url(QStringLiteral("/v1")).toString(), LLMProviderID::OpenAI);
        settings.providers()->setModelForProvider(QStringLiteral("gpt-test"), LLMProviderID::OpenAI);
        settings.providers()->setProviderEnabled(true, LLMProviderID::OpenAI);
        settings.providers()->storeTranslationProvider(LLMProviderID::OpenAI);
    }

    // Opens the film at 960 × 600 and asks for a Japanese translation from the popover.
    QQuickWindow *translateToJapanese(ScreenshotHarness &screen)
    {
        QQuickWindow *window = router.openPlayer(film->id());
        // EXPECT is used throughout because ASSERT needs a function returning void. A null result
        // means the window could not be used, so the caller has to check it.
        EXPECT_TRUE(window && QTest::qWaitForWindowExposed(window));
        if (!window || !screen.attach(window))
            return nullptr;
        window->resize(960, 600);
        // The resize is answered later. A position read before the new size has arrived and
        // settled could miss the toolbar button.
        EXPECT_TRUE(screen.waitUntil([&] { return window->size() == QSize(960, 600); }));
        EXPECT_TRUE(screen.settle());
        handClick(window, screen.centreOf("subtitleMenu").toPoint());
        // The entry may not exist until the popover has been opened, so each poll checks for null
        // before asking whether it is visible.
        EXPECT_TRUE(screen.waitUntil([&] { return screen.find("addTranslationEntry") && screen.find("addTranslationEntry")->isVisible(); }));
        EXPECT_TRUE(screen.settle());
        handClick(window, screen.centreOf("addTranslationEntry").toPoint());
        EXPECT_TRUE(screen.waitUntil([&] { return screen.find("addTranslation-ja") && screen.find("addTranslation-ja")->isVisible(); }));
        EXPECT_TRUE(screen.settle()); // aimed where the opened menu draws its entry
        handClick(window, screen.centreOf("addTranslation-ja").toPoint());
        // The row is the sign that the request was taken up. The translation itself may still be
        // running when the helper returns.
        EXPECT_TRUE(screen.waitUntil([&] { return screen.find("sourceTrackRow-ja") && screen.find("sourceTrackRow-ja")->isVisible(); }));
        return window;
    }

    std::optional<SubtitleTrack> japanese() const
    {
        // The result is empty until the film has a Japanese track, so tests poll this to learn
        // that a translation has been saved.
        for (const SubtitleTrack &track : film->subtitleTracks()) {
            if (track.languageCode == QStringLiteral("ja"))
                return track;
        }
        return std::nullopt;
    }

    // The order of these members matters. The environment refers to the defaults and the keychain,
    // and the router to the engine, so each is built after what it uses and destroyed before it.
    UserDefaults defaults{TestEnvironment::makeFolder("defaults") + "/settings.json"};
    InMemoryKeychain keychain;
    AppEnvironment environment{defaults, keychain};
    QQmlApplicationEngine engine;
    WindowRouter router{engine};
    MediaItem::Ptr film;
};

// Follows a first recognition from the popover through its panel and the job to the saved track,
// and checks at each stage that the window shows what the models hold.
TEST_F(SubtitleMenuScreens, AFilmWithoutSubtitlesIsRecognisedFromThePopover)
{
    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    auto *vm = window->findChild<PlayerWindowModel *>();
    ASSERT_TRUE(vm);
    // The window can be exposed before its player exists. The player is needed further down, where
    // its selection is read.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player() != nullptr; }, 15000));
    auto *popover = window->findChild<SubtitlePopover *>();
    ASSERT_TRUE(popover);
    EXPECT_EQ(screen.find("subtitleMenuTitle")->property("text").toString(), QStringLiteral("字幕"));

    handClick(window, screen.centreOf("subtitleMenu").toPoint());
    QQuickItem *popup = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        popup = screen.find("subtitlePopoverTitle");
        // The entry is looked up only once the title is visible, because the short circuit keeps
        // the lookup from running on a popover that is not there yet.
        return popup && popup->isVisible() && screen.find("recognizeOriginalEntry")->isVisible();
    }));
    QStringList texts;
    collectTexts(window->contentItem(), texts);
    for (const char *expected : {"字幕", "关闭", "原文", "识别原文", "译文", "添加译文"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(expected))) << expected << " in " << texts.join(" | ").toStdString();
    // The popover stays open through both resizes, so this also checks that it is placed again
    // inside the window and not left at its old position.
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
    // The panel's value was checked above. This checks that the row really follows it.
    EXPECT_FALSE(screen.find("lineBreaksRow")->isVisible()); // a MOSS model cuts no lines
    ASSERT_TRUE(screen.settle());
    screen.grab("recognize-panel");
    // The button was found by its text, so its centre is mapped to the scene here instead of
    // asking the harness for it by name.
    handClick(window, confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return !environment.pipeline().jobs().isEmpty(); }));
    // Holding the shared pointer keeps the job readable for the failure message below, even if the
    // pipeline lets go of it.
    const std::shared_ptr<PipelineJob> job = environment.pipeline().jobs().first();
    // One step means that recognition was asked for without a translation. The check also guards
    // the read of the first step, and std::get throws if that step is of another type.
    ASSERT_EQ(job->steps().size(), 1);
    const auto &step = std::get<steps::Transcribe>(job->steps().first());
    EXPECT_EQ(step.model, QStringLiteral("moss-q5_k_m"));
    EXPECT_EQ(job->mediaID(), film->id());
    EXPECT_EQ(job->title(), QStringLiteral("无字幕的影片"));

    // The original row follows the work, then shows the saved track, chosen as the first line.
    ASSERT_TRUE(screen.waitUntil([&] { return film->originalTrack().has_value(); }, 60000))
        << job->failureTitle().toStdString() << " " << job->failureDetail().toStdString();
    // Saving the track, selecting it in the player and updating the row need not happen together,
    // so each is waited for on its own.
    ASSERT_TRUE(screen.waitUntil([&] { return vm->player()->selection().primary == SubtitleTrack::originalID(); }));
    ASSERT_TRUE(screen.waitUntil([&] { return popover->originalRow().value("isOn").toBool(); }));
    EXPECT_EQ(popover->originalRow().value("statusKind").toString(), QStringLiteral("source"));
    EXPECT_TRUE(popover->originalRow().value("statusText").toString().startsWith(QStringLiteral("语音识别")));
    EXPECT_EQ(popover->menuTitle(), QStringLiteral("原声"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("sourceTrackRow-original") && screen.find("sourceTrackRow-original")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("recognised");
}

// The service answers 401 and repeats the key in its message. The row has to give the reason in
// the service's words, and the key must not be readable once the card is open.
TEST_F(SubtitleMenuScreens, AFailedTranslationOpensItsCardWithoutTheKey)
{
    SubtitleTrack original{QStringLiteral("en"), {}, true, QStringLiteral("video.en.srt"), 1};
    original.origin = SubtitleOrigin::Recognized;
    QFile srt(film->folderPath() + "/video.en.srt");
    ASSERT_TRUE(srt.open(QIODevice::WriteOnly));
    // The single cue matches the line count of 1 given to the track and lies inside the film's two
    // seconds.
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
    const QString failedLine = popover->translationRows().value(0).toMap().value("statusText").toString();
    // The compared part stops right before the place where the service's message names the key.
    EXPECT_TRUE(failedLine.startsWith(QStringLiteral("翻译失败 · API Key 无效或没有权限（HTTP 401）：Incorrect API key provided: ")))
        << failedLine.toStdString();
    // The same string must be both in the row's model and among the texts drawn, so a row that
    // cuts or rewrites the reason fails here.
    EXPECT_TRUE(texts.contains(failedLine)) << texts.join(" | ").toStdString();
    EXPECT_TRUE(screen.find("subtitleMenuBadge")->isVisible());

    handClick(window, screen.centreOf("sourceTrackRow-ja").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return popover->expanded() == QStringLiteral("ja"); }));
    QString shown;
    EXPECT_TRUE(screen.waitUntil([&] {
        // collectTexts appends, so the list is emptied on each poll. Otherwise texts from before
        // the card opened would stay in it.
        texts.clear();
        collectTexts(window->contentItem(), texts);
        shown = texts.join(" | ");
        return shown.contains(QStringLiteral("忽略")) && shown.contains(QStringLiteral("重试"));
    })) << shown.toStdString();
    // The string comes from the poll that saw both card buttons, so it covers the open card as
    // well as the row. If that wait had failed, it would hold the last poll.
    EXPECT_FALSE(shown.contains(QStringLiteral("Zx81kq0Pd7Lm2Wn5Rt9Y"))) << shown.toStdString();
    screen.grab("failure-card");
}


// A service that drops the last line of every request: the dropped lines are asked for again
// on their own; those it never gives leave the track marked with their count, and 重试 sends
// only them.
TEST_F(SubtitleMenuScreens, LinesTheServiceDropsAreCountedAndRetriedAlone)
{
    LoopbackServer service;
    std::atomic<bool> healthy{false};
    service.route(QStringLiteral("/v1/chat/completions"), [&healthy](const HttpRequest &request) {
        QList<std::pair<qint64, QString>> lines = requestedLines(request);
        // A request for a single line is left with no lines and gets an empty list back, so asking
        // again for one line alone cannot succeed while the flag is false.
        if (!healthy)
            lines.removeLast();
        return translationReply(lines);
    });
    giveOriginalAndService(600, service);
    ScreenshotHarness screen;
    QQuickWindow *window = translateToJapanese(screen);
    ASSERT_TRUE(window);
    auto *popover = window->findChild<SubtitlePopover *>();
    ASSERT_TRUE(popover);

    ASSERT_TRUE(screen.waitUntil([&] { return japanese().has_value(); }, 120000));
    // The line before each dropped one came from a reply with a gap beside it: it is asked
    // again with it, and this service never answers a line asked for alone.
    EXPECT_EQ(japanese()->untranslatedLines, 40);
    const QList<SubtitleCue> saved = SRTCodec::parseFile(film->subtitleFileURL(*japanese()).toLocalFile());
    // The lines below index into the list, so a short file has to stop the test here.
    ASSERT_EQ(saved.size(), 600);
    EXPECT_EQ(saved[27].text, QStringLiteral("译English line 28"));
    EXPECT_EQ(saved[28].text, QStringLiteral("English line 29"));
    EXPECT_EQ(saved[29].text, QStringLiteral("English line 30"));
    EXPECT_EQ(saved[30].text, QStringLiteral("译English line 31"));
    QVariantMap row;
    ASSERT_TRUE(screen.waitUntil([&] {
        row = popover->translationRows().value(0).toMap();
        return row.value("statusText") == QStringLiteral("有 40 句没有译出");
    })) << row.value("statusText").toString().toStdString();
    EXPECT_EQ(row.value("statusKind"), QStringLiteral("warning"));
    EXPECT_EQ(row.value("actionTitle"), QStringLiteral("重试"));
    ASSERT_TRUE(screen.settle());
    screen.grab("untranslated-lines");

    // The service is made healthy and the log cleared before the click, so the log holds the
    // requests of the retry alone and they are answered in full.
    healthy = true;
    service.clearLog();
    QQuickItem *pill = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        // The row and its button are looked up on each poll, so no pointer is kept from a row that
        // may have been replaced. The search stays inside the Japanese row, as other rows may have
        // a button of the same name.
        QQuickItem *rowItem = screen.find("sourceTrackRow-ja");
        pill = rowItem ? rowItem->findChild<QQuickItem *>("actionPill") : nullptr;
        return pill && pill->isVisible();
    }));
    handClick(window, pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2)).toPoint());
    // The track exists from the first run, so its presence proves nothing here. The count going to
    // zero shows that the retry was saved.
    ASSERT_TRUE(screen.waitUntil([&] { return japanese() && !japanese()->untranslatedLines; }, 60000));
    QList<qint64> sent;
    for (const HttpRequest &request : service.requests()) {
        for (const auto &line : requestedLines(request))
            sent << line.first;
    }
    // Sorting makes the order and grouping of the requests irrelevant. Repeats are kept, so a line
    // sent twice would still break the comparison.
    std::sort(sent.begin(), sent.end());
    QList<qint64> dropped;
    // Each step adds the last two lines of a group: 29 and 30 first, 599 and 600 last, 40 ids in
    // all.
    for (qint64 id = 30; id <= 600; id += 30)
        dropped << id - 1 << id;
    EXPECT_EQ(sent, dropped);
    EXPECT_EQ(SRTCodec::parseFile(film->subtitleFileURL(*japanese()).toLocalFile())[29].text, QStringLiteral("译English line 30"));
}

// A service failing with its own message from the 8th request on: the row says why, in the
// service's words, and how far the translation got; the card and its feedback carry the same.
TEST_F(SubtitleMenuScreens, AServerErrorPartWaySaysWhyAndHowFarItGot)
{
    LoopbackServer service;
    std::atomic<int> requests{0};
    service.route(QStringLiteral("/v1/chat/completions"), [&requests](const HttpRequest &request) {
        // Requests 1 to 7 are answered and number 8 and later ones fail, so trying again does not
        // help. The counter is atomic because the handler may not run on the test's thread.
        if (++requests >= 8)
            return HttpResponse::json(R"({"error":{"message":"scripted failure","type":"server_error"}})", 500);
        return translationReply(requestedLines(request));
    });
    giveOriginalAndService(600, service);
    ScreenshotHarness screen;
    QQuickWindow *window = translateToJapanese(screen);
    ASSERT_TRUE(window);
    auto *popover = window->findChild<SubtitlePopover *>();
    ASSERT_TRUE(popover);

    ASSERT_TRUE(screen.waitUntil([&] { return popover->needsAttention(); }, 60000));
    const QString line = popover->translationRows().value(0).toMap().value("statusText").toString();
    // Seven answered requests of 30 lines give the 210 lines counted here. A different group size
    // would change this number.
    EXPECT_EQ(line, QStringLiteral("翻译失败 · 已译 210/600 行 · 服务暂时出错（HTTP 500）：scripted failure"));
    ASSERT_TRUE(screen.settle());
    screen.grab("failed-part-way");

    handClick(window, screen.centreOf("sourceTrackRow-ja").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return popover->expanded() == QStringLiteral("ja"); }));
    // The card's model, from the card that holds the title shown.
    FailureDetailsModel *details = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        // The climb starts at the title and ends at the first ancestor whose details property
        // holds the model. Items without that property yield null, so the loop passes over them.
        for (QQuickItem *item = screen.find("failureTitle"); item && !details; item = item->parentItem())
            details = item->property("details").value<FailureDetailsModel *>();
        return details != nullptr;
    }));
    // The card puts the reason first and the progress after it, the other way round from the row.
    EXPECT_EQ(details->shownTitle(), QStringLiteral("服务暂时出错（HTTP 500）：scripted failure · 已译 210/600 行"));
    EXPECT_EQ(details->shownDetail(), QStringLiteral("接口返回 HTTP 500：scripted failure"));
    // The feedback repeats the card's title with the kind of work in front, then the card's detail
    // unchanged.
    EXPECT_EQ(details->feedbackLines(),
              (QStringList{QStringLiteral("翻译 · 服务暂时出错（HTTP 500）：scripted failure · 已译 210/600 行"),
                           QStringLiteral("接口返回 HTTP 500：scripted failure")}));
    ASSERT_TRUE(screen.settle());
    screen.grab("failed-part-way-card");
}

// A recognition that must wait for its speech model says so in the transcript, not that
// subtitles are being made, and offers the download and 取消.
TEST_F(SubtitleMenuScreens, WaitingForASpeechModelSaysSoAndCanBeCancelled)
{
    environment.settings().storeWhisperModelID(SpeechConstants::mossQ8ModelID());
    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    window->resize(1600, 1000);
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(1600, 1000); }));
    ASSERT_TRUE(screen.settle());
    handClick(window, screen.centreOf("subtitleMenu").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("recognizeOriginalEntry") && screen.find("recognizeOriginalEntry")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    handClick(window, screen.centreOf("recognizeOriginalEntry").toPoint());
    auto *popover = window->findChild<SubtitlePopover *>();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(screen.waitUntil([&] { return popover->panel().value("kind") == QStringLiteral("recognizeFirst"); }));
    EXPECT_EQ(popover->panel().value("model").toString(), SpeechConstants::mossQ8ModelID());
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] { return (confirm = button(window->contentItem(), QStringLiteral("识别"))) != nullptr; }));
    ASSERT_TRUE(screen.settle());
    handClick(window, confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
    ASSERT_TRUE(screen.waitUntil([&] {
        const auto &jobs = environment.pipeline().jobs();
        // The list is empty until the click is handled, so that is checked before the first job is
        // read.
        return !jobs.isEmpty() && jobs.first()->state() == PipelineJob::State::WaitingForSetup;
    }, 30000));
    // The pointer is kept because the job's state is read again after the cancel, when the
    // pipeline may no longer list it.
    const std::shared_ptr<PipelineJob> job = environment.pipeline().jobs().first();

    QQuickItem *waiting = nullptr;
    // The item keeps this name while nothing is being generated yet, so its texts have to be
    // checked to tell the two states apart.
    ASSERT_TRUE(screen.waitUntil([&] { return (waiting = screen.find("generatingSubtitles")) && waiting->isVisible(); }));
    QStringList texts;
    collectTexts(waiting, texts);
    EXPECT_TRUE(texts.contains(QStringLiteral("等待下载语音模型…"))) << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("正在生成字幕…")));
    // Searching below this item keeps buttons of the same text elsewhere in the window out of the
    // result.
    QQuickItem *cancel = button(waiting, QStringLiteral("取消"));
    ASSERT_TRUE(cancel);
    EXPECT_TRUE(button(waiting, QStringLiteral("下载")));
    ASSERT_TRUE(screen.settle());
    screen.grab("waiting-for-speech-model");

    handClick(window, cancel->mapToScene(QPointF(cancel->width() / 2, cancel->height() / 2)).toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return job->state() == PipelineJob::State::Cancelled; }));
}

// A model download started where the transcript waits for it shows there: its progress, and
// after a host that resets a third of the way in, its reason and 重试.
TEST_F(SubtitleMenuScreens, AModelDownloadStartedInTheTranscriptShowsItsProgressAndItsFailure)
{
    LoopbackServer host;
    // The counter lets the test see that the host was reached, even if the installation has
    // already ended by the next poll.
    std::atomic<int> asked{0};
    std::atomic<bool> resets{true};
    host.setFallback([&asked, &resets](const HttpRequest &request) {
        ++asked;
        // The header is given with its length, since it contains zero bytes and would otherwise
        // end at the first one. The whole body is 8 + 307200 = 307208 bytes.
        HttpResponse response = HttpResponse::file(QByteArray("GGUF\x03\0\0\0", 8) + QByteArray(300 * 1024, 'm'));
        if (resets) {
            // A third of the way into the model on every try, resumed ones included.
            const qint64 from = request.header("range").mid(6).split('-').value(0).toLongLong();
            // The limit counts from the start of the file, not of the reply. A first request gets
            // 102400 bytes and one resumed at 102400 gets 0, so no try passes that point. The
            // lower bound keeps a later start from giving a negative count.
            response.dropAfterBodyBytes = std::max<qint64>(0, 100 * 1024 - from);
            response.resetOnDrop = true;
        } else {
            // At 20480 bytes a second the whole file takes about 15 seconds, and a download
            // resumed at 102400 about 10.
            response.bytesPerSecond = 20 * 1024; // after 重试: slow enough to be seen
        }
        return response;
    });
    // The endpoint has to point at the loopback host before the download begins, or the model
    // would be requested from elsewhere.
    environment.settings().setHuggingFaceEndpoint(host.url(QStringLiteral("/")).toString());
    environment.settings().storeWhisperModelID(SpeechConstants::mossQ8ModelID());
    QQuickWindow *window = router.openPlayer(film->id());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ScreenshotHarness screen;
    ASSERT_TRUE(screen.attach(window));
    window->resize(1600, 1000);
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(1600, 1000); }));
    ASSERT_TRUE(screen.settle());
    handClick(window, screen.centreOf("subtitleMenu").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("recognizeOriginalEntry") && screen.find("recognizeOriginalEntry")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    handClick(window, screen.centreOf("recognizeOriginalEntry").toPoint());
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] { return (confirm = button(window->contentItem(), QStringLiteral("识别"))) != nullptr; }));
    ASSERT_TRUE(screen.settle());
    handClick(window, confirm->mapToScene(QPointF(confirm->width() / 2, confirm->height() / 2)).toPoint());
    QQuickItem *waiting = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] { return (waiting = screen.find("generatingSubtitles")) && waiting->isVisible(); }, 30000));
    ASSERT_TRUE(screen.settle());
    // Reads the item afresh on each call, so the waits below see current texts and their failure
    // messages show the last state.
    const auto texts = [&waiting] {
        QStringList found;
        collectTexts(waiting, found);
        return found.join(QStringLiteral(" | "));
    };
    QQuickItem *download = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        // The button is looked up only once the pipeline has a setup request, so the click has
        // something to answer.
        return environment.pipeline().setupRequest() && (download = button(waiting, QStringLiteral("下载"))) != nullptr;
    })) << texts().toStdString();
    ASSERT_TRUE(screen.settle());
    handClick(window, download->mapToScene(QPointF(download->width() / 2, download->height() / 2)).toPoint());
    // Either sign is enough: the flag may have dropped again between two polls, while the counter
    // keeps its value.
    ASSERT_TRUE(screen.waitUntil([&] { return environment.pipeline().isInstallingSetup() || asked > 0; }))
        << "the click on 下载 started nothing: " << texts().toStdString();

    ASSERT_TRUE(screen.waitUntil([&] { return texts().contains(QStringLiteral("语音模型没有下载成功")); }, 60000))
        << texts().toStdString() << " · the host was asked " << asked << " times";
    EXPECT_TRUE(texts().contains(QStringLiteral("下载失败：下载中断：网络连接已断开"))) << texts().toStdString();
    QQuickItem *retry = button(waiting, QStringLiteral("重试"));
    ASSERT_TRUE(retry);
    // 重试 must replace 下载 here, not stand beside it.
    EXPECT_FALSE(button(waiting, QStringLiteral("下载")));
    ASSERT_TRUE(screen.settle());
    screen.grab("model-download-failed-in-transcript");
    window->resize(960, 600);
    ASSERT_TRUE(screen.waitUntil([&] { return window->size() == QSize(960, 600); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("model-download-failed-in-transcript-960");

    // Switched before the click, so the request that the click causes already gets the slow reply
    // that runs to its end.
    resets = false;
    // The centre is worked out now because the window was resized after the button was found.
    handClick(window, retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return texts().contains(QStringLiteral("正在下载语音模型 · ")); }, 30000)) << texts().toStdString();
    ASSERT_TRUE(screen.settle());
    screen.grab("model-downloading-in-transcript");
    // The slow download would otherwise still be running when the test ends, with the loopback
    // host about to go away.
    environment.models().cancelDownload(SpeechModel::modelOrDefault(SpeechConstants::mossQ8ModelID()));
}

} // namespace
} // namespace pelko::test
