#pragma once

#include "pipeline/RealPipeline.h"

#include "FilmWallModel.h"
#include "LibraryPageModel.h"
#include "WallServices.h"
#include "shell/AppNavigation.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <functional>

namespace pelko::test {

// Waits, signal by signal, until the predicate holds; false when `timeoutMs` passes first.
template <typename Sender, typename Signal>
bool waitUntil(const Sender *sender, Signal signal, const std::function<bool()> &holds, int timeoutMs = 10'000)
{
    QSignalSpy spy(sender, signal);
    QElapsedTimer clock;
    clock.start();
    while (!holds()) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !spy.wait(int(left)))
            return holds();
    }
    return true;
}

// The real library, coordinator and step bodies with the system's yt-dlp and FFmpeg, a
// loopback "site" that serves a lavfi film, and the navigation the page hands links to.
struct WallFixture {
    LoopbackServer site;
    RealPipeline pipeline;
    AppNavigation navigation;

    WallServices services()
    {
        return {pipeline.library, pipeline.coordinator, pipeline.settings, pipeline.tools, pipeline.models, navigation};
    }

    bool hasTools() const
    {
        return pipeline.tools.status(ExternalTool::YtDlp).isInstalled() && pipeline.tools.status(ExternalTool::FFmpeg).isInstalled();
    }

    // Serves the 10-second lavfi film at /clip.mp4, slowly enough that a card can be seen
    // developing (about two seconds).
    QString serveFilm(int bytesPerSecond = 0)
    {
        QFile file(MediaFixtures::path(MediaFixtures::Kind::LongVideo));
        file.open(QIODevice::ReadOnly);
        HttpResponse response = HttpResponse::file(file.readAll(), "video/mp4");
        response.bytesPerSecond = bytesPerSecond;
        site.route(QStringLiteral("/clip.mp4"), response);
        return site.url(QStringLiteral("/clip.mp4")).toString();
    }

    // A download job as the download dialog submits it: titled by its link, no film yet.
    std::shared_ptr<PipelineJob> submit(const QString &link)
    {
        DownloadRequest request;
        request.url = link;
        request.quality = DownloadQuality::Best;
        auto job = std::make_shared<PipelineJob>(link, QList<PipelineStep>{steps::Download{request}});
        pipeline.coordinator.add(job);
        return job;
    }

    void finish(const std::shared_ptr<PipelineJob> &job)
    {
        waitUntil(job.get(), &PipelineJob::stateChanged, [&] { return job->isFinished(); }, 15'000);
        try {
            blockingWait(job->task.join());
        } catch (...) {
        }
    }
};

} // namespace pelko::test
