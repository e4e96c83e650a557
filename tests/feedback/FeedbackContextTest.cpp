/*
 * Checks how a failed job, an alert or a plain request becomes a feedback context: a source, an id
 * and a few lines of text. The job tables walk one fixed list of steps by index and compare the
 * source and lines that come out, including the fallbacks for a missing host, a bad index or a
 * blank detail. Later tests fix the spelling of the sources and the masking of secrets, which is
 * applied while a context is built, so readers of its lines get the masked text.
 */
#include "feedback/FeedbackContext.h"

#include "pipeline/PipelineJob.h"

#include <gtest/gtest.h>

namespace pelko {
namespace {

DownloadRequest downloadOf(const QString &url)
{
    DownloadRequest request;
    request.url = url;
    return request;
}

// The order matters: the job cases pick a step by its index, from 0 for the download to 4 for the
// video download. The url goes into both download steps.
QList<PipelineStep> steps(const QString &url = QStringLiteral("https://www.example.com/watch?v=1"))
{
    return {steps::Download{downloadOf(url)}, steps::Transcribe{QStringLiteral("en"), {}, {}},
            steps::Translate{QStringLiteral("zh-Hans"), LLMProviderID::OpenAI, {}}, steps::Render{{}},
            steps::DownloadVideo{downloadOf(url)}};
}

// One failed or unfailed job and the context expected of it. The detail is used only when failed
// is true, and what labels a failing case in the output.
struct JobCase {
    const char *what;
    QList<PipelineStep> steps;
    int stepIndex;
    bool failed;
    const char *detail;
    const char *source;
    QStringList lines;
};

class ContextOfJob : public ::testing::TestWithParam<JobCase> {};

TEST_P(ContextOfJob, NamesTheFailureItsStepAndItsFirstLine)
{
    const JobCase &c = GetParam();
    PipelineJob job(QStringLiteral("下载失败"), c.steps);
    job.setCurrentStepIndex(c.stepIndex);
    if (c.failed)
        job.setFailed(QStringLiteral("下载失败"), QString::fromUtf8(c.detail));
    const FeedbackContext context = FeedbackContext::fromJob(job);
    EXPECT_EQ(context.sourceText(), QString::fromUtf8(c.source)) << c.what;
    EXPECT_EQ(context.lines, c.lines) << c.what;
    EXPECT_FALSE(context.id.isNull());
}

// The first line joins the title, the step and, for downloads, the host. Thus step 0 with "HTTP
// 403\nsecond line" gives "下载失败 · 下载 · example.com", then "HTTP 403". Index 9 lies past the five
// steps, so the source falls back to download_failed and the title stands alone. The second line
// is the first one in the detail that is not blank, trimmed; without one it is left out.
INSTANTIATE_TEST_SUITE_P(Jobs, ContextOfJob, ::testing::Values(
    JobCase{"a download names its site without www.", steps(), 0, true, "HTTP 403\nsecond line",
            "download_failed", {"下载失败 · 下载 · example.com", "HTTP 403"}},
    JobCase{"a video download too", steps(), 4, true, "boom", "download_failed", {"下载失败 · 下载 · example.com", "boom"}},
    JobCase{"a link without a host", steps(QStringLiteral("not a link")), 0, true, "boom",
            "download_failed", {"下载失败 · 下载", "boom"}},
    JobCase{"an upper-case WWW stays", steps(QStringLiteral("https://WWW.Example.com/x")), 0, true, "boom",
            "download_failed", {"下载失败 · 下载 · WWW.Example.com", "boom"}},
    JobCase{"recognition", steps(), 1, true, "model crashed", "transcribe_failed", {"下载失败 · 识别字幕", "model crashed"}},
    JobCase{"translation", steps(), 2, true, "rate", "translate_failed", {"下载失败 · 翻译", "rate"}},
    JobCase{"render", steps(), 3, true, "x264", "export_failed", {"下载失败 · 导出", "x264"}},
    JobCase{"a step index past the steps", steps(), 9, true, "", "download_failed", {"下载失败"}},
    JobCase{"a first line of spaces is passed over", steps(), 1, true, "   \nlater", "transcribe_failed",
            {"下载失败 · 识别字幕", "later"}},
    JobCase{"a detail of white space gives no second line", steps(), 1, true, " \t\n  ", "transcribe_failed",
            {"下载失败 · 识别字幕"}},
    JobCase{"leading line feeds and spaces around a word", steps(), 1, true, "\n\n  word \t\nx", "transcribe_failed",
            {"下载失败 · 识别字幕", "word"}},
    JobCase{"a job that did not fail", steps(), 0, false, "", "general", {}}));

TEST(ContextOfJob, AFailedTranslationSaysHowFarItGot)
{
    PipelineJob job(QStringLiteral("影片"), steps());
    job.setCurrentStepIndex(2);
    // The progress reached is a separate value on the job. It ends up last in the first line,
    // behind the step's name, while the detail still fills the second.
    job.setFailureReached(QStringLiteral("已译 210/600 行"));
    job.setFailed(QStringLiteral("服务暂时出错（HTTP 500）：scripted failure"), QStringLiteral("接口返回 HTTP 500：scripted failure"));
    EXPECT_EQ(FeedbackContext::fromJob(job).lines,
              QStringList({"服务暂时出错（HTTP 500）：scripted failure · 翻译 · 已译 210/600 行", "接口返回 HTTP 500：scripted failure"}));
}

TEST(ContextOfJob, EveryStateButFailedIsAGeneralReport)
{
    for (PipelineJob::State state : {PipelineJob::State::Queued, PipelineJob::State::Running,
                                     PipelineJob::State::WaitingForSetup, PipelineJob::State::Completed,
                                     PipelineJob::State::Cancelled}) {
        // The job has steps and a title, so the empty lines below come from its state and not from
        // a lack of material.
        PipelineJob job(QStringLiteral("影片"), steps());
        job.setState(state);
        const FeedbackContext context = FeedbackContext::fromJob(job);
        EXPECT_EQ(context.source, FeedbackContext::Source::General);
        EXPECT_TRUE(context.lines.isEmpty());
    }
}

TEST(ContextOfAlert, TakesTheMessageAndTheFirstFourInformativeLines)
{
    // Dropping the blank line leaves six, of which the first four stay: "1", " 2", "3" and "4".
    // The space before the 2 survives, whereas a job's detail is trimmed.
    const FeedbackContext six = FeedbackContext::fromAlert(QStringLiteral("无法打开"), "1\n\n 2\n3\n4\n5\n6");
    EXPECT_EQ(six.source, FeedbackContext::Source::Alert);
    EXPECT_EQ(six.lines, QStringList({"无法打开", "1", " 2", "3", "4"}));
    // An empty message still takes its place as the first line, so the list holds one empty
    // string.
    EXPECT_EQ(FeedbackContext::fromAlert({}, {}).lines, QStringList({""}));
}

TEST(GeneralContext, IsTheSameReportAllRun)
{
    EXPECT_EQ(FeedbackContext::generalContext().id, FeedbackContext::generalContext().id);
    EXPECT_EQ(FeedbackContext::generalContext().source, FeedbackContext::Source::General);
    // A context built by make gets an id of its own even when source and lines match. The shared
    // id is what lets a repeated general report be recognised as the same one.
    EXPECT_NE(FeedbackContext::make(FeedbackContext::Source::General, {}).id, FeedbackContext::generalContext().id);
}

TEST(FeedbackSource, RawValuesRoundTripAndOthersAreNone)
{
    const QStringList raws{"download_failed", "transcribe_failed", "translate_failed", "export_failed", "export_done",
                           "clips_failed", "clips_empty", "alert", "component_failed", "general"};
    for (const QString &raw : raws) {
        const auto source = FeedbackContext::sourceFromRaw(raw);
        ASSERT_TRUE(source) << raw.toStdString();
        EXPECT_EQ(FeedbackContext::rawValue(*source), raw);
    }
    // The match is case-sensitive, and an empty name gives no source either, so callers have to
    // handle an absent value.
    EXPECT_FALSE(FeedbackContext::sourceFromRaw(QStringLiteral("General")));
    EXPECT_FALSE(FeedbackContext::sourceFromRaw(QString()));
}

struct RedactCase {
    const char *line;
    const char *shown;
};

class RedactedLine : public ::testing::TestWithParam<RedactCase> {};

TEST_P(RedactedLine, KeepsNoSecret)
{
    EXPECT_EQ(redactFeedbackLine(QString::fromUtf8(GetParam().line)), QString::fromUtf8(GetParam().shown));
}

// Masking keeps enough to diagnose with: the address up to its question mark, the word Bearer, the
// name key and the prefix sk- all stay. A masked value ends at the next space, so "bad
// key=abcdefgh1234 given" keeps its last word. A fragment without a query is left as it is.
INSTANTIATE_TEST_SUITE_P(Lines, RedactedLine, ::testing::Values(
    RedactCase{"HTTP 403 · https://cdn.example.com/v.mp4?sig=abc&exp=1", "HTTP 403 · https://cdn.example.com/v.mp4?••••"},
    RedactCase{"Authorization: Bearer abcdef123456", "Authorization: Bearer ••••"},
    RedactCase{"bad key=abcdefgh1234 given", "bad key=•••• given"},
    RedactCase{"Incorrect API key provided: sk-abcdefghijklmnopqrstuvwx", "Incorrect API key provided: sk-••••"},
    RedactCase{"plain words stay · 下载", "plain words stay · 下载"},
    RedactCase{"https://example.com/path#frag", "https://example.com/path#frag"}));

TEST(RedactedLine, EveryBuiltContextIsRedacted)
{
    PipelineJob job(QStringLiteral("下载失败"), steps());
    job.setFailed(QStringLiteral("下载失败"), QStringLiteral("GET https://x.example/a?token=secretsecret failed"));
    EXPECT_EQ(FeedbackContext::fromJob(job).lines.value(1), QStringLiteral("GET https://x.example/a?•••• failed"));
    EXPECT_FALSE(FeedbackContext::fromAlert(QStringLiteral("x"), QStringLiteral("Bearer abcdefghijk")).lines.join("").contains("abcdefghijk"));
}

} // namespace
} // namespace pelko
