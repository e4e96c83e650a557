// What the interface asks of the coordinator and the commands it gives.
#include "pipeline/PipelineCoordinator.h"

#include "async/CancelToken.h"
#include "common/Logging.h"
#include "model/MediaItem.h"
#include "pipeline/UnfinishedSubtitleWork.h"

#include <QDir>
#include <QPointer>

#include <algorithm>

namespace pelko {

// Replaces an ended job with a new one. With steps Download, Transcribe, Translate that stopped at
// Translate, the new job holds only Translate, provided the media item still exists. If the item
// is gone, nothing remains, or the stop was at Download, the whole step list runs again without a
// media ID.
void PipelineCoordinator::retry(const JobPointer &job)
{
    // An active job is left alone; retrying it would drop it from the list while its task still
    // runs.
    if (!job || job->isActive())
        return;
    // The current step is included, since it is the one that did not complete.
    const QList<PipelineStep> remaining = job->steps().mid(job->currentStepIndex());
    const QUuid id = job->id();
    removeJobs([id](const PipelineJob &other) { return other.id() == id; });
    const std::shared_ptr<MediaItem> item = job->mediaID() ? m_services.item(*job->mediaID()) : nullptr;
    JobPointer next;
    if (item && !remaining.isEmpty() && !stepAs<steps::Download>(remaining.first())) {
        next = std::make_shared<PipelineJob>(job->title(), remaining, item->id());
        next->setThumbnailURL(item->thumbnailURL());
        if (item->remoteThumbnailURL()) {
            const QUrl url(*item->remoteThumbnailURL());
            // An address that does not parse is passed on as no thumbnail rather than as an
            // invalid URL.
            next->setRemoteThumbnailURL(url.isValid() ? std::optional<QUrl>(url) : std::nullopt);
        }
    } else {
        next = std::make_shared<PipelineJob>(job->title(), job->steps());
        next->setRemoteThumbnailURL(job->remoteThumbnailURL());
    }
    add(next);
}

void PipelineCoordinator::cancel(const JobPointer &job)
{
    if (!job)
        return;
    job->task.cancel();
    const QUuid id = job->id();
    // Without this the record would remain, and resumeUnfinishedSubtitleWork could bring the
    // cancelled job back.
    if (m_unfinishedWork)
        m_unfinishedWork->forget(id);
    // The job must leave the list before the folder is handled: removePartialFolderWhenDone keeps
    // a folder that a listed job still names, and would find this very job.
    removeJobs([id](const PipelineJob &other) { return other.id() == id; });
    if (job->partialDownloadFolder)
        removePartialFolderWhenDone(job, *job->partialDownloadFolder);
}

// Both parameters are taken by value because the coroutine can go on after cancel has returned,
// when references to its arguments could dangle.
Task<> PipelineCoordinator::removePartialFolderWhenDone(JobPointer job, QString folder)
{
    // The coordinator may be destroyed during the wait, so no member is touched afterwards until
    // this pointer has been checked.
    QPointer<PipelineCoordinator> self(this);
    if (job->task.isValid()) {
        // The job's own end is awaited, whether it failed or was cancelled.
        try {
            co_await job->task.join();
        } catch (const CancelledError &) {
        } catch (const std::exception &error) {
            // The run has reported its own failure; this only waits for it to end.
            qCDebug(lcPipeline).noquote() << "a removed job ended with:" << errorDetail(error);
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    // While the old task was ending, another job may have been added that uses the same folder;
    // its files must stay.
    for (const JobPointer &other : std::as_const(m_jobs)) {
        if (other->partialDownloadFolder == folder)
            co_return;
    }
    // Deleting waits until the task has ended, so the job is no longer writing into the folder.
    QDir(folder).removeRecursively();
}

// Unlike cancel, this leaves the jobs in the list and their partial folders in place; it stops the
// active ones and drops their records.
void PipelineCoordinator::cancelJobs(const QUuid &mediaID)
{
    for (const JobPointer &job : std::as_const(m_jobs)) {
        if (job->mediaID() == mediaID && job->isActive()) {
            if (m_unfinishedWork)
                m_unfinishedWork->forget(job->id());
            job->task.cancel();
        }
    }
}

// Does nothing for an item that is not online, has no source address, or already has an active
// video download, so repeated calls do not queue a second one.
void PipelineCoordinator::enqueueDownload(MediaItem &item)
{
    if (!item.isOnline() || !item.sourceURL() || videoDownloadJob(m_jobs, item.id()))
        return;
    DownloadQuality quality = m_services.downloadQuality();
    // This job is to fetch the video, which an audio-only choice would not give, so that choice is
    // replaced by 1080.
    if (quality == DownloadQuality::AudioOnly)
        quality = DownloadQuality::Compatible1080;
    const QUuid id = item.id();
    // Earlier, ended video downloads of this item are dropped so that the new job takes their
    // place.
    removeJobs([id](const PipelineJob &job) { return job.mediaID() == id && job.hasDownloadVideoStep() && job.isFinished(); });
    // Indexed by the numeric value of DownloadQuality, so the names must follow the enum's order,
    // and a new quality needs an entry here to keep the index in range.
    static const char *qualityNames[] = {"compatible1080", "compatible720", "best", "audioOnly"};
    m_services.capture(QStringLiteral("video_download_started"),
                       {{QStringLiteral("quality"), QString::fromLatin1(qualityNames[int(quality)])},
                        {QStringLiteral("issue"), item.onlineIssue() ? QStringLiteral("removed") : QStringLiteral("none")}});
    DownloadRequest request{*item.sourceURL(), quality, false, QStringLiteral("zh-Hans"), false, std::nullopt};
    add(std::make_shared<PipelineJob>(item.title(), QList<PipelineStep>{steps::DownloadVideo{request}}, item.id()));
}

void PipelineCoordinator::resumeInterruptedDownload(MediaItem &item)
{
    // An item that already has a video file has nothing left to resume.
    if (!item.sourceURL() || item.videoFileName() || videoDownloadJob(m_jobs, item.id()))
        return;
    DownloadRequest request{*item.sourceURL(), m_services.downloadQuality(), false, QStringLiteral("zh-Hans"), false, std::nullopt};
    add(std::make_shared<PipelineJob>(item.title(), QList<PipelineStep>{steps::DownloadVideo{request}}, item.id()));
}

// Queues one job that transcribes first and then, if asked, redoes the translations. With a
// translated English track and a Japanese track of another known origin, the steps are Transcribe
// and Translate to English.
void PipelineCoordinator::recognize(MediaItem &item, const QString &spokenLanguage, std::optional<QString> model,
                                    bool smartLineBreaks, bool translateAgain)
{
    QList<PipelineStep> jobSteps{steps::Transcribe{spokenLanguage, std::move(model), smartLineBreaks}};
    if (translateAgain) {
        for (const SubtitleTrack &track : item.nonOriginalTracks()) {
            // A track without a recorded origin is still translated again; only a known origin
            // other than Translated rules it out.
            if (track.origin && *track.origin != SubtitleOrigin::Translated)
                continue;
            std::optional<LLMProviderID> fromTrack;
            if (track.source && track.source->provider)
                fromTrack = parseRaw<LLMProviderID>(*track.source->provider);
            // The provider that made the track comes first, then the active one, then the
            // configured one. A stored name that does not parse counts as none.
            const LLMProviderID provider =
                fromTrack.value_or(m_services.activeTranslationProvider().value_or(m_services.translationProvider()));
            TranslateOptions options;
            options.fullContext = track.source ? track.source->fullContext : std::nullopt;
            options.variant = track.variant;
            // The stored model belongs to the track's own provider, so it is reused only when that
            // provider is; otherwise the chosen provider's configured model is taken.
            if (fromTrack && track.source->model)
                options.model = *track.source->model;
            else
                options.model = m_services.configuredModelForProvider(provider);
            jobSteps << steps::Translate{track.languageCode, provider, options};
        }
    }
    auto job = std::make_shared<PipelineJob>(item.title(), jobSteps, item.id());
    job->setThumbnailURL(item.thumbnailURL());
    if (item.remoteThumbnailURL()) {
        const QUrl url(*item.remoteThumbnailURL());
        job->setRemoteThumbnailURL(url.isValid() ? std::optional<QUrl>(url) : std::nullopt);
    }
    add(job);
}

void PipelineCoordinator::clearFinishedRenderJobs()
{
    removeJobs([](const PipelineJob &job) { return job.hasRenderStep() && job.isFinished(); });
}

void PipelineCoordinator::installSetupRequirements()
{
    m_setupGate.installRequested();
}

void PipelineCoordinator::pause(PipelineJob &job)
{
    if (!job.isDownloadRunning() || job.isSuspended())
        return;
    job.download()->pause();
    // The pause may not have taken effect. The job is marked as suspended only once the download
    // reports it, so the state shown matches the process.
    if (!job.download()->isPaused())
        return;
    job.setIsSuspended(true);
    job.setSpeed(std::nullopt);
    job.setStatusText(QCoreApplication::translate("Downloads", "已暂停"));
}

void PipelineCoordinator::resume(PipelineJob &job)
{
    if (!job.isSuspended())
        return;
    // The download may be gone by now; the suspended mark is cleared either way so the job does
    // not stay paused.
    if (job.download())
        job.download()->resume();
    job.setIsSuspended(false);
    job.setStatusText(QCoreApplication::translate("Downloads", "继续下载"));
}

// Cancels and empties the list without waiting for the tasks to end; stopAll does the waiting.
// Unlike cancel, it does not forget the records of unfinished work.
void PipelineCoordinator::cancelAll()
{
    for (const JobPointer &job : std::as_const(m_jobs))
        job->task.cancel();
    if (m_jobs.isEmpty())
        return;
    m_jobs.clear();
    Q_EMIT jobsChanged();
}

Task<> PipelineCoordinator::stopAll()
{
    // The handles are copied first because cancelAll empties m_jobs, after which there would be
    // nothing to wait for.
    QList<TaskHandle<>> running;
    for (const JobPointer &job : std::as_const(m_jobs))
        if (job->task.isValid() && !job->task.isFinished())
            running.append(job->task);
    cancelAll();
    // Every task is already cancelled by now, so waiting in turn costs about as long as the
    // slowest one. Exceptions are swallowed so that one failed job does not cut short the wait for
    // the others.
    for (const TaskHandle<> &task : std::as_const(running)) {
        try {
            co_await task.join();
        } catch (const CancelledError &) {
            // A cancelled job ends with its cancellation, or with a failure: either way it has ended.
        } catch (const std::exception &) {
        } catch (...) {
        }
    }
}

// Until this is called m_unfinishedWork is null, and the methods here that use it skip that part.
void PipelineCoordinator::keepUnfinishedSubtitleWorkIn(const QString &folder)
{
    m_unfinishedWork = std::make_unique<UnfinishedSubtitleWork>(folder);
}

void PipelineCoordinator::resumeUnfinishedSubtitleWork()
{
    if (!m_unfinishedWork)
        return;
    // The predicate tells which media items still exist. The loop uses the item without a null
    // check and depends on that filter.
    const auto records = m_unfinishedWork->records([this](const QUuid &id) { return m_services.item(id) != nullptr; });
    for (const UnfinishedSubtitleWork::Record &record : records) {
        // A record whose job is still listed belongs to live work; skipping it keeps a second call
        // from queuing the same steps twice.
        if (std::ranges::any_of(m_jobs, [&record](const JobPointer &job) { return job->id() == record.jobID; }))
            continue;
        const std::shared_ptr<MediaItem> item = m_services.item(record.mediaID);
        auto job = std::make_shared<PipelineJob>(item->title(), record.steps, item->id());
        job->setThumbnailURL(item->thumbnailURL());
        if (item->remoteThumbnailURL()) {
            const QUrl url(*item->remoteThumbnailURL());
            job->setRemoteThumbnailURL(url.isValid() ? std::optional<QUrl>(url) : std::nullopt);
        }
        // The new job's record is written before the old one goes.
        add(job);
        m_unfinishedWork->forget(record.jobID);
    }
}

void PipelineCoordinator::terminateSuspendedDownloads()
{
    // Running downloads are not touched, and the jobs stay in the list.
    for (const JobPointer &job : std::as_const(m_jobs)) {
        if (job->isSuspended() && job->download())
            job->download()->terminate(); // sends SIGCONT too, so the stopped group can act on it
    }
}

} // namespace pelko
