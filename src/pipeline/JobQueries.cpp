/*
 * Answers questions about a job list without changing it or keeping state. The lookups return the
 * first match in list order, or null. Render jobs are kept apart: the render queue functions look
 * at nothing else, while the searches for active, unfinished and unattached jobs and for subtitle
 * work skip them. subtitleWork goes further and turns a job's remaining steps into separate
 * entries.
 */
#include "pipeline/JobQueries.h"

#include <algorithm>

namespace pelko {

JobPointer findJob(const JobList &jobs, const QUuid &id)
{
    for (const JobPointer &job : jobs) {
        if (job->id() == id)
            return job;
    }
    return nullptr;
}

// Newest first, by finish time or, for a job without one, by creation time. A job created at 10:00
// and finished at 10:30 comes before one created at 10:20. Equal times give false both ways, as a
// sort needs.
bool jobOrder(const PipelineJob &a, const PipelineJob &b)
{
    const QDateTime keyA = a.finishedAt().value_or(a.createdAt());
    const QDateTime keyB = b.finishedAt().value_or(b.createdAt());
    return keyA > keyB;
}

namespace {
// A job without a media ID holds an empty optional, which equals no ID, so it never matches.
bool isJobOf(const PipelineJob &job, const QUuid &mediaID) { return job.mediaID() == mediaID; }
} // namespace

JobPointer activeJob(const JobList &jobs, const QUuid &mediaID)
{
    for (const JobPointer &job : jobs) {
        if (isJobOf(*job, mediaID) && job->isActive() && !job->hasRenderStep())
            return job;
    }
    return nullptr;
}

// Ended downloads do not count, which lets enqueueDownload start a new one after a failure.
JobPointer videoDownloadJob(const JobList &jobs, const QUuid &mediaID)
{
    for (const JobPointer &job : jobs) {
        if (isJobOf(*job, mediaID) && job->hasDownloadVideoStep() && job->isActive())
            return job;
    }
    return nullptr;
}

// Wider than activeJob: a failed or cancelled job is returned too, as only the Completed state is
// ruled out.
JobPointer unfinishedJob(const JobList &jobs, const QUuid &mediaID)
{
    for (const JobPointer &job : jobs) {
        if (isJobOf(*job, mediaID) && !job->hasRenderStep() && job->state() != PipelineJob::State::Completed)
            return job;
    }
    return nullptr;
}

QList<JobPointer> unattachedJobs(const JobList &jobs)
{
    QList<JobPointer> result;
    for (const JobPointer &job : jobs) {
        if (!job->mediaID() && !job->hasRenderStep() && job->state() != PipelineJob::State::Completed)
            result << job;
    }
    return result;
}

QList<JobPointer> renderQueue(const JobList &jobs)
{
    QList<JobPointer> active;
    QList<JobPointer> finished;
    for (const JobPointer &job : jobs) {
        if (!job->hasRenderStep())
            continue;
        (job->isActive() ? active : finished) << job;
    }
    // Active jobs run oldest first and ended ones newest first, with the active ones in front. The
    // stable sort keeps list order for equal times.
    std::stable_sort(active.begin(), active.end(),
                     [](const JobPointer &a, const JobPointer &b) { return a->createdAt() < b->createdAt(); });
    std::stable_sort(finished.begin(), finished.end(), [](const JobPointer &a, const JobPointer &b) {
        return a->finishedAt().value_or(a->createdAt()) > b->finishedAt().value_or(b->createdAt());
    });
    return active + finished;
}

// Gives a waiting job's place in line, counted from 1. With one render in progress and two waiting
// jobs created earlier, the result is 2 + 1 + 1 = 4.
std::optional<int> renderQueueProgress(const JobList &jobs, const PipelineJob &job)
{
    if (!job.isWaitingForRender())
        return std::nullopt;
    // A flag rather than a count: several jobs with render progress still add one place.
    int busy = 0;
    int ahead = 0;
    for (const JobPointer &other : jobs) {
        if (!other->hasRenderStep() || !other->isActive())
            continue;
        if (other->hasRenderProgress())
            busy = 1;
        // The strict comparison keeps the job from counting itself when the loop meets it.
        if (other->isWaitingForRender() && other->createdAt() < job.createdAt())
            ++ahead;
    }
    return ahead + busy + 1;
}

// Makes one entry for each transcription or translation step not yet done. For Download,
// Transcribe, Translate running at Transcribe, the entries are Running and Waiting; had it failed
// there, they would be Failed and NotStarted.
QList<SubtitleWork> subtitleWork(const JobList &jobs, const QUuid &mediaID)
{
    QList<SubtitleWork> entries;
    for (const JobPointer &job : jobs) {
        if (!isJobOf(*job, mediaID) || job->hasRenderStep() || job->state() == PipelineJob::State::Completed)
            continue;
        for (int index = 0; index < job->steps().size(); ++index) {
            // Steps before the current one are already done and get no entry.
            if (index < job->currentStepIndex())
                continue;
            const PipelineStep &step = job->steps()[index];
            SubtitleWork work;
            // A transcription entry leaves the language and variant at their defaults; other kinds
            // of step are passed over.
            if (const auto *translate = stepAs<steps::Translate>(step)) {
                work.languageCode = translate->language;
                work.variant = translate->options.variant;
            } else if (!stepAs<steps::Transcribe>(step)) {
                continue;
            }
            work.job = job;
            const bool current = index == job->currentStepIndex();
            switch (job->state()) {
            case PipelineJob::State::Queued:
                work.phase = SubtitleWork::Phase::Waiting;
                break;
            case PipelineJob::State::Running:
                work.phase = current ? SubtitleWork::Phase::Running : SubtitleWork::Phase::Waiting;
                // Progress and texts belong to the job as a whole, so they go to the current
                // step's entry and not to those still waiting.
                if (current) {
                    work.progress = job->progress();
                    work.status = job->statusText();
                    work.detail = job->detailText();
                    work.notice = job->notice();
                    work.noticeIsWarning = job->noticeIsWarning();
                }
                break;
            case PipelineJob::State::WaitingForSetup:
                work.phase = current ? SubtitleWork::Phase::Blocked : SubtitleWork::Phase::Waiting;
                if (current && !job->blockers().isEmpty())
                    work.blocker = job->blockers().first();
                break;
            case PipelineJob::State::Failed:
                work.phase = current ? SubtitleWork::Phase::Failed : SubtitleWork::Phase::NotStarted;
                if (current) {
                    work.status = job->failureTitle();
                    work.detail = job->failureDetail();
                    work.reached = job->failureReached();
                }
                break;
            // Cancellation ends the whole job, so the current step and the later ones get the same
            // phase.
            case PipelineJob::State::Cancelled:
                work.phase = SubtitleWork::Phase::Cancelled;
                break;
            // Completed jobs were skipped above; the case is here so that the switch names this
            // state too.
            case PipelineJob::State::Completed:
                break;
            }
            entries << work;
        }
    }
    return entries;
}

} // namespace pelko
