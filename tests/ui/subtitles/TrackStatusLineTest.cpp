/*
 * Feeds trackStatus() with hand-built rows and compares the kind, text, action and sometimes the
 * fraction it returns. Small builders make tracks and pieces of work, and tables of cases vary one
 * condition at a time. Together the cases fix an order of precedence: running work comes before an
 * outdated original, that before untranslated lines, and both warnings before a note of a recent
 * update. The current time is passed in as a constant, so no result depends on the clock.
 */
#include "TrackStatusLine.h"

#include "pipeline/PipelineJob.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace pelko;
using Kind = SourceTrackStatus::Kind;
using Phase = SubtitleWork::Phase;

namespace {

// The one instant used as the present throughout; ages of tracks are written as offsets from it.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
// The expected actions, each as title, symbol and what it triggers.
const SourceTrackAction retry{QStringLiteral("重试"), {}, TrackAction::retryWork};
// Has neither title nor symbol. A service gone quiet is the exception further down: the same
// stopWork then carries a word.
const SourceTrackAction stop{{}, {}, TrackAction::stopWork};
const SourceTrackAction retranslate{QStringLiteral("重新翻译"), QStringLiteral("arrow.clockwise"),
                                    TrackAction::retranslateOutdated};

// Each call makes a separate job without steps. What counts here is only whether two pieces of
// work share the same job.
std::shared_ptr<PipelineJob> newJob() { return std::make_shared<PipelineJob>(QStringLiteral("片子"), QList<PipelineStep>{}); }

// A bare recognised track without model, speakers or date, which reads as plain "语音识别"; cases add
// just the detail they test.
SubtitleTrack originalTrack()
{
    SubtitleTrack track;
    track.languageCode = QStringLiteral("en");
    track.isOriginal = true;
    track.origin = SubtitleOrigin::Recognized;
    return track;
}

// The language is the same as in the constant for Chinese work below, so a piece of translation
// work and this track belong together.
SubtitleTrack translatedTrack()
{
    SubtitleTrack track;
    track.languageCode = QStringLiteral("zh-Hans");
    track.origin = SubtitleOrigin::Translated;
    return track;
}

// The default job is created anew on every call, so two pieces of work made without naming a job
// never share one. A test about waiting within a job has to pass the same pointer to both.
SubtitleWork work(Phase phase, std::optional<QString> language, std::shared_ptr<PipelineJob> job = newJob())
{
    SubtitleWork result;
    result.phase = phase;
    result.languageCode = std::move(language);
    result.job = std::move(job);
    return result;
}

// Work without a language is the recognition of the original; work with one is the translation
// into it. The empty optional carries that meaning, so it must not be replaced by an empty string.
const std::optional<QString> recognition;
const std::optional<QString> chinese = QStringLiteral("zh-Hans");

// One row with a single piece of work. isOriginal chooses between recognition and translation, and
// hasTrack tells whether an older version exists, which turns the wording into its "重新" form. The
// expected fraction is kept apart from the progress put in, because values out of range come back
// changed.
struct WorkCase {
    const char *what;
    bool isOriginal;
    bool hasTrack;
    Phase phase;
    std::optional<double> progress;
    QString statusText;
    Kind kind;
    QString text;
    std::optional<SourceTrackAction> action;
    std::optional<double> fraction;
};

class WorkLine : public ::testing::TestWithParam<WorkCase> {};

// Builds the row from the case and compares all four parts of the status; the case's description
// is printed with a mismatch.
TEST_P(WorkLine, SaysWhatThePipelineDoesWithTheTrack)
{
    const WorkCase &c = GetParam();
    TrackStatusInput row;
    row.isOriginal = c.isOriginal;
    // Without a track the row stands for a first run, with nothing older to fall back on.
    if (c.hasTrack)
        row.track = c.isOriginal ? originalTrack() : translatedTrack();
    SubtitleWork w = work(c.phase, c.isOriginal ? recognition : chinese);
    w.progress = c.progress;
    w.status = c.statusText;
    // The row's own work goes in twice: as the work it describes and as a member of the list of
    // works.
    row.work = w;
    row.works = {w};
    const SourceTrackStatus status = trackStatus(row, {}, now);
    EXPECT_EQ(status.kind, c.kind) << c.what;
    EXPECT_EQ(status.text, c.text) << c.what;
    EXPECT_EQ(status.action, c.action) << c.what;
    // Compared exactly. A NaN would not even equal itself, so bad progress has to come back as an
    // ordinary number.
    EXPECT_EQ(status.fraction, c.fraction) << c.what;
}

// Progress that isn't finite counts as nothing done: infinity gives 0 %, whereas a finite 1.7 is
// cut to 1.0 and gives 100 %.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Percentages are cut, not rounded: 0.427 reads 42 % and 0.999 reads 99 %, while the fraction for
// the bar keeps its full value. Known progress replaces the status text; without progress the
// status text stands alone, and without either only the verb remains. A failure with an older
// track adds that the old version is still in use. Failed and stopped work offers a retry, while
// queued work and work that never started offer nothing.
INSTANTIATE_TEST_SUITE_P(, WorkLine, ::testing::Values(
    WorkCase{"first recognition", true, false, Phase::Running, 0.427, {}, Kind::progress, QStringLiteral("识别中 · 42%"), stop, 0.427},
    WorkCase{"re-recognition", true, true, Phase::Running, 0.427, {}, Kind::progress, QStringLiteral("重新识别中 · 42%"), stop, 0.427},
    WorkCase{"first translation", false, false, Phase::Running, 0.05, {}, Kind::progress, QStringLiteral("翻译中 · 5%"), stop, 0.05},
    WorkCase{"re-translation", false, true, Phase::Running, 0.0, {}, Kind::progress, QStringLiteral("重新翻译中 · 0%"), stop, 0.0},
    WorkCase{"never 100% early", false, false, Phase::Running, 0.999, {}, Kind::progress, QStringLiteral("翻译中 · 99%"), stop, 0.999},
    WorkCase{"above one", true, false, Phase::Running, 1.7, {}, Kind::progress, QStringLiteral("识别中 · 100%"), stop, 1.0},
    WorkCase{"below zero", true, false, Phase::Running, -0.3, {}, Kind::progress, QStringLiteral("识别中 · 0%"), stop, 0.0},
    WorkCase{"not a number", true, false, Phase::Running, nan, {}, Kind::progress, QStringLiteral("识别中 · 0%"), stop, 0.0},
    WorkCase{"infinite", false, false, Phase::Running, inf, {}, Kind::progress, QStringLiteral("翻译中 · 0%"), stop, 0.0},
    WorkCase{"status text without progress", false, false, Phase::Running, {}, QStringLiteral("正在准备字幕…"), Kind::progress, QStringLiteral("正在准备字幕…"), stop, {}},
    WorkCase{"no status text, no progress", false, false, Phase::Running, {}, {}, Kind::progress, QStringLiteral("翻译中"), stop, {}},
    WorkCase{"progress wins over the status", true, true, Phase::Running, 0.5, QStringLiteral("正在准备"), Kind::progress, QStringLiteral("重新识别中 · 50%"), stop, 0.5},
    WorkCase{"first translation failed", false, false, Phase::Failed, {}, {}, Kind::failure, QStringLiteral("翻译失败"), retry, {}},
    WorkCase{"re-translation failed", false, true, Phase::Failed, {}, {}, Kind::failure, QStringLiteral("重新翻译失败 · 仍用旧版本"), retry, {}},
    WorkCase{"first recognition failed", true, false, Phase::Failed, {}, {}, Kind::failure, QStringLiteral("识别失败"), retry, {}},
    WorkCase{"re-recognition failed", true, true, Phase::Failed, {}, {}, Kind::failure, QStringLiteral("重新识别失败 · 仍用旧版本"), retry, {}},
    WorkCase{"recognition queued", true, false, Phase::Waiting, {}, {}, Kind::note, QStringLiteral("排队中"), std::nullopt, {}},
    WorkCase{"translation queued alone", false, true, Phase::Waiting, {}, {}, Kind::note, QStringLiteral("排队中"), std::nullopt, {}},
    WorkCase{"stopped", false, true, Phase::Cancelled, {}, {}, Kind::note, QStringLiteral("已停止"), retry, {}},
    WorkCase{"an earlier step failed", false, false, Phase::NotStarted, {}, {}, Kind::note, QStringLiteral("上一步出错，没有开始"), std::nullopt, {}}));

// A waiting translation beside a waiting recognition; the flag decides whether the two share a
// job.
struct WaitCase {
    const char *what;
    bool hasTrack;
    bool recognitionInSameJob;
    QString text;
};

class WaitingTranslation : public ::testing::TestWithParam<WaitCase> {};

// Both pieces of work are in the list in every case, so the job alone decides whether the
// translation names the recognition as what it waits for.
TEST_P(WaitingTranslation, WaitsOnlyForARecognitionOfItsOwnJob)
{
    const WaitCase &c = GetParam();
    const auto job = newJob();
    const SubtitleWork translation = work(Phase::Waiting, chinese, job);
    // Either the very same job pointer or a fresh one. The two jobs are built alike, so only their
    // identity can tell them apart.
    const SubtitleWork recognising = work(Phase::Waiting, recognition, c.recognitionInSameJob ? job : newJob());
    TrackStatusInput row;
    if (c.hasTrack)
        row.track = translatedTrack();
    row.work = translation;
    row.works = {recognising, translation};
    const SourceTrackStatus status = trackStatus(row, {}, now);
    EXPECT_EQ(status.kind, Kind::note) << c.what;
    EXPECT_EQ(status.text, c.text) << c.what;
    EXPECT_EQ(status.action, std::nullopt) << c.what;

    // The original row of the same film is simply queued.
    TrackStatusInput original;
    // Uses the same list of works but describes the recognition, whose text must not change with
    // the job of the translation next to it.
    original.isOriginal = true;
    original.work = recognising;
    original.works = row.works;
    EXPECT_EQ(trackStatus(original, {}, now).text, QStringLiteral("排队中")) << c.what;
}

// The last case has an older track and a recognition in the list, yet reads just "排队中", because
// that recognition belongs to another job.
INSTANTIATE_TEST_SUITE_P(, WaitingTranslation, ::testing::Values(
    WaitCase{"new translation behind its recognition", false, true, QStringLiteral("等原文识别完再翻译")},
    WaitCase{"redo behind its recognition", true, true, QStringLiteral("等原文识别完再重新翻译")},
    WaitCase{"behind another job's recognition", true, false, QStringLiteral("排队中")}));

// The line of blocked work is taken from what it still needs, here a speech model that is already
// being downloaded.
TEST(BlockedWorkLine, ComesFromTheSetupBlocker)
{
    SubtitleWork blocked = work(Phase::Blocked, recognition);
    blocked.blocker = SetupRequirement::whisperModel(QStringLiteral("small"));
    TrackStatusInput row;
    row.isOriginal = true;
    row.work = blocked;
    row.works = {blocked};
    SetupBlockerContext context;
    // Keyed by the same model name as the requirement above. 2 of 3 is 66.67 %, cut to 66 %.
    context.downloads.insert(QStringLiteral("small"), {2, 3});
    const SourceTrackStatus status = trackStatus(row, context, now);
    // With the download under way the row reports progress that can be stopped, although the work
    // itself is still blocked.
    EXPECT_EQ(status.kind, Kind::progress);
    EXPECT_EQ(status.text, QStringLiteral("下载语音模型 · 66%"));
    EXPECT_EQ(status.action, stop);
}

// A finished track and the line describing its making; the row has no work at all.
struct FinishedCase {
    const char *what;
    SubtitleTrack track;
    QString text;
};

// Takes the track by value, changes that copy and returns it, so a table entry can adjust a fresh
// track within one expression. The change runs before the function returns and is not kept.
SubtitleTrack with(SubtitleTrack track, const std::function<void(SubtitleTrack &)> &change)
{
    change(track);
    return track;
}

class FinishedTrackLine : public ::testing::TestWithParam<FinishedCase> {};

// With no work set, the status has to come from the track alone: a plain source line without any
// action.
TEST_P(FinishedTrackLine, DescribesHowTheTrackWasMade)
{
    const FinishedCase &c = GetParam();
    TrackStatusInput row;
    // Copied from the track so that the row and its track agree on being the original.
    row.isOriginal = c.track.isOriginal;
    row.track = c.track;
    const SourceTrackStatus status = trackStatus(row, {}, now);
    EXPECT_EQ(status.kind, Kind::source) << c.what;
    EXPECT_EQ(status.text, c.text) << c.what;
    EXPECT_EQ(status.action, std::nullopt) << c.what;
}

// The model is given by its identifier. "small" is shown as "Small", while one not in the
// catalogue is left out of the line.
SubtitleSource recognisedWith(const char *model)
{
    SubtitleSource source;
    source.whisperModel = QString::fromUtf8(model);
    return source;
}

// The provider is an identifier too, and its case matters: "openai" becomes "OpenAI", but "OpenAI"
// is unknown. A missing model leaves its part out.
SubtitleSource translatedBy(const char *provider, std::optional<QString> model, std::optional<bool> fullContext)
{
    SubtitleSource source;
    source.provider = QString::fromUtf8(provider);
    source.model = std::move(model);
    source.fullContext = fullContext;
    return source;
}

// Parts are joined in a fixed order and missing ones are skipped. A track without origin is
// described by its role: the original as recognised, a translation as "AI 翻译". A platform track
// ignores the model even when one is set. With an unknown provider the model and the full-context
// mark go as well, leaving the general wording. Full context adds "智能翻译" only when true; false
// adds nothing.
INSTANTIATE_TEST_SUITE_P(, FinishedTrackLine, ::testing::Values(
    FinishedCase{"recognised, model and speakers", with(originalTrack(), [](auto &t) { t.source = recognisedWith("small"); t.speakerCount = 2; }),
                 QStringLiteral("语音识别 · Small · 2 位说话人")},
    FinishedCase{"model gone from the catalogue", with(originalTrack(), [](auto &t) { t.source = recognisedWith("retired-v1"); }),
                 QStringLiteral("语音识别")},
    FinishedCase{"no origin, original", with(originalTrack(), [](auto &t) { t.origin.reset(); t.speakerCount = 3; }),
                 QStringLiteral("语音识别 · 3 位说话人")},
    FinishedCase{"platform", with(originalTrack(), [](auto &t) { t.origin = SubtitleOrigin::Platform; t.source = recognisedWith("small"); }),
                 QStringLiteral("视频自带")},
    FinishedCase{"provider, model, full context", with(translatedTrack(), [](auto &t) { t.source = translatedBy("openai", QStringLiteral("gpt-4o"), true); }),
                 QStringLiteral("OpenAI · gpt-4o · 智能翻译")},
    FinishedCase{"provider only", with(translatedTrack(), [](auto &t) { t.source = translatedBy("deepseek", {}, false); }),
                 QStringLiteral("DeepSeek")},
    FinishedCase{"unknown provider", with(translatedTrack(), [](auto &t) { t.source = translatedBy("OpenAI", QStringLiteral("gpt-4o"), true); }),
                 QStringLiteral("AI 翻译")},
    FinishedCase{"no origin, no source", with(translatedTrack(), [](auto &t) { t.origin.reset(); }),
                 QStringLiteral("AI 翻译")}));

// The age of the last update in seconds: negative lies in the future, and an empty value leaves
// the track undated.
struct FreshCase {
    const char *what;
    std::optional<qint64> secondsAgo;
    bool fresh;
};

class FreshTrack : public ::testing::TestWithParam<FreshCase> {};

// The track has no other details, so the mark of a recent update is the only thing that can follow
// "语音识别".
TEST_P(FreshTrack, ReadsJustUpdatedForTenMinutes)
{
    const FreshCase &c = GetParam();
    SubtitleTrack track = originalTrack();
    // The age is subtracted from the fixed present, so -3600 becomes one hour ahead of it.
    if (c.secondsAgo)
        track.updatedAt = now.addSecs(-*c.secondsAgo);
    TrackStatusInput row;
    row.isOriginal = true;
    row.track = track;
    const QString text = trackStatus(row, {}, now).text;
    EXPECT_EQ(text, c.fresh ? QStringLiteral("语音识别 · 刚刚更新") : QStringLiteral("语音识别")) << c.what;
}

// The limit is exclusive: 599 seconds is still recent, 600 is not. A date in the future counts as
// recent, a missing date does not.
INSTANTIATE_TEST_SUITE_P(, FreshTrack, ::testing::Values(
    FreshCase{"599 s", 599, true},
    FreshCase{"600 s", 600, false},
    FreshCase{"just now", 0, true},
    FreshCase{"in the future", -3600, true},
    FreshCase{"a day ago", 86400, false},
    FreshCase{"no date", std::nullopt, false}));

// Runs with the row marked both as translation and as original; the track's own needsUpdate
// decides, whichever the row is.
TEST(OutdatedTranslationLine, OffersRetranslationAndOutranksFreshness)
{
    for (const bool isOriginal : {false, true}) {
        TrackStatusInput row;
        row.isOriginal = isOriginal;
        // Dated at the present moment, the track would read as just updated if the warning didn't
        // come first.
        row.track = with(translatedTrack(), [](auto &t) { t.needsUpdate = true; t.updatedAt = now; });
        const SourceTrackStatus status = trackStatus(row, {}, now);
        EXPECT_EQ(status.kind, Kind::warning);
        EXPECT_EQ(status.text, QStringLiteral("原文已更新，时间轴可能对不上"));
        EXPECT_EQ(status.action, retranslate);
    }
}

// While a retranslation is running, the warning that would ask for one is replaced by its
// progress. The list of works stays empty here, so the row's own work is enough for this line.
TEST(OutdatedTranslationLine, GivesWayToRunningWork)
{
    TrackStatusInput row;
    row.track = with(translatedTrack(), [](auto &t) { t.needsUpdate = true; });
    SubtitleWork running = work(Phase::Running, chinese);
    running.progress = 0.3;
    row.work = running;
    EXPECT_EQ(trackStatus(row, {}, now).text, QStringLiteral("重新翻译中 · 30%"));
}

// A failed row says why and, for a translation, how far it got; the card holds the rest.
struct FailureCase {
    const char *what;
    bool isOriginal;
    bool hasTrack;
    QString title;   // the failure hint's title
    QString detail;  // the error's own text
    // How far the work had got, placed before the reason; empty leaves that part out.
    QString reached;
    QString text;
};

class FailedLine : public ::testing::TestWithParam<FailureCase> {};

// The hint's title goes in as the work's status and the error's own text as its detail, so the
// cases show which of the two the line quotes.
TEST_P(FailedLine, GivesTheReasonAndHowFarItGot)
{
    const FailureCase &c = GetParam();
    TrackStatusInput row;
    row.isOriginal = c.isOriginal;
    if (c.hasTrack)
        row.track = c.isOriginal ? originalTrack() : translatedTrack();
    SubtitleWork w = work(Phase::Failed, c.isOriginal ? recognition : chinese);
    w.status = c.title;
    w.detail = c.detail;
    w.reached = c.reached;
    row.work = w;
    row.works = {w};
    const SourceTrackStatus status = trackStatus(row, {}, now);
    EXPECT_EQ(status.kind, Kind::failure) << c.what;
    EXPECT_EQ(status.text, c.text) << c.what;
    EXPECT_EQ(status.action, retry) << c.what;
}

// The line is the failure, then the kept old version, the progress reached and the reason, with
// empty parts left out. The title is the reason unless it says nothing, as "失败" or "无法继续"; then
// the first non-blank line of the detail is used, so a leading line break and "(exit 3)" are
// dropped. A detail that itself begins with "识别失败：" loses that prefix, or the line would say it
// twice. Keys are masked: "sk-" and its letters become "sk-••••".
INSTANTIATE_TEST_SUITE_P(, FailedLine, ::testing::Values(
    FailureCase{"server error part way", false, false, QStringLiteral("服务暂时出错（HTTP 500）：scripted failure"),
                QStringLiteral("接口返回 HTTP 500：scripted failure"), QStringLiteral("已译 210/600 行"),
                QStringLiteral("翻译失败 · 已译 210/600 行 · 服务暂时出错（HTTP 500）：scripted failure")},
    FailureCase{"redo refused at once", false, true, QStringLiteral("API Key 无效或没有权限（HTTP 401）"), {}, {},
                QStringLiteral("重新翻译失败 · 仍用旧版本 · API Key 无效或没有权限（HTTP 401）")},
    FailureCase{"recognition with a bare title takes the error's first line", true, false, QStringLiteral("失败"),
                QStringLiteral("\n模型文件已损坏，请重新下载\n(exit 3)"), {}, QStringLiteral("识别失败 · 模型文件已损坏，请重新下载")},
    FailureCase{"an error that names the failure itself", true, false, QStringLiteral("失败"),
                QStringLiteral("识别失败：语音助手意外退出（信号 9）"), {}, QStringLiteral("识别失败 · 语音助手意外退出（信号 9）")},
    FailureCase{"a key in the error is masked", false, false, QStringLiteral("失败"),
                QStringLiteral("bad key sk-abcdefghijklmnopqrstuvwx"), {}, QStringLiteral("翻译失败 · bad key sk-••••")},
    FailureCase{"nothing known", false, false, {}, {}, {}, QStringLiteral("翻译失败")},
    FailureCase{"recognition that cannot go on says why at once", true, false, QStringLiteral("无法继续"),
                QStringLiteral("识别失败：模型文件无法使用，请重新下载"), {},
                QStringLiteral("识别失败 · 模型文件无法使用，请重新下载")}));

// What a running translation waits on is said after its progress; a service gone quiet offers
// 取消 in words.
TEST(RunningLine, SaysWhatTheWorkWaitsOn)
{
    // The row has no track, so the text is that of a first translation.
    TrackStatusInput row;
    SubtitleWork w = work(Phase::Running, chinese);
    w.progress = 0.4;
    w.notice = QStringLiteral("服务要求稍候，2 秒后重试");
    row.work = w;
    row.works = {w};
    SourceTrackStatus status = trackStatus(row, {}, now);
    EXPECT_EQ(status.kind, Kind::progress);
    EXPECT_EQ(status.text, QStringLiteral("翻译中 · 40% · 服务要求稍候，2 秒后重试"));
    EXPECT_EQ(status.action, stop);

    w.notice = QStringLiteral("服务回复很慢，已经 30 秒没有收到回复");
    // This flag turns the same layout of text from progress into a warning; the percentage stays
    // in front of the notice.
    w.noticeIsWarning = true;
    row.work = w;
    row.works = {w};
    status = trackStatus(row, {}, now);
    EXPECT_EQ(status.kind, Kind::warning);
    EXPECT_EQ(status.text, QStringLiteral("翻译中 · 40% · 服务回复很慢，已经 30 秒没有收到回复"));
    // Still stops the work, now with a title. The extra parentheses keep the commas inside the
    // braces from being read as separate macro arguments.
    EXPECT_EQ(status.action, (SourceTrackAction{QStringLiteral("取消"), {}, TrackAction::stopWork}));
}

// A finished translation with gaps is a warning even when it was updated just now.
TEST(UntranslatedLinesLine, CountsThemAndRetriesOnlyThose)
{
    TrackStatusInput row;
    row.track = with(translatedTrack(), [](auto &t) { t.untranslatedLines = 20; t.updatedAt = now; });
    const SourceTrackStatus status = trackStatus(row, {}, now);
    EXPECT_EQ(status.kind, Kind::warning);
    EXPECT_EQ(status.text, QStringLiteral("有 20 句没有译出"));
    // Shares its title with the usual retry but not what it does: there is no failed work to
    // repeat, so it asks for a retranslation.
    EXPECT_EQ(status.action, (SourceTrackAction{QStringLiteral("重试"), {}, TrackAction::retranslateOutdated}));

    // Zero missing lines counts as complete, so the row returns to its ordinary source line.
    row.track->untranslatedLines = 0;
    EXPECT_EQ(trackStatus(row, {}, now).kind, Kind::source);
    // An outdated original comes first: the retranslation it asks for covers the missing lines.
    row.track->untranslatedLines = 3;
    row.track->needsUpdate = true;
    EXPECT_EQ(trackStatus(row, {}, now).text, QStringLiteral("原文已更新，时间轴可能对不上"));
}

// A row with neither track nor work. The whole status is compared, so an action or fraction
// appearing here would fail as well.
TEST(EmptyRowLine, HasNoText)
{
    EXPECT_EQ(trackStatus({}, {}, now), SourceTrackStatus::source({}));
}

} // namespace
