/*
 * Checks the rail of steps in the download and import sheets: which rows it has, what state and
 * caption each shows, and how its switches change the settings. Most tests build a
 * WorkflowFixture, bring tools, model, translation service and plan into a given condition, and
 * then ask the DownloadWorkflow functions through the fixture's context. The context reads the
 * same settings the test writes, so changes show at the next call. Two facts meet in each answer:
 * the plan the user chose, and the blocker that may keep a step from running.
 */
#include "WorkflowFixture.h"

#include "settings/AppSettings.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::DownloadWorkflow;
using pelko::test::WorkflowFixture;

namespace {

using Plan = DownloadSubtitlePlan;

TEST(DownloadWorkflowSteps, DownloadHasFourRowsImportThreeAndRawValuesRoundTrip)
{
    // The order matters beyond this test: the rail cases below list their expected values by
    // position in this list.
    EXPECT_EQ(DownloadWorkflow::steps(Source::Download),
              (QList<Step>{Step::Download, Step::PlatformSubtitles, Step::Recognition, Step::Translation}));
    EXPECT_EQ(DownloadWorkflow::steps(Source::ImportVideos), (QList<Step>{Step::ImportVideo, Step::Recognition, Step::Translation}));
    for (Step step : {Step::ImportVideo, Step::Download, Step::PlatformSubtitles, Step::Recognition, Step::Translation})
        EXPECT_EQ(stepFromRawValue(rawValue(step)), step);
    // Raw values are matched exactly, so a capital letter makes an unknown value, which gives
    // nullopt and not some default step.
    EXPECT_EQ(stepFromRawValue(QStringLiteral("Download")), std::nullopt);
    EXPECT_EQ(stepTitle(Step::PlatformSubtitles), QStringLiteral("自带字幕"));
}

// The world a case sets up before the rail is read.
struct World {
    // The defaults describe a world where everything is ready, so a case names only what differs.
    // Designated initialisers must follow the declaration order, so a field that moves can stop
    // the cases from compiling.
    const char *name;
    bool ytdlpMissing = false;
    bool ffmpegMissing = false;
    bool ytdlpFailed = false;
    bool ytdlpWorking = false;
    bool modelInstalled = true;
    bool translationReady = true;
    Plan plan = Plan::Translated;
    bool platformSubtitles = true;
    // Matches the model that apply installs; an id of another known model would leave the chosen
    // one missing even with modelInstalled set.
    const char *whisperModelID = "large-v3-turbo-q5_0";
};

// What the rail shows for the download source: state, enabled and needs-fix of each row in
// the order download, platform subtitles, recognition, translation.
struct RailCase {
    World world;
    // The three lists need four entries each, one per download row, as the test reads them by
    // index without checking their length.
    QList<StepState> states;
    QList<bool> enabled;
    QList<bool> needsFix;
};

class DownloadRail : public ::testing::TestWithParam<RailCase> {};

// Brings a new fixture into the given world. Settings are written first, then the model, the
// service and the tools. The cases set at most one of the three yt-dlp flags, since they describe
// different conditions of the same tool.
void apply(WorkflowFixture &fixture, const World &world)
{
    AppSettings &settings = fixture.pipeline.settings;
    settings.storeWhisperModelID(QString::fromLatin1(world.whisperModelID));
    settings.setDownloadSubtitlePlan(world.plan);
    settings.setDownloadPlatformSubtitles(world.platformSubtitles);
    // When the flag is off nothing is removed: the fixture has no model until one is installed
    // here, and the same holds for the translation service below.
    if (world.modelInstalled)
        fixture.installModel(SpeechModel::defaultModel().id);
    if (world.translationReady)
        fixture.makeTranslationReady();
    if (world.ytdlpMissing)
        fixture.makeMissing(ExternalTool::YtDlp);
    if (world.ffmpegMissing)
        fixture.makeMissing(ExternalTool::FFmpeg);
    if (world.ytdlpFailed)
        fixture.makeFailed(ExternalTool::YtDlp);
    if (world.ytdlpWorking)
        fixture.makeWorking(ExternalTool::YtDlp);
}

TEST_P(DownloadRail, StatesSwitchesAndMarksFollowTheBlockers)
{
    const RailCase &c = GetParam();
    WorkflowFixture fixture;
    apply(fixture, c.world);
    const QList<Step> rows = DownloadWorkflow::steps(Source::Download);
    for (int i = 0; i < rows.size(); ++i) {
        // Names world and step in a failure message, as all four rows share the same three checks.
        const QString row = QStringLiteral("%1 / %2").arg(QString::fromUtf8(c.world.name), rawValue(rows[i]));
        EXPECT_EQ(stepState(rows[i], Source::Download, fixture.context), c.states[i]) << row.toStdString();
        EXPECT_EQ(isStepEnabled(rows[i], fixture.context), c.enabled[i]) << row.toStdString();
        EXPECT_EQ(stepNeedsFix(rows[i], fixture.context), c.needsFix[i]) << row.toStdString();
    }
}

using S = StepState;
// A blocker outranks the plan: with the model missing, recognition and translation are Unavailable
// even under plan none, where they would otherwise be Off. The needs-fix mark appears once per
// cause, on the row that can cure it: missing tools mark the download and not the platform
// subtitles, a missing model marks recognition and not translation. A tool being installed blocks
// nothing.
INSTANTIATE_TEST_SUITE_P(Worlds, DownloadRail, ::testing::Values(
    RailCase{{.name = "everything ready"},
             {S::Always, S::On, S::On, S::On}, {true, true, true, true}, {false, false, false, false}},
    RailCase{{.name = "plan none, own subtitles off", .plan = Plan::None, .platformSubtitles = false},
             {S::Always, S::Off, S::Off, S::Off}, {true, false, false, false}, {false, false, false, false}},
    RailCase{{.name = "plan original", .plan = Plan::Original},
             {S::Always, S::On, S::On, S::Off}, {true, true, true, false}, {false, false, false, false}},
    // The download is still requested; the runner waits for the tool.
    RailCase{{.name = "yt-dlp missing", .ytdlpMissing = true},
             {S::Always, S::Unavailable, S::On, S::On}, {true, false, true, true}, {true, false, false, false}},
    RailCase{{.name = "both tools missing", .ytdlpMissing = true, .ffmpegMissing = true},
             {S::Always, S::Unavailable, S::On, S::On}, {true, false, true, true}, {true, false, false, false}},
    // A failed install keeps the step blocked so that the rail can offer to try again.
    RailCase{{.name = "yt-dlp failed to install", .ytdlpFailed = true},
             {S::Always, S::Unavailable, S::On, S::On}, {true, false, true, true}, {true, false, false, false}},
    RailCase{{.name = "yt-dlp being installed", .ytdlpWorking = true},
             {S::Always, S::On, S::On, S::On}, {true, true, true, true}, {false, false, false, false}},
    RailCase{{.name = "model missing, plan translated", .modelInstalled = false},
             {S::Always, S::On, S::Unavailable, S::Unavailable}, {true, true, false, false}, {false, false, true, false}},
    RailCase{{.name = "model missing, plan none", .modelInstalled = false, .plan = Plan::None},
             {S::Always, S::On, S::Unavailable, S::Unavailable}, {true, true, false, false}, {false, false, true, false}},
    RailCase{{.name = "unknown model id falls back to the installed default", .whisperModelID = "no-such-model"},
             {S::Always, S::On, S::On, S::On}, {true, true, true, true}, {false, false, false, false}},
    RailCase{{.name = "no translation service", .translationReady = false},
             {S::Always, S::On, S::On, S::Unavailable}, {true, true, true, false}, {false, false, false, true}}),
    [](const auto &info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so
        // "yt-dlp missing" becomes "yt_dlp_missing". Names must also stay unique after this
        // replacement.
        std::string name;
        for (const char *p = info.param.world.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(DownloadRail, BeforeAnyToolStatusIsKnownNothingBlocks)
{
    WorkflowFixture fixture;
    // A manager of its own, without custom paths, that has not been asked to look for its tools.
    // It replaces the fixture's manager in the context below, while settings and models stay the
    // fixture's.
    ToolManager fresh{CustomToolPaths{[](ExternalTool) { return QString(); }, [](ExternalTool, const QString &) {}},
                      std::make_shared<ToolInstaller>(AppDirectories::toolsFolder())};
    const Context context{fixture.pipeline.settings, fresh, fixture.pipeline.models};
    // An unknown status is not the same as a missing tool: until a check has reported, no step is
    // blocked.
    EXPECT_EQ(blocker(Step::Download, context), std::nullopt);
    EXPECT_EQ(blocker(Step::PlatformSubtitles, context), std::nullopt);
}

TEST(DownloadRail, BlockersCarryTheMissingToolsInOrderAndTheChosenModel)
{
    WorkflowFixture fixture;
    // FFmpeg is put out of order first and yt-dlp second, yet the blocker lists yt-dlp first: its
    // order does not follow the order of events.
    fixture.makeMissing(ExternalTool::FFmpeg);
    fixture.makeFailed(ExternalTool::YtDlp);
    const auto tools = blocker(Step::Download, fixture.context);
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->kind, Blocker::Kind::Tools);
    EXPECT_EQ(tools->tools, (QList<ExternalTool>{ExternalTool::YtDlp, ExternalTool::FFmpeg}));
    // One failed tool is enough to set the flag, although the other is merely missing; the message
    // carries the reason of the failed install.
    EXPECT_TRUE(tools->toolsFailed);
    EXPECT_TRUE(tools->failureMessage.contains(QStringLiteral("网络不通"))) << tools->failureMessage.toStdString();

    // No model is installed in this test. An unknown id resolves to the default model, so that is
    // the one the blocker names for download.
    fixture.pipeline.settings.storeWhisperModelID(QStringLiteral("no-such-model"));
    const auto model = blocker(Step::Translation, fixture.context);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->kind, Blocker::Kind::Model); // a missing model blocks translation too
    EXPECT_EQ(model->model, SpeechModel::defaultModel());
}

TEST(DownloadRail, AProviderThatIsNotEnabledDoesNotTranslate)
{
    WorkflowFixture fixture;
    // With the model in place only the service can block translation, so the result below cannot
    // come from the model.
    fixture.installModel(SpeechModel::defaultModel().id);
    fixture.makeTranslationReady(false);
    // DeepSeek alone is switched on here, which is not enough: translation stays unavailable and
    // its row carries the mark.
    fixture.pipeline.settings.providers()->setProviderEnabled(true, LLMProviderID::DeepSeek);
    fixture.pipeline.settings.setDownloadSubtitlePlan(Plan::Translated);
    EXPECT_EQ(stepState(Step::Translation, Source::Download, fixture.context), StepState::Unavailable);
    EXPECT_TRUE(stepNeedsFix(Step::Translation, fixture.context));
    EXPECT_EQ(stepCaption(Step::Translation, false, fixture.context), QStringLiteral("需要一个 AI 服务"));
}

// Switching a row from a plan: toggles and the written-value switch.
struct SwitchCase {
    Plan before;
    Step step;
    bool written;
    Plan toggled; // after toggleStep
    Plan set;     // after setStepEnabled(written)
};
class RailSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(RailSwitches, ChangeThePlanAsTheSwitchesAsk)
{
    const SwitchCase &c = GetParam();
    WorkflowFixture fixture;
    // Model and service are both ready, so no blocker interferes and the plan alone decides what a
    // switch does.
    fixture.installModel(SpeechModel::defaultModel().id);
    fixture.makeTranslationReady();
    AppSettings &settings = fixture.pipeline.settings;
    settings.setDownloadSubtitlePlan(c.before);
    toggleStep(c.step, fixture.context);
    EXPECT_EQ(settings.downloadSubtitlePlan(), c.toggled) << rawValue(c.step).toStdString();
    // The toggle above has changed the plan; putting it back lets both ways of switching start
    // from the same value.
    settings.setDownloadSubtitlePlan(c.before);
    setStepEnabled(c.step, c.written, fixture.context);
    EXPECT_EQ(settings.downloadSubtitlePlan(), c.set) << rawValue(c.step).toStdString() << " := " << c.written;
}

// Two switches share one plan, so each pulls the other along: translation switched on from None
// gives Translated, which includes recognition, and recognition switched off from Translated gives
// None, which drops translation too. Translation switched off alone leaves Original.
INSTANTIATE_TEST_SUITE_P(Plans, RailSwitches, ::testing::Values(
    SwitchCase{Plan::None, Step::Translation, true, Plan::Translated, Plan::Translated},
    SwitchCase{Plan::Translated, Step::Recognition, false, Plan::None, Plan::None},
    SwitchCase{Plan::Translated, Step::Translation, false, Plan::Original, Plan::Original},
    SwitchCase{Plan::Original, Step::Recognition, false, Plan::None, Plan::None},
    SwitchCase{Plan::None, Step::Recognition, true, Plan::Original, Plan::Original},
    // Writing the value a switch already shows changes nothing (a toggle would flip it).
    SwitchCase{Plan::Translated, Step::Translation, true, Plan::Original, Plan::Translated},
    SwitchCase{Plan::Original, Step::Recognition, true, Plan::None, Plan::Original},
    SwitchCase{Plan::None, Step::Translation, false, Plan::Translated, Plan::None}));

TEST(RailSwitches, PlatformSubtitlesFlipOnTheirOwnAndOwnStepsNever)
{
    WorkflowFixture fixture;
    AppSettings &settings = fixture.pipeline.settings;
    settings.setDownloadPlatformSubtitles(true);
    settings.setDownloadSubtitlePlan(Plan::Original);
    // The value is already true, so writing it must leave it so; an implementation that merely
    // toggled would turn it off here.
    setStepEnabled(Step::PlatformSubtitles, true, fixture.context);
    EXPECT_TRUE(settings.downloadPlatformSubtitles());
    setStepEnabled(Step::PlatformSubtitles, false, fixture.context);
    EXPECT_FALSE(settings.downloadPlatformSubtitles());
    toggleStep(Step::PlatformSubtitles, fixture.context);
    EXPECT_TRUE(settings.downloadPlatformSubtitles());
    // Platform subtitles have a setting of their own; three writes and a toggle have not touched
    // the plan.
    EXPECT_EQ(settings.downloadSubtitlePlan(), Plan::Original);
    // The download step has no setting behind it: neither a toggle nor a written false switches it
    // off.
    toggleStep(Step::Download, fixture.context);
    setStepEnabled(Step::Download, false, fixture.context);
    EXPECT_TRUE(isStepEnabled(Step::Download, fixture.context));
}

struct CaptionCase {
    World world;
    Step step;
    // Whether the links will be played online; it changes the caption of the download row, and the
    // cases for other rows pass false.
    bool playsOnline;
    const char *caption;
};
class RailCaptions : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(RailCaptions, SayWhatTheStepDoesOrLacks)
{
    const CaptionCase &c = GetParam();
    WorkflowFixture fixture;
    apply(fixture, c.world);
    EXPECT_EQ(stepCaption(c.step, c.playsOnline, fixture.context), QString::fromUtf8(c.caption)) << c.world.name;
}

// A blocked row says what it lacks instead of what it does. Translation has two such texts: it
// waits for speech recognition when the model is missing, and asks for a service when only that is
// missing.
INSTANTIATE_TEST_SUITE_P(Steps, RailCaptions, ::testing::Values(
    CaptionCase{{.name = "saving"}, Step::Download, false, "总是执行"},
    CaptionCase{{.name = "online"}, Step::Download, true, "总是执行 · 只下载声音"},
    CaptionCase{{.name = "ready"}, Step::PlatformSubtitles, false, "视频带字幕就直接用，没有再识别"},
    CaptionCase{{.name = "tools", .ytdlpMissing = true}, Step::PlatformSubtitles, false, "需要先安装下载组件"},
    CaptionCase{{.name = "ready"}, Step::Translation, false, "用 AI 服务翻译，生成双语字幕"},
    CaptionCase{{.name = "model", .modelInstalled = false}, Step::Translation, false, "语音识别准备好后可用"},
    CaptionCase{{.name = "service", .translationReady = false}, Step::Translation, false, "需要一个 AI 服务"}));

} // namespace
