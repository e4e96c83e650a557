/*
 * Follows a pasted or handed-over text from its links to queued pipeline jobs and the usage events
 * recorded for them. Each test that submits builds its own SubmissionFixture, writes the download
 * settings first and then submits, because the steps and the request of a job follow from the
 * settings at that moment. The results are read back from the coordinator's job list and from the
 * recorded events. The jobs stay unfinished meanwhile, which the duplicate check relies on.
 */
#include "WorkflowFixture.h"

#include "DownloadSubmission.h"
#include "settings/AppSettings.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::DownloadSubmission;
using pelko::test::WorkflowFixture;

namespace {

// The two links stand for the two kinds of site: with online playback chosen, the first is fetched
// as sound only, the second still as a full video.
const QString youtube = QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
const QString vimeo = QStringLiteral("https://vimeo.com/76979871");

// The jobs are started but never reach yt-dlp: the tool stays "being installed" until the end.
struct SubmissionFixture : WorkflowFixture {
    // Leaves nothing that would block a subtitle step: the default speech model is installed and
    // translation is ready. Tests that want a blocker take one of these away again.
    SubmissionFixture()
    {
        pipeline.tools.startOperation(ExternalTool::YtDlp, true, [](ToolProgress, CancelToken token) -> Task<> {
            // The sleep is longer than a test should need and takes the operation's cancel token,
            // so a cancelled operation need not sit out the minute.
            co_await sleepFor(std::chrono::seconds(60), token);
        });
        installModel(SpeechModel::defaultModel().id);
        makeTranslationReady();
    }

    // Gives the properties of the download_started events alone, in the order they were recorded,
    // so other usage events cannot disturb the counts.
    QList<QVariantMap> startedEvents() const
    {
        QList<QVariantMap> found;
        for (const auto &[name, properties] : pipeline.usage.events) {
            if (name == QLatin1String("download_started"))
                found << properties;
        }
        return found;
    }

    // Returns what submitDownloads returns: true when the text held a link to submit, false when
    // it held none. Without a referer the events say the link was pasted, with one that it came
    // from the browser.
    bool submit(const QString &text, const std::optional<QString> &referer = std::nullopt)
    {
        return submitDownloads(text, referer, context, pipeline.coordinator);
    }

