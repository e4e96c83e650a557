/*
 * Checks how local films get from a choice of files into the library. The first tests call plain
 * functions with fixed values: the sheet's texts, the failure alert, the subtitle plan and the job
 * made from it. The ImportSheetRun tests take the real path: the files wait in AppNavigation, the
 * sheet confirms them, VideoImporter brings them in, and the outcome is read from the library, the
 * jobs, the usage events and the prompter. The last test builds the sheet over a WorkflowFixture
 * and holds its plan against its rail.
 */
#include "ScriptedPrompter.h"
#include "library/ImportSheetModel.h"
#include "library/ImportSheetState.h"
#include "library/ImportSubtitleJob.h"
#include "library/LibraryTestSupport.h"
#include "library/VideoImporter.h"
#include "pipeline/PipelineJob.h"
#include "pipeline/StandInServices.h"
#include "shell/AppNavigation.h"
#include "settings/SettingsFixture.h"
#include "support/MediaFixtures.h"
#include "ui/add/WorkflowFixture.h"
#include "WorkflowRail.h"

#include <functional>

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Keeps the order of the paths, on which the title cases rely to find their sizes. The files need
// not exist.
QList<QUrl> files(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

} // namespace

// One row of input and expected texts. sizes needs an entry for each path, since at() throws past
// the end.
struct TextsCase {
    QStringList paths;
    std::vector<std::optional<std::int64_t>> sizes; // by position
    const char *title;
    const char *summary;
    const char *copyCaption;
};
class ImportSheetTitles : public ::testing::TestWithParam<TextsCase> {};

TEST_P(ImportSheetTitles, NameTheFilesAndTheirTotalSize)
{
    const TextsCase &c = GetParam();
    const QList<QUrl> urls = files(c.paths);
    // Sizes come from the table, so no file is touched. The lookup needs a URL from the list: for
    // another one indexOf gives -1, and at() throws.
    const ImportSheetTexts texts = importSheetTexts(urls, [&](const QUrl &url) -> std::optional<std::int64_t> {
        return c.sizes.at(urls.indexOf(url));
    });
    EXPECT_EQ(texts.title, QString::fromUtf8(c.title));
    EXPECT_EQ(texts.summary, QString::fromUtf8(c.summary));
    EXPECT_EQ(texts.copyCaption, QString::fromUtf8(c.copyCaption));
    // The same for all rows, so it is not part of the table.
    EXPECT_EQ(texts.linkCaption, "不占空间");
}

// The title counts URLs while the size counts files: the last row says 2 videos but 1.5 MB, not 3.
// A megabyte is 1,000,000 bytes here, so 1 + 2 + 3 million bytes read as 6 MB.
INSTANTIATE_TEST_SUITE_P(Files, ImportSheetTitles, ::testing::Values(
    TextsCase{{"/v/a.mp4"}, {2'000'000}, "导入视频", "a.mp4 · 2 MB", "占用 2 MB"},
    TextsCase{{"/v/a.mp4", "/v/b.mov", "/v/c.mkv"}, {1'000'000, 2'000'000, 3'000'000}, "导入 3 个视频",
              "a.mp4 等 · 6 MB", "占用 6 MB"},
    // Sizes that cannot be read count nothing.
    TextsCase{{"/v/a.mp4", "/v/b.mp4"}, {std::nullopt, std::nullopt}, "导入 2 个视频", "a.mp4 等", "占用空间"},
    // The same file twice counts once towards the size.
    TextsCase{{"/v/a.mp4", "/v/x/../a.mp4"}, {1'500'000, 1'500'000}, "导入 2 个视频", "a.mp4 等 · 1.5 MB", "占用 1.5 MB"}));

