// Many pasted links do not start a yt-dlp each at once: three downloads have their turn, the
// others read "排队中" until one ends, and every one completes.
#include "RealPipeline.h"

#include "pipeline/PipelineJob.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace pelko;
using namespace pelko::test;

namespace {

TEST(DownloadGate, ThreeDownloadsRunAtOnceAndTheOthersQueue)
{
    RealPipeline pipeline;
    if (!pipeline.tools.status(ExternalTool::YtDlp).isInstalled() || !pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
    QFile file(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    HttpResponse video = HttpResponse::file(file.readAll(), "video/mp4");
    video.bytesPerSecond = 200'000; // each download lasts a while, so that turns overlap
    LoopbackServer site;
    constexpr int links = 5;
    QList<std::shared_ptr<PipelineJob>> jobs;
    int running = 0;
    int mostAtOnce = 0;
    int queued = 0;
    for (int i = 0; i < links; ++i) {
        const QString path = QStringLiteral("/clip%1.mp4").arg(i);
        site.route(path, video);
        DownloadRequest request;
        request.url = site.url(path).toString();
        request.quality = DownloadQuality::Best;
        auto job = std::make_shared<PipelineJob>(request.url, QList<PipelineStep>{steps::Download{request}});
        // A turn begins when the job leaves the queue for yt-dlp's parse and ends with the job.
        auto turn = std::make_shared<bool>(false);
        auto wasQueued = std::make_shared<bool>(false);
        QObject::connect(job.get(), &PipelineJob::statusTextChanged, job.get(), [&, raw = job.get(), turn, wasQueued] {
            if (raw->statusText() == QStringLiteral("排队中") && !*wasQueued) {
                *wasQueued = true;
                ++queued;
            }
            if (raw->statusText() == QStringLiteral("解析中") && !*turn) {
                *turn = true;
                mostAtOnce = std::max(mostAtOnce, ++running);
            }
        });
        QObject::connect(job.get(), &PipelineJob::stateChanged, job.get(), [&, raw = job.get(), turn] {
            if (raw->isFinished() && std::exchange(*turn, false))
                --running;
        });
        jobs << job;
    }
    for (const auto &job : jobs)
        pipeline.coordinator.add(job);
    for (const auto &job : jobs) {
        try {
            blockingWait(job->task.join());
        } catch (...) {
        }
    }
    EXPECT_EQ(mostAtOnce, PipelineCoordinator::concurrentDownloads);
    EXPECT_EQ(queued, links - PipelineCoordinator::concurrentDownloads);
    for (const auto &job : jobs)
        EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    EXPECT_EQ(pipeline.library.items().size(), links);
}

} // namespace
