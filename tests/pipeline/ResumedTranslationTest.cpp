// A translation of 600 lines cut off by a quit, against a slow AI service: after the restart it
// goes on by itself and asks the service only for the lines it had not finished.
#include "RealPipeline.h"

#include "async/BlockingWait.h"
#include "model/SRTCodec.h"
#include "support/SubtitleTrackFixtures.h"

#include <QMutex>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>

using namespace pelko;
using namespace pelko::test;

namespace {

// One run of the program over the same settings, library and records.
struct ProgramRun : RecordedUsageOfARun, HeadlessPipeline {
    ProgramRun(const QString &settingsFile, const QString &libraryFolder, const QString &records, const QString &service)
        : HeadlessPipeline(settingsFile, usage)
    {
        coordinator.keepUnfinishedSubtitleWorkIn(records);
        openLibrary(libraryFolder);
        settings.providers()->setBaseURLForProvider(service, LLMProviderID::OpenAI);
        settings.providers()->setModelForProvider(QStringLiteral("gpt-test"), LLMProviderID::OpenAI);
        settings.providers()->setProviderEnabled(true, LLMProviderID::OpenAI);
        settings.providers()->storeTranslationProvider(LLMProviderID::OpenAI);
    }
};

// The ids of the lines a request asks for.
QStringList linesAskedIn(const HttpRequest &request)
{
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value("messages").toArray();
    const QString prompt = messages.last().toObject().value("content").toString();
    QStringList ids;
    for (const QJsonValue &line : QJsonDocument::fromJson(prompt.mid(prompt.indexOf('{')).toUtf8()).object().value("lines").toArray())
        ids << line.toObject().value("id").toVariant().toString();
    return ids;
}

} // namespace

TEST(ResumedTranslation, ATranslationCutOffByAQuitGoesOnAfterTheRestartWithTheLinesItHadFinished)
{
    const QString settingsFile = TestEnvironment::makeFolder(QStringLiteral("config")) + QStringLiteral("/settings.json");
    const QString libraryFolder = TestEnvironment::makeFolder(QStringLiteral("Films"));
    const QString records = TestEnvironment::makeFolder(QStringLiteral("records"));
    LoopbackServer service;
    QMutex mutex;
    QStringList answered;
    std::atomic<bool> slow = false;
    std::atomic<bool> restarted = false; // the service is slow for the first run only
    service.route("/v1/chat/completions", [&](const HttpRequest &request) {
        HttpResponse reply = translationReply(request);
        QMutexLocker lock(&mutex);
        if (!restarted && answered.size() >= 180)
            slow = true;
        if (slow) {
            reply.bytesPerSecond = 1000; // the quit comes before this reply ends
        } else {
            answered << linesAskedIn(request);
        }
        return reply;
    });
    const QString url = service.url(QStringLiteral("/v1")).toString();

    QUuid filmID;
    {
        ProgramRun first(settingsFile, libraryFolder, records, url);
        const QString source = TestEnvironment::makeFolder(QStringLiteral("source")) + QStringLiteral("/Talk.mp4");
        QFile::copy(MediaFixtures::path(MediaFixtures::Kind::LongVideo), source);
        const MediaItem::Ptr film = blockingWait(first.library.importVideo(source, VideoImportMode::Copy));
        filmID = film->id();
        QList<SubtitleCue> cues;
        for (int i = 1; i <= 600; ++i)
            cues << SubtitleCue{i, i * 0.5, i * 0.5 + 0.4, QStringLiteral("Line number %1").arg(i)};
        SubtitleTrack original{QStringLiteral("en"), {}, true, SubtitleTrack::makeFileName(QStringLiteral("en"), {}),
                               cues.size(), {}, {}, {}, {}, {}};
        ASSERT_TRUE(addSubtitleTrack(*film, original, cues));
        blockingWait(first.library.saveAndWait(film));

        auto job = std::make_shared<PipelineJob>(film->title(), QList<PipelineStep>{steps::Translate{"zh-Hans", LLMProviderID::OpenAI, {}}},
                                                 film->id());
        first.coordinator.add(job);
        QSignalSpy progress(job.get(), &PipelineJob::progressChanged);
        // The slow reply sends no progress: each wait ends with a finished batch or its bound.
        for (int waits = 0; !slow && job->isActive() && waits < 60; ++waits)
            progress.wait(1000);
        ASSERT_TRUE(slow) << job->failureDetail().toStdString();
        // The quit.
        blockingWait(first.coordinator.stopAll());
        EXPECT_FALSE(film->track(QStringLiteral("zh-Hans")));
    }
    QStringList before;
    {
        QMutexLocker lock(&mutex);
        before = answered;
        answered.clear();
        slow = false;
        restarted = true;
    }
    ASSERT_GE(before.size(), 180);
    ASSERT_LT(before.size(), 600);

    ProgramRun second(settingsFile, libraryFolder, records, url);
    second.coordinator.resumeUnfinishedSubtitleWork();
    ASSERT_EQ(second.coordinator.jobs().size(), 1) << "the translation did not come back";
    const auto resumed = second.coordinator.jobs().first();
    EXPECT_EQ(resumed->mediaID(), filmID);
    blockingWait(resumed->task.join());
    ASSERT_EQ(resumed->state(), PipelineJob::State::Completed) << resumed->failureDetail().toStdString();
    const MediaItem::Ptr film = second.library.item(filmID);
    ASSERT_TRUE(film);
    const auto translated = film->track(QStringLiteral("zh-Hans"));
    ASSERT_TRUE(translated);
    EXPECT_EQ(translated->lineCount, 600);
    // The lines whose reply was still on its way at the quit may be asked for again; the
    // finished ones come from the translation cache.
    QMutexLocker lock(&mutex);
    qsizetype askedAgain = 0;
    for (const QString &id : std::as_const(answered))
        askedAgain += before.contains(id) ? 1 : 0;
    EXPECT_LT(askedAgain, before.size() / 2) << "the finished lines were translated again";
    QStringList all = before + answered;
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 600);
}
