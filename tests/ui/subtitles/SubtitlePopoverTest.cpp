// The subtitle popover's operations over a real coordinator with stand-in step bodies, a real
// library and the player's model: what each row, entry and panel hands to the pipeline, the
// failure card's texts, and deleting tracks.
#include "subtitles/SubtitlePopover.h"

#include "AlertPresenter.h"
#include "FakePlaybackEngine.h"
#include "library/LibraryTestSupport.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "pipeline/StandInServices.h"
#include "settings/AppSettings.h"
#include "settings/SettingsFixture.h"
#include "speech/SpeechModelStore.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Each test starts from one film with three tracks: an English original recognized with two
// speakers, a Chinese translation, and a German track from the platform. The player begins on
// Chinese with the original beneath. Tests call the popover directly, then read the result back
// from its rows, the job list, the player's selection, the settings or the disk.
class SubtitlePopoverTest : public SettingsTest {
protected:
    SubtitlePopoverTest()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        film = library.service->createItem(QStringLiteral("讲座"));
        // Registered under the id that a submitted job later carries as its mediaID.
        services.items.insert(film->id(), film);
        SubtitleTrack original{QStringLiteral("en"), {}, true, QStringLiteral("video.en.srt"), 2};
        original.origin = SubtitleOrigin::Recognized;
        original.speakerCount = 2;
        SubtitleTrack chinese{QStringLiteral("zh-Hans"), {}, false, QStringLiteral("video.zh-Hans.srt"), 2};
        chinese.origin = SubtitleOrigin::Translated;
        // Names the same provider and model that the settings get below, so the redo panel opens
        // on one pair whichever of the two it is read from.
        chinese.source = SubtitleSource{{}, {}, {}, QStringLiteral("openai"), QStringLiteral("gpt-4o-mini"), true};
        SubtitleTrack platform{QStringLiteral("de"), {}, false, QStringLiteral("video.de.srt"), 2};
        platform.origin = SubtitleOrigin::Platform;
        film->setSubtitleTracks({original, chinese, platform});
        // Real files stand behind the tracks, so the deletion test can check that they leave the
        // disk. The speakers file belongs to no track in the list, yet it has to go with the
        // original.
        for (const char *name : {"video.en.srt", "video.zh-Hans.srt", "video.de.srt", "video.speakers.json"})
            writeFile(film->folderPath() + "/" + name, "1\n00:00:00,000 --> 00:00:01,000\nx\n");

        settings->providers()->setProviderEnabled(true, LLMProviderID::OpenAI);
        settings->providers()->storeTranslationProvider(LLMProviderID::OpenAI);
        settings->providers()->setModelForProvider(QStringLiteral("gpt-4o-mini"), LLMProviderID::OpenAI);
        // With this setting, choosing a translation brings the original in as the second line.
        // Tests that expect a single line have to clear or toggle it first.
        settings->setSecondarySubtitleLanguage(QStringLiteral("original"));
        player = std::make_unique<PlayerModel>(film, std::make_unique<FakePlaybackEngine>(),
                                               PlaybackSource{QUrl("file:///f.mp4"), {}},
                                               SubtitleSelection{QStringLiteral("zh-Hans"), QStringLiteral("original")}, 1.0f,
                                               [] {}, std::make_unique<RecordingDisplayAwake>(&display));
        popover.setSettings(settings.get());
        popover.setPipeline(&pipeline);
        popover.setLibrary(library.service.get());
        popover.setAlerts(&alerts);
        popover.setPlayer(player.get());
    }

    // Finds a row by its token. The original has its own getter, so it is answered before the
    // translations are searched. An empty map means that no row has the token, and tests wait on
    // that to see a row disappear. Reading a key from the empty map gives an invalid value, so a
    // comparison simply fails.
    QVariantMap rowOf(const QString &token) const
    {
        if (token == QLatin1String("original"))
            return popover.originalRow();
        for (const QVariant &row : popover.translationRows()) {
            if (row.toMap().value("token") == token)
                return row.toMap();
        }
        return {};
    }
    // Runs the event loop until the condition holds or five seconds have passed. The condition is
    // tested before the first pass, so one that already holds returns at once. It is tested again
    // at the end, so a change made by the very last pass still counts.
    bool settle(const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        // Jobs and row updates that are queued on this thread advance only while events are
        // processed; a plain sleep here would wait for nothing.
        while (!done() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    OpenLibrary library;
    StandInServices services;
    // Declared before the pipeline on purpose: the pipeline's factory assigns it, and if it came
    // later its own nullptr initializer would run afterwards and wipe the pointer out. The steps
    // object is owned by the coordinator; this is only a view for setting step bodies.
    StandInSteps *steps = nullptr;
    PipelineCoordinator pipeline{services, [this](PipelineCoordinator &owner) {
                                     auto made = std::make_unique<StandInSteps>(services);
                                     made->coordinator = &owner;
                                     steps = made.get();
                                     return made;
                                 }};
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, keychain, &usage);
    QQmlEngine engine;
    AlertPresenter alerts{engine};
    // The player's display recorder keeps this list's address, so the list has to be declared
    // before the player and so outlive it.
    QList<QString> display;
    MediaItem::Ptr film;
    std::unique_ptr<PlayerModel> player;
    // Declared last and therefore destroyed first, while the player, pipeline, settings and
    // library it was given by raw pointer still exist.
    SubtitlePopover popover;
};