TEST(ImportFailureAlert, OneFailureNamesTheFileSeveralAreCounted)
{
    // Without a failure there is no alert at all, rather than an empty one.
    EXPECT_EQ(importFailureAlert({}), std::nullopt);
    EXPECT_EQ(importFailureAlert({{"a.mp4", "磁盘已满"}}), (ImportFailureAlert{"无法导入「a.mp4」", "a.mp4：磁盘已满"}));
    // The %@ has to come out as it went in: a file name is text, not a format.
    EXPECT_EQ(importFailureAlert({{"a%@.mp4", "坏了"}, {"b.mp4", "读不出"}}),
              (ImportFailureAlert{"有 2 个视频没能导入", "a%@.mp4：坏了\nb.mp4：读不出"}));
}

// A reason that names its file already is the whole line: the file is not named twice.
TEST(ImportFailureAlert, AReasonThatNamesTheFileIsNotPrefixedWithIt)
{
    EXPECT_EQ(importFailureAlert({{"text.mp4", "「text.mp4」不是可以播放的视频或音频文件"}}),
              (ImportFailureAlert{"无法导入「text.mp4」", "「text.mp4」不是可以播放的视频或音频文件"}));
    // The prefix is decided line by line: the first reason holds a.mp4 within its path and stands
    // alone, the second does not name b.mp4 and gets it in front.
    EXPECT_EQ(importFailureAlert({{"a.mp4", "无法读取文件：/v/a.mp4"}, {"b.mp4", "磁盘已满"}}),
              (ImportFailureAlert{"有 2 个视频没能导入", "无法读取文件：/v/a.mp4\nb.mp4：磁盘已满"}));
}

struct PlanCase {
    DownloadSubtitlePlan wanted;
    bool recognitionBlocked;
    bool translationBlocked;
    DownloadSubtitlePlan expected;
};
// Translation rests on recognition. Blocking translation alone lowers Translated to Original;
// blocking both leaves None.
class ImportPlan : public ::testing::TestWithParam<PlanCase> {};

TEST_P(ImportPlan, ABlockedStepCountsAsOff)
{
    const PlanCase &c = GetParam();
    EXPECT_EQ(importSubtitlePlan(c.wanted, c.recognitionBlocked, c.translationBlocked), c.expected);
}

using P = DownloadSubtitlePlan;
INSTANTIATE_TEST_SUITE_P(Settings, ImportPlan, ::testing::Values(
    PlanCase{P::None, false, false, P::None},
    PlanCase{P::Original, false, false, P::Original},
    PlanCase{P::Original, true, true, P::None},
    PlanCase{P::Translated, false, false, P::Translated},
    PlanCase{P::Translated, false, true, P::Original},
    PlanCase{P::Translated, true, true, P::None}));

TEST(ImportSubtitleJob, StepsFollowThePlanAndTheOriginalTrack)
{
    auto item = MediaItem::create(QUuid::createUuid(), "Talk", std::nullopt, QUrl::fromLocalFile("/films/Talk"),
                                  QDateTime::currentDateTime());
    item->setRemoteThumbnailURL(QString("https://img.example/t.jpg"));
    // No plan means no job, given as a null pointer that callers must check for.
    EXPECT_EQ(importSubtitleJob(*item, P::None, "zh-Hans", "auto", LLMProviderID::OpenAI), nullptr);

    // The fourth argument ends up in the recognition step and the third in the translation step,
    // so zh-Hans does not appear under this plan.
    auto original = importSubtitleJob(*item, P::Original, "zh-Hans", "en", LLMProviderID::OpenAI);
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(original->steps(), (QList<PipelineStep>{steps::Transcribe{"en", std::nullopt, std::nullopt}}));
    EXPECT_EQ(original->mediaID(), item->id());
    EXPECT_EQ(original->title(), "Talk");
    EXPECT_EQ(original->remoteThumbnailURL(), QUrl("https://img.example/t.jpg"));
    EXPECT_EQ(original->thumbnailURL(), std::nullopt);

    // The comparison includes the order: recognition comes before the translation that needs its
    // text.
    auto both = importSubtitleJob(*item, P::Translated, "zh-Hans", "auto", LLMProviderID::OpenAI);
    EXPECT_EQ(both->steps(), (QList<PipelineStep>{steps::Transcribe{"auto", std::nullopt, std::nullopt},
                                                  steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}}}));

    // An original track already in the item makes recognition needless, so the same plan now gives
    // the translation step alone.
    SubtitleTrack track;
    track.languageCode = "en";
    track.isOriginal = true;
    track.fileName = "en.srt";
    item->setSubtitleTracks({track});
    auto translationOnly = importSubtitleJob(*item, P::Translated, "zh-Hans", "auto", LLMProviderID::OpenAI);
    EXPECT_EQ(translationOnly->steps(), (QList<PipelineStep>{steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}}}));
}