    // Jobs in text order (the coordinator lists the newest first).
    QList<std::shared_ptr<PipelineJob>> jobsInOrder() const
    {
        // The list is a local copy, so reversing it leaves the coordinator's own order alone.
        QList<std::shared_ptr<PipelineJob>> jobs = pipeline.coordinator.jobs();
        std::reverse(jobs.begin(), jobs.end());
        return jobs;
    }
};

QStringList stepNames(const PipelineJob &job)
{
    QStringList names;
    for (const PipelineStep &step : job.steps())
        names << stepName(step);
    return names;
}

// Needs a job whose first step is a download, since the result of stepAs is dereferenced
// unchecked. The reference points into the job, which must outlive it.
const DownloadRequest &requestOf(const PipelineJob &job) { return stepAs<steps::Download>(job.steps().first())->request; }

TEST(DownloadSubmission, TheLinksOfATextOnceEachInOrder)
{
    // The repeated first link is dropped at its second place, and a bare scheme without a host is
    // no link.
    EXPECT_EQ(linksToSubmit(QStringLiteral("看看 https://a.example/1\nhttps://b.example/2  https://a.example/1 https://")),
              (QStringList{"https://a.example/1", "https://b.example/2"}));
    EXPECT_TRUE(linksToSubmit(QStringLiteral("没有链接 www.example.com")).isEmpty());
}

TEST(DownloadSubmission, ATextWithoutLinksQueuesNothing)
{
    SubmissionFixture fixture;
    EXPECT_FALSE(fixture.submit(QStringLiteral("只是一句话 HTTPS://a.example")));
    EXPECT_TRUE(fixture.pipeline.coordinator.jobs().isEmpty());
    EXPECT_TRUE(fixture.startedEvents().isEmpty());
}

// One row: the plan asked for, which of its two needs are met, and the steps and event value that
// remain. The event names the plan that will really run, not the one in the settings.
struct PlanCase {
    const char *name;
    DownloadSubtitlePlan plan;
    bool modelInstalled;
    bool translationReady;
    QStringList steps;
    const char *eventPlan;
};
class SubmittedSteps : public ::testing::TestWithParam<PlanCase> {};

TEST_P(SubmittedSteps, FollowTheSwitchesAndTheirBlockers)
{
    const PlanCase &c = GetParam();
    SubmissionFixture fixture;
    AppSettings &settings = fixture.pipeline.settings;
    settings.setDownloadSubtitlePlan(c.plan);
    settings.setWhisperLanguage(QStringLiteral("ja"));
    settings.setTargetLanguageCode(QStringLiteral("en"));
    // The fixture has installed the default model, so choosing another known one is enough to make
    // the chosen model missing.
    if (!c.modelInstalled)
        settings.storeWhisperModelID(QStringLiteral("tiny"));
    if (!c.translationReady)
        settings.providers()->setEnabledProviders({});
    ASSERT_TRUE(fixture.submit(vimeo));
    ASSERT_EQ(fixture.pipeline.coordinator.jobs().size(), 1);
    // The list returned here is temporary, but the coordinator still holds the job, so the
    // reference stays good for the rest of the test.
    const PipelineJob &job = *fixture.pipeline.coordinator.jobs().first();
    EXPECT_EQ(stepNames(job), c.steps) << c.name;
    // value(0) gives an empty map when no event was recorded, so a missing event shows as a failed
    // comparison and not as an access out of range.
    EXPECT_EQ(fixture.startedEvents().value(0).value(QStringLiteral("subtitle_plan")).toString(),
              QString::fromLatin1(c.eventPlan)) << c.name;
    // The shorter plans have no second or third step, so the size is checked before each index.
    // The languages set above must arrive here: "ja" for recognition, "en" for translation.
    if (job.steps().size() > 1)
        EXPECT_EQ(*stepAs<steps::Transcribe>(job.steps()[1]), (steps::Transcribe{"ja", std::nullopt, std::nullopt}));
    if (job.steps().size() > 2)
        EXPECT_EQ(*stepAs<steps::Translate>(job.steps()[2]), (steps::Translate{"en", LLMProviderID::OpenAI, {}}));
}

// Translation builds on recognition: without a service the plan shrinks to "original", but without
// a model both steps go and it becomes "none", even though a service is ready.
INSTANTIATE_TEST_SUITE_P(Plans, SubmittedSteps, ::testing::Values(
    PlanCase{"translated", DownloadSubtitlePlan::Translated, true, true, {"download", "transcribe", "translate"}, "translated"},
    PlanCase{"original", DownloadSubtitlePlan::Original, true, true, {"download", "transcribe"}, "original"},
    PlanCase{"none", DownloadSubtitlePlan::None, true, true, {"download"}, "none"},
    PlanCase{"no service", DownloadSubtitlePlan::Translated, true, false, {"download", "transcribe"}, "original"},
    PlanCase{"no model", DownloadSubtitlePlan::Translated, false, true, {"download"}, "none"}));

TEST(DownloadSubmission, OnlinePlaybackOnlyForSitesThatStreamAndEventsPerLink)
{
    SubmissionFixture fixture;
    AppSettings &settings = fixture.pipeline.settings;
    settings.setDownloadPlayback(DownloadPlayback::Online);
    settings.setDownloadQuality(DownloadQuality::Compatible720);
    settings.setDownloadPlatformSubtitles(true);
    settings.setDownloadSubtitlePlan(DownloadSubtitlePlan::Translated);
    settings.setTargetLanguageCode(QStringLiteral("zh-Hans"));
    // Three links, two of them equal, separated by a space and a line break: two jobs, and a
    // batch_size of 2 in the events.
    ASSERT_TRUE(fixture.submit(youtube + QStringLiteral(" ") + vimeo + QStringLiteral("\n") + youtube));

    const auto jobs = fixture.jobsInOrder();
    ASSERT_EQ(jobs.size(), 2); // the repeated link is one job
    EXPECT_EQ(fixture.pipeline.coordinator.jobs().first()->title(), vimeo); // the last link stands first
    // Online playback turns the chosen 720p into sound only for the link that streams; the other
    // keeps the chosen quality.
    EXPECT_EQ(requestOf(*jobs[0]),
              (DownloadRequest{youtube, DownloadQuality::AudioOnly, true, "zh-Hans", true, std::nullopt}));
    EXPECT_EQ(requestOf(*jobs[1]),
              (DownloadRequest{vimeo, DownloadQuality::Compatible720, true, "zh-Hans", false, std::nullopt}));
    // The download has not run yet, so this thumbnail address is known from submission alone; the
    // Vimeo link has none at that point.
    EXPECT_TRUE(jobs[0]->remoteThumbnailURL().has_value());
    EXPECT_FALSE(jobs[1]->remoteThumbnailURL().has_value());

    const auto events = fixture.startedEvents();
    ASSERT_EQ(events.size(), 2);
    // The whole map is compared, so an added or renamed property fails here. The quality reads
    // "online" although the request itself says AudioOnly.
    const QVariantMap expected{{"site", "youtube.com"}, {"quality", "online"}, {"subtitle_plan", "translated"},
                               {"platform_subtitles", true}, {"batch_size", 2}, {"via", "link"}};
    EXPECT_EQ(events[0], expected) << QJsonDocument(QJsonObject::fromVariantMap(events[0])).toJson().toStdString();
    EXPECT_EQ(events[1].value("quality"), QStringLiteral("compatible720"));
    EXPECT_EQ(events[1].value("site"), QStringLiteral("vimeo.com"));
}

TEST(DownloadSubmission, LinksFromTheBrowserCarryTheirPage)
{
    SubmissionFixture fixture;
    const QString page = QStringLiteral("https://news.example.org/story");
    ASSERT_TRUE(fixture.submit(QStringLiteral("https://a.example/1.mp4\nhttps://a.example/2.mp4\nhttps://a.example/3.mp4"), page));
    const auto events = fixture.startedEvents();
    ASSERT_EQ(events.size(), 3);
    for (const QVariantMap &event : events) {
        EXPECT_EQ(event.value("batch_size"), 3);
        EXPECT_EQ(event.value("via"), QStringLiteral("browser"));
    }
    // The page goes into every request of the batch, not just the first.
    for (const auto &job : fixture.jobsInOrder())
        EXPECT_EQ(requestOf(*job).referer, page);
}

TEST(DownloadSubmission, ALinkSubmittedAgainWhileItDownloadsStartsNoSecondJob)
{
    SubmissionFixture fixture;
    ASSERT_TRUE(fixture.submit(vimeo));
    // The text still counts as submitted although one of its links is already downloading; only
    // the new link adds a job, making two.
    ASSERT_TRUE(fixture.submit(vimeo + QStringLiteral(" ") + youtube));
    const auto jobs = fixture.jobsInOrder();
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0]->title(), vimeo);
    EXPECT_EQ(jobs[1]->title(), youtube);

    // Once the first job is gone the link may be fetched again.
    fixture.pipeline.coordinator.cancel(jobs[0]);
    ASSERT_TRUE(fixture.submit(vimeo));
    // The YouTube job and the new Vimeo job: the cancelled one has left the list, so it no longer
    // holds its link back.
    EXPECT_EQ(fixture.pipeline.coordinator.jobs().size(), 2);
    EXPECT_EQ(fixture.pipeline.coordinator.jobs().first()->title(), vimeo);
}

} // namespace