// A step that runs until it is cancelled.
Task<> hang(PipelineJob &, CancelToken token)
{
    // An hour is far beyond the five seconds of settle, so within a test the wait can end only
    // through the token.
    co_await sleepFor(std::chrono::hours(1), token);
}

} // namespace

// Follows one translation from the request to its cancellation. The job is in the list as soon as
// addTranslation returns, while the row's progress arrives only through the event loop and has to
// be waited for.
TEST_F(SubtitlePopoverTest, AnAddedTranslationRunsOnItsOwnRowAndStops)
{
    // The body is replaced before the job is submitted, so that the step is still running when the
    // row is examined.
    steps->bodies["translate"] = hang;
    // Kept as a baseline rather than a fixed number: the count must drop by one while Japanese is
    // under way and return to this value after the stop.
    const int missingBefore = popover.addTranslationItems().size();
    popover.addTranslation(QStringLiteral("ja"));
    ASSERT_EQ(pipeline.jobs().size(), 1);
    const auto job = pipeline.jobs().first();
    EXPECT_EQ(job->title(), QStringLiteral("讲座"));
    EXPECT_EQ(job->mediaID(), film->id());
    ASSERT_EQ(job->steps().size(), 1); // the film has its original: no recognition first
    const auto &step = std::get<steps::Translate>(job->steps().first());
    EXPECT_EQ(step.language, QStringLiteral("ja"));
    // Adding a language passes untouched default options. The redo panel, in contrast, fills in a
    // model, a variant and the fresh flag.
    EXPECT_EQ(step.options, TranslateOptions{});

    ASSERT_TRUE(settle([&] { return rowOf("ja").value("statusKind") == QStringLiteral("progress"); }));
    EXPECT_EQ(rowOf("ja").value("title").toString(), QStringLiteral("日本語"));
    EXPECT_FALSE(rowOf("ja").value("hasTrack").toBool());
    EXPECT_EQ(popover.addTranslationItems().size(), missingBefore - 1); // no longer offered
    EXPECT_TRUE(rowOf("zh-Hans").value("canRedo").toBool());   // a translation waits for no other
    EXPECT_FALSE(rowOf("original").value("canRedo").toBool()); // but the film has a job under way
    EXPECT_TRUE(popover.menuTitle().startsWith(QStringLiteral("日文")));

    // Stopping cancels the job; the row without a track goes with it.
    popover.stopRow(QStringLiteral("ja"));
    ASSERT_TRUE(settle([&] { return rowOf("ja").isEmpty(); }));
    EXPECT_EQ(popover.addTranslationItems().size(), missingBefore);
}