// The sheet over a real library and settings, importing real ffmpeg films.
class ImportSheetRun : public SettingsTest {
protected:
    // Members are built from top to bottom and destroyed in reverse. The sheet is built from the
    // others, so it has to stay last.
    OpenLibrary library;
    AppNavigation navigation;
    StandInServices services;
    PipelineCoordinator pipeline{services};
    ScriptedPrompter prompter;
    std::unique_ptr<AppSettings> settings = std::make_unique<AppSettings>(*defaults, keychain, &usage);
    VideoImporter importer{*library.service, prompter};
    // The two null pointers stand where the last test passes its tools and speech models.
    ImportSheetModel sheet{navigation, *settings, *library.service, pipeline, nullptr, nullptr, usage, importer};

    // Returns the number of films imported, as the signal carries it, or -1 when none came within
    // 20 seconds. wait() counts only signals that arrive while it runs, so importFinished has to
    // come from the event loop after confirm() has returned.
    int confirmAndWait()
    {
        QSignalSpy finished(&sheet, &ImportSheetModel::importFinished);
        sheet.confirm();
        EXPECT_TRUE(finished.wait(20'000));
        return finished.isEmpty() ? -1 : finished.first().first().toInt();
    }
};

TEST_F(ImportSheetRun, ImportsTwoFilesByCopyThenByLinkAndRemembersTheMode)
{
    const QList<QUrl> urls = files({MediaFixtures::path(MediaFixtures::Kind::VideoWithSound),
                                    MediaFixtures::path(MediaFixtures::Kind::AudioOnly)});
    navigation.requestImport(urls);
    ASSERT_TRUE(sheet.visible());
    EXPECT_EQ(sheet.title(), "导入 2 个视频");
    EXPECT_TRUE(sheet.copyCaption().startsWith("占用 ")) << sheet.copyCaption().toStdString();
    EXPECT_FALSE(sheet.linkMode());

    EXPECT_EQ(confirmAndWait(), 2);
    EXPECT_FALSE(sheet.visible());
    EXPECT_TRUE(navigation.pendingImport().isEmpty());
    ASSERT_EQ(library.service->items().size(), 2);
    for (const MediaItem::Ptr &item : library.service->items()) {
        EXPECT_FALSE(item->isLinked());
        // The "none" fallback names no real file, so an item without a video file name fails here.
        EXPECT_TRUE(QFileInfo::exists(item->folderPath() + "/" + item->videoFileName().value_or("none")));
    }
    // With no subtitle plan no job starts.
    EXPECT_TRUE(pipeline.jobs().isEmpty());
    // One event for the whole run, with the number of films in it, not one for each film.
    ASSERT_EQ(usage.events.size(), 1);
    EXPECT_EQ(usage.events.first().first, "videos_imported");
    EXPECT_EQ(usage.events.first().second,
              (QVariantMap{{"count", qint64(2)}, {"mode", "copy"}, {"subtitle_plan", "none"}}));

    // A cancelled choice leaves the setting; a confirmed link is remembered for the next sheet.
    navigation.requestImport(urls);
    sheet.setLinkMode(true);
    sheet.cancel();
    EXPECT_EQ(settings->importMode(), VideoImportMode::Copy);
    navigation.requestImport(urls);
    // The new sheet starts from the stored setting, not from the choice dropped with the cancelled
    // one.
    EXPECT_FALSE(sheet.linkMode());
    sheet.setLinkMode(true);
    EXPECT_EQ(confirmAndWait(), 2);
    EXPECT_EQ(settings->importMode(), VideoImportMode::Link);
    // Importing the same files again is allowed once the first run is over: 2 copies and 2 links
    // make 4 items.
    EXPECT_EQ(library.service->items().size(), 4);
    // All earlier items were copies, so a linked first item shows that new films go to the front.
    EXPECT_TRUE(library.service->items().first()->isLinked());
    navigation.requestImport(urls);
    EXPECT_TRUE(sheet.linkMode());
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST_F(ImportSheetRun, FailedFilesAreReportedInOneAlertAndStartNoJob)
{
    // With a plan set, an imported film starts a job, so the count below can show that the failed
    // ones start none.
    settings->setDownloadSubtitlePlan(DownloadSubtitlePlan::Original);
    const QString folder = TestEnvironment::makeFolder("broken");
    const QString good = MediaFixtures::path(MediaFixtures::Kind::SilentVideo);
    // Neither gone.mp4 nor missing.mov is ever created. The good film stands between them to show
    // that a failure does not end the run.
    navigation.setPendingImport(files({folder + "/gone.mp4", good, folder + "/missing.mov"}));
    EXPECT_EQ(confirmAndWait(), 1);
    ASSERT_EQ(prompter.requests.size(), 1);
    EXPECT_EQ(prompter.requests.first().message, "有 2 个视频没能导入");
    const QStringList lines = prompter.requests.first().informative.split('\n');
    ASSERT_EQ(lines.size(), 2);
    // Each line names its file once: the reason says which file it could not read.
    EXPECT_EQ(lines[0].count("gone.mp4"), 1) << lines[0].toStdString();
    EXPECT_EQ(lines[1].count("missing.mov"), 1) << lines[1].toStdString();
    EXPECT_TRUE(prompter.requests.first().offersFeedback);
    EXPECT_EQ(library.service->items().size(), 1);
    // The plan asks for a recognition and nothing is known to block it here.
    ASSERT_EQ(pipeline.jobs().size(), 1);
    EXPECT_EQ(pipeline.jobs().first()->mediaID(), library.service->items().first()->id());
    // Stops the job before the fixture it runs on is taken down.
    pipeline.cancelAll();
}

TEST_F(ImportSheetRun, SwitchingTheLibraryStopsTheRun)
{
    const QString video = MediaFixtures::path(MediaFixtures::Kind::VideoWithSound);
    QList<QUrl> urls;
    for (int i = 0; i < 4; ++i) {
        // A folder for each copy, as all four are named film.mp4.
        const QString copy = TestEnvironment::makeFolder(QString("many%1").arg(i)) + "/film.mp4";
        QFile::copy(video, copy);
        urls.append(QUrl::fromLocalFile(copy));
    }
    bool switched = false;
    QList<MediaItem::Ptr> done;
    OpenLibrary other("Other");
    const QString otherRoot = other.root;
    // Only the folder of the second library is needed; its service is let go before the first
    // service opens the same root.
    other.service.reset();
    // The callback switches on the first film and not again. It holds locals by reference, so the
    // run has to be awaited within this test.
    auto run = importer.importVideoFiles(urls, VideoImportMode::Copy, [&](const MediaItem::Ptr &) {
        if (!switched) {
            switched = true;
            library.service->open(otherRoot);
        }
    });
    done = await(std::move(run));
    // The first film was in before the switch; the other three are dropped, not put into the new
    // library.
    EXPECT_EQ(done.size(), 1);
    // The items are read only after the reload that follows open() has ended.
    await(library.service->waitForReload());
    EXPECT_TRUE(library.service->items().isEmpty());
    // Stopping for a switch is not a failure, so no alert comes up.
    EXPECT_TRUE(prompter.requests.isEmpty());
}

TEST_F(ImportSheetRun, AFileBeingImportedIsNotImportedASecondTime)
{
    const QString video = MediaFixtures::path(MediaFixtures::Kind::VideoWithSound);
    const QFileInfo info(video);
    // The same file spelled differently: /a/b/film.mp4 becomes /a/b/../b/film.mp4. Comparing the
    // URLs as text would miss it.
    const QUrl same = QUrl::fromLocalFile(info.absolutePath() + "/../" + info.dir().dirName() + "/" + info.fileName());
    auto first = importer.importVideoFiles({QUrl::fromLocalFile(video)}, VideoImportMode::Link);
    // Checked before anything is awaited: the file has to be marked by the time importVideoFiles
    // returns, or the second call could slip in.
    ASSERT_TRUE(importer.isImporting(same));
    auto second = importer.importVideoFiles({same}, VideoImportMode::Link);
    // The second run ends with no film and no alert, while the first goes on undisturbed.
    EXPECT_TRUE(await(std::move(second)).isEmpty());
    EXPECT_EQ(await(std::move(first)).size(), 1);
    // The mark goes with the end of the run, so the file can be imported again later.
    EXPECT_FALSE(importer.isImporting(same));
    EXPECT_EQ(library.service->items().size(), 1);
    EXPECT_TRUE(prompter.requests.isEmpty());
}

// What an import confirms is what its rail's switches show: a subtitle step the rail shows on
// runs, one it shows off or blocked does not.
TEST(ImportSheetPlan, IsWhatTheRailsSwitchesShow)
{
    struct Case {
        const char *name;
        DownloadSubtitlePlan wanted;
        std::function<void(WorkflowFixture &)> arrange;
        DownloadSubtitlePlan expected;
    };
    const auto withModel = [](WorkflowFixture &f) { f.installModel(SpeechModel::defaultModel().id); };
    // A missing model also takes translation away, so Translated falls to None. A missing
    // translation service costs only that step. A retired model name or a missing FFmpeg does not
    // block recognition here.
    const std::vector<Case> cases{
        {"model installed", P::Original, withModel, P::Original},
        {"model missing", P::Translated, [](WorkflowFixture &) {}, P::None},
        {"a stored model name the catalogue no longer has",
         P::Original, [&](WorkflowFixture &f) { withModel(f); f.pipeline.settings.storeWhisperModelID("retired-model"); }, P::Original},
        {"FFmpeg missing", P::Original, [&](WorkflowFixture &f) { withModel(f); f.makeMissing(ExternalTool::FFmpeg); }, P::Original},
        {"no speech engine in this build",
         P::Original, [&](WorkflowFixture &f) { withModel(f); f.pipeline.models.setWhisperEngineAvailable(false); }, P::None},
        {"no translation service", P::Translated, withModel, P::Original},
        {"a translation service ready", P::Translated, [&](WorkflowFixture &f) { withModel(f); f.makeTranslationReady(); }, P::Translated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WorkflowFixture fixture;
        QDir(fixture.pipeline.models.modelsFolder()).removeRecursively(); // the data folder outlives a case
        // Makes the model list notice the emptied folder; otherwise a model installed by the case
        // before could still count.
        fixture.pipeline.models.refresh();
        fixture.pipeline.settings.setDownloadSubtitlePlan(c.wanted);
        // Runs before the sheet is built, so the sheet starts out in the arranged state.
        c.arrange(fixture);
        AppNavigation navigation;
        ScriptedPrompter prompter;
        VideoImporter importer{fixture.pipeline.library, prompter};
        ImportSheetModel sheet{navigation, fixture.pipeline.settings, fixture.pipeline.library, fixture.pipeline.coordinator,
                               &fixture.tools, &fixture.pipeline.models, fixture.pipeline.usage, importer};
        // Switches by step name. A step without a row reads as off, since value() then gives
        // false.
        QHash<QString, bool> on;
        for (const QVariant &row : sheet.rail()->rows())
            on.insert(row.toMap().value("step").toString(), row.toMap().value("isOn").toBool());
        EXPECT_EQ(on.value("recognition"), c.expected != P::None);
        EXPECT_EQ(on.value("translation"), c.expected == P::Translated);
        // Rail and plan are held against the same expected value, so they cannot drift apart:
        // Translated needs both switches on, Original only recognition, None neither.
        EXPECT_EQ(sheet.subtitlePlan(), c.expected);
    }
}