// Takes one failed step through every place its text can reach: the row's line, the card, the
// clipboard and the feedback signal. Each is checked separately, because masking in one would not
// prove it in the others.
TEST_F(SubtitlePopoverTest, AFailureOpensItsCardWithTheSecretsMaskedAndIgnoringRemovesIt)
{
    steps->bodies["translate"] = [](PipelineJob &, CancelToken) -> Task<> {
        // The message holds two forms of secret, a prefixed key and a bearer token. Masking keeps
        // the prefix of each and hides the rest, so the reader can still tell which kind of
        // credential was refused.
        throw std::runtime_error("HTTP 401: invalid key sk-proj-0123456789abcdefXYZ (Authorization: Bearer tok_live_abcdef)");
        // Never reached, but it makes the lambda a coroutine. Without it the exception would leave
        // the call itself instead of being carried by the returned task.
        co_return;
    };
    popover.addTranslation(QStringLiteral("ja"));
    ASSERT_TRUE(settle([&] { return rowOf("ja").value("statusKind") == QStringLiteral("failure"); }));
    EXPECT_TRUE(popover.needsAttention());
    // The line gives the error's own words, with the secrets masked.
    EXPECT_EQ(rowOf("ja").value("statusText").toString(),
              QStringLiteral("翻译失败 · HTTP 401: invalid key sk-proj-•••• (Authorization: Bearer ••••)"));

    popover.activateRow(QStringLiteral("ja")); // no track: selects nothing, opens the card
    EXPECT_EQ(player->selection(), (SubtitleSelection{QStringLiteral("zh-Hans"), QStringLiteral("original")}));
    EXPECT_EQ(popover.expanded(), QStringLiteral("ja"));
    const QVariantMap card = popover.panel();
    EXPECT_EQ(card.value("kind").toString(), QStringLiteral("failure"));
    // Title and detail are joined so that a secret showing up in either one fails the checks
    // below.
    const QString shown = card.value("title").toString() + card.value("detail").toString();
    EXPECT_FALSE(shown.contains(QStringLiteral("0123456789abcdef"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("tok_live"))) << shown.toStdString();

    popover.copyFailure(QStringLiteral("ja"));
    const QString copied = QGuiApplication::clipboard()->text();
    // Checked first, because an empty clipboard would pass the search for secrets without proving
    // anything.
    EXPECT_FALSE(copied.isEmpty());
    EXPECT_FALSE(copied.contains(QStringLiteral("0123456789abcdef")) || copied.contains(QStringLiteral("tok_live"))) << copied.toStdString();
    // The spy has to exist before the request, since it records only signals sent after its
    // creation.
    QSignalSpy feedback(&popover, &SubtitlePopover::feedbackRequested);
    popover.requestFeedback(QStringLiteral("ja"));
    ASSERT_EQ(feedback.size(), 1);
    EXPECT_EQ(feedback.first().at(0).toString(), QStringLiteral("translate_failed"));
    // Joined into one text so that a single search covers every line of the report.
    const QString lines = feedback.first().at(1).toStringList().join('\n');
    EXPECT_TRUE(lines.startsWith(QStringLiteral("翻译 · "))) << lines.toStdString();
    EXPECT_FALSE(lines.contains(QStringLiteral("0123456789abcdef")) || lines.contains(QStringLiteral("tok_live"))) << lines.toStdString();

    popover.activateRow(QStringLiteral("ja")); // again: the card closes
    EXPECT_EQ(popover.expanded(), QString());
    popover.activateRow(QStringLiteral("ja"));
    // Dismissed with its card open: the expansion is cleared within the call, while the row goes
    // only after events have run.
    popover.dismissRow(QStringLiteral("ja"));
    EXPECT_EQ(popover.expanded(), QString());
    ASSERT_TRUE(settle([&] { return rowOf("ja").isEmpty(); }));
    // The failed job had stayed in the list and kept the trackless row alive. Ignoring the failure
    // removes the job itself, not just its display.
    EXPECT_TRUE(pipeline.jobs().isEmpty());
}

// Each choice has to reach two places: the player's selection, which changes at once, and the
// rows, which follow through the event loop and are therefore waited for.
TEST_F(SubtitlePopoverTest, ChoosingTracksAndTheBilingualLine)
{
    popover.activateRow(QStringLiteral("original"));
    // The secondary setting still asks for the original, but the original is never placed beneath
    // itself, so there is no second line.
    EXPECT_EQ(player->selection(), (SubtitleSelection{QStringLiteral("original"), std::nullopt}));
    EXPECT_EQ(settings->primarySubtitleLanguage(), QStringLiteral("original"));
    ASSERT_TRUE(settle([&] { return rowOf("original").value("isOn").toBool(); }));
    EXPECT_EQ(popover.menuTitle(), QStringLiteral("原声"));

    popover.activateRow(QStringLiteral("zh-Hans"));
    // Only the main line was chosen here; the second one comes from the secondary setting.
    EXPECT_EQ(player->selection(), (SubtitleSelection{QStringLiteral("zh-Hans"), QStringLiteral("original")}));
    ASSERT_TRUE(settle([&] { return rowOf("zh-Hans").value("hasBilingual").toBool(); }));
    EXPECT_TRUE(rowOf("zh-Hans").value("bilingualOn").toBool());
    EXPECT_EQ(popover.menuTitle(), QStringLiteral("中文 · 双语"));

    popover.toggleBilingual();
    // The toggle changes the stored setting as well as the current selection, and the main line
    // stays Chinese.
    EXPECT_EQ(settings->secondarySubtitleLanguage(), QString());
    EXPECT_EQ(player->selection(), (SubtitleSelection{QStringLiteral("zh-Hans"), std::nullopt}));
    popover.turnOff();
    EXPECT_EQ(player->selection(), SubtitleSelection::none());
    ASSERT_TRUE(settle([&] { return popover.offIsOn(); }));
}

// Opens the redo panel of a translation and then of the original, and checks that the note follows
// the values being edited and that confirming turns them into step options.
TEST_F(SubtitlePopoverTest, TheRedoPanelsSayWhatTheyReplaceAndSubmitTheRedo)
{
    popover.toggleExpanded(QStringLiteral("zh-Hans"));
    EXPECT_EQ(popover.panel().value("kind").toString(), QStringLiteral("translateAgain"));
    EXPECT_EQ(popover.panel().value("note").toString(), QStringLiteral("只重译这一条，原文和其他译文不变。"));
    EXPECT_EQ(popover.panel().value("choice").toString(), QStringLiteral("openai\tgpt-4o-mini"));
    // A choice is the provider and the model joined by a tab. Another model means another version
    // beside the old one, so the note changes from replacing to saving separately.
    popover.setPanelValue(QStringLiteral("choice"), QStringLiteral("openai\tGPT-4.1 Mini"));
    EXPECT_EQ(popover.panel().value("note").toString(), QStringLiteral("换了模型会另存一版，两版都能选。"));
    popover.setPanelValue(QStringLiteral("fullContext"), false);
    // Confirming closes the panel and submits one job, both within the call.
    popover.confirmPanel();
    EXPECT_EQ(popover.expanded(), QString());
    ASSERT_EQ(pipeline.jobs().size(), 1);
    const auto &step = std::get<steps::Translate>(pipeline.jobs().first()->steps().first());
    EXPECT_EQ(step.language, QStringLiteral("zh-Hans"));
    EXPECT_EQ(step.options.model, QStringLiteral("GPT-4.1 Mini"));
    // The variant is built from provider and model: "openai" and "GPT-4.1 Mini" give
    // "openai-gpt-4.1-mini", with lower-case letters, a hyphen for the space and the dot kept. The
    // model option itself keeps its spelling.
    EXPECT_EQ(step.options.variant, QStringLiteral("openai-gpt-4.1-mini"));
    EXPECT_EQ(step.options.fullContext, false);
    EXPECT_TRUE(step.options.fresh);
    // A completed job leaves the list at once.
    ASSERT_TRUE(settle([&] { return pipeline.jobs().isEmpty()
                                    || (pipeline.jobs().first()->state() != PipelineJob::State::Queued
                                        && pipeline.jobs().first()->state() != PipelineJob::State::Running); }));

    // The original's redo names the translations it makes again; switching that off warns.
    popover.toggleExpanded(QStringLiteral("original"));
    // The wait above is needed because the original cannot be redone while its film has a job
    // under way.
    ASSERT_EQ(popover.panel().value("kind").toString(), QStringLiteral("recognizeAgain"));
    EXPECT_EQ(popover.panel().value("title").toString(), QStringLiteral("重新识别 English"));
    EXPECT_TRUE(popover.panel().value("showsRetranslate").toBool());
    // Only Chinese is named. The German track came from the platform and was not translated from
    // this original, so a new recognition gives no reason to make it again.
    EXPECT_EQ(popover.panel().value("retranslateLabel").toString(), QStringLiteral("完成后重新翻译简体中文"));
    popover.setPanelValue(QStringLiteral("retranslate"), false);
    EXPECT_EQ(popover.panel().value("note").toString(), QStringLiteral("译文是照着现在的原文翻的，不重新翻译，可能会和新原文对不上。"));
    // One panel at a time: the studio's new translation replaces it.
    popover.toggleExpanded(QStringLiteral("new-translation"));
    EXPECT_EQ(popover.panel().value("kind").toString(), QStringLiteral("newTranslation"));
    popover.collapse();
    EXPECT_TRUE(popover.panel().isEmpty());
}

// Covers the three ways a deletion can go: a translation without a question, the original with the
// question cancelled, and the original confirmed.
TEST_F(SubtitlePopoverTest, DeletingTheOriginalAsksFirstAndClearsTheLinesNamingWhatGoes)
{
    // A translation goes without a question; the original waits for the answer.
    popover.deleteRow(QStringLiteral("de"));
    EXPECT_FALSE(alerts.showing());
    ASSERT_TRUE(settle([&] { return !film->track(QStringLiteral("de")); }));

    popover.deleteRow(QStringLiteral("original"));
    ASSERT_TRUE(settle([&] { return alerts.showing(); }));
    // The question names the translation that would be lost along with the original. German is
    // already gone by now.
    EXPECT_TRUE(alerts.message().contains(QStringLiteral("简体中文"))) << alerts.message().toStdString();
    // While the question is open nothing has been deleted yet.
    EXPECT_TRUE(film->originalTrack().has_value());
    alerts.answer(QStringLiteral("cancel"));
    ASSERT_TRUE(settle([&] { return !alerts.showing(); }));
    EXPECT_TRUE(film->originalTrack().has_value());
    EXPECT_EQ(player->selection(), (SubtitleSelection{QStringLiteral("zh-Hans"), QStringLiteral("original")}));

    popover.deleteRow(QStringLiteral("original"));
    ASSERT_TRUE(settle([&] { return alerts.showing(); }));
    alerts.answer(QStringLiteral("delete"));
    // One confirmation empties the whole list, the Chinese translation included.
    ASSERT_TRUE(settle([&] { return film->subtitleTracks().isEmpty(); }));
    // Both selected lines named tracks that no longer exist, so the selection has to fall back to
    // none.
    EXPECT_EQ(player->selection(), SubtitleSelection::none());
    // The wait above covers the track list only, so the library is flushed before the disk is
    // examined.
    library.flush();
    EXPECT_FALSE(QFile::exists(film->folderPath() + "/video.speakers.json"));
    EXPECT_FALSE(QFile::exists(film->folderPath() + "/video.zh-Hans.srt"));
}

// Loads the studio's QML form and checks which entries it hides, then that choosing a track there
// follows the studio's own rule instead of the user's settings.
TEST_F(SubtitlePopoverTest, TheStudioFormListsAndManagesTracksOnly)
{
    ScreenshotHarness screen;
    QQuickItem *host = screen.showComponent(QStringLiteral("StudioTrackPopover"),
                                            {{"player", QVariant::fromValue<QObject *>(player.get())},
                                             {"pipeline", QVariant::fromValue<QObject *>(&pipeline)},
                                             {"settings", QVariant::fromValue<QObject *>(settings.get())},
                                             {"library", QVariant::fromValue<QObject *>(library.service.get())}},
                                            QSize(480, 420));
    ASSERT_TRUE(host);
    // This is the popover created by the QML form, not the fixture's. The two share the player,
    // pipeline, settings and library.
    auto *studio = host->property("popover").value<SubtitlePopover *>();
    ASSERT_TRUE(studio);
    EXPECT_EQ(host->width(), 284);
    EXPECT_FALSE(screen.find("subtitlePopoverTitle")->isVisible());
    EXPECT_FALSE(screen.find("subtitleOffRow")->isVisible());
    EXPECT_FALSE(screen.find("addTranslationEntry")->isVisible());
    // This row may be absent altogether, so it is looked up before its visibility is read. The
    // other items must exist and be hidden.
    EXPECT_FALSE(screen.find("smartTranslationRow") && screen.find("smartTranslationRow")->isVisible());
    EXPECT_FALSE(screen.find("speakerRow")->isVisible());
    ASSERT_TRUE(screen.find("newTranslationEntry")->isVisible());
    // A translation chosen in the studio always has the original beneath, and writes no setting.
    settings->setSecondarySubtitleLanguage(QString());
    // Both settings are set against the expected outcome: with no secondary language the original
    // beneath cannot come from the setting, and a primary of "original" would reveal a write of
    // "zh-Hans".
    settings->setPrimarySubtitleLanguage(QStringLiteral("original"));
    studio->activateRow(QStringLiteral("zh-Hans"));
    EXPECT_EQ(player->selection(), (SubtitleSelection{QStringLiteral("zh-Hans"), QStringLiteral("original")}));
    EXPECT_EQ(settings->primarySubtitleLanguage(), QStringLiteral("original"));
    // The original is always beneath in the studio, so the row offers no bilingual switch even
    // while it is chosen.
    EXPECT_FALSE(studio->translationRows().first().toMap().value("hasBilingual").toBool());
    screen.grab();
}

// Checks the panels where they are really laid out, then the order in which the recognition
// popover closes and submits.
TEST_F(SubtitlePopoverTest, TheRedoPanelsOpenUnderTheirRowsAndTheStudioRecognitionClosesFirst)
{
    ScreenshotHarness screen;
    QQuickItem *host = screen.showComponent(QStringLiteral("StudioTrackPopover"),
                                            {{"player", QVariant::fromValue<QObject *>(player.get())},
                                             {"pipeline", QVariant::fromValue<QObject *>(&pipeline)},
                                             {"settings", QVariant::fromValue<QObject *>(settings.get())}},
                                            QSize(480, 560));
    ASSERT_TRUE(host);
    auto *studio = host->property("popover").value<SubtitlePopover *>();
    studio->toggleExpanded(QStringLiteral("zh-Hans"));
    // The panel may not exist yet on the first passes, so its presence is tested before its
    // visibility.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("translatePanel") && screen.find("translatePanel")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("translate-again");
    // Compared only after the scene has settled, since positions still move while the panel opens.
    // One pixel of overlap is allowed for rounding.
    EXPECT_TRUE(screen.sceneRect("sourceTrackRow-zh-Hans").bottom() <= screen.sceneRect("translatePanel").top() + 1);
    studio->toggleExpanded(QStringLiteral("original"));
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("recognizePanel") && screen.find("recognizePanel")->isVisible(); }));
    EXPECT_FALSE(screen.find("translatePanel") && screen.find("translatePanel")->isVisible());
    EXPECT_TRUE(screen.find("retranslateRow")->isVisible());
    ASSERT_TRUE(screen.settle());
    screen.grab("recognize-again");

    // The studio's own recognition popover: "开始识别" closes it, then submits one recognition.
    ScreenshotHarness small;
    QQuickItem *recognize = small.showComponent(QStringLiteral("RecognizePopover"),
                                                {{"player", QVariant::fromValue<QObject *>(player.get())},
                                                 {"pipeline", QVariant::fromValue<QObject *>(&pipeline)},
                                                 {"settings", QVariant::fromValue<QObject *>(settings.get())}},
                                                QSize(320, 240));
    ASSERT_TRUE(recognize);
    small.grab("recognize-popover");
    // The signal is named by string because the item is known here only as a QQuickItem, which has
    // no such member to point to.
    QSignalSpy closed(recognize, SIGNAL(closeRequested()));
    bool closedFirst = false;
    // Kept as it is handed in: the job may run out while the button is still being released.
    PipelineCoordinator::JobPointer submitted;
    QObject::connect(&pipeline, &PipelineCoordinator::jobsChanged, recognize, [&] {
        // Only the first submission is kept. The signal also comes when a job leaves, and the list
        // may then be empty.
        if (submitted || pipeline.jobs().isEmpty())
            return;
        // The order can be seen only at this moment. After the click both things have happened,
        // whichever came first.
        closedFirst = closed.size() == 1;
        submitted = pipeline.jobs().first();
    });
    handClick(small.window(), small.centreOf("startRecognitionButton").toPoint());
    ASSERT_EQ(closed.size(), 1);
    ASSERT_TRUE(submitted);
    EXPECT_TRUE(closedFirst);
    const auto &step = std::get<steps::Transcribe>(submitted->steps().first());
    // Both options are filled in explicitly rather than left unset.
    EXPECT_TRUE(step.model.has_value());
    EXPECT_TRUE(step.smartLineBreaks.has_value());
}
