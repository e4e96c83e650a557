/*
 * Runs jobs through their steps in a main-thread task for each job and turns every ending into job
 * state, analytics and notices. A job enters through add(), whose task calls run(); for each step
 * run() decides whether to skip it, waits at the setup gate, and lets perform() pick the body that
 * matches the step's type. While the coordinator lives, a run ends in one of completeJob(),
 * cancelJobRun() or failJob(). The coroutines can outlast the coordinator, so they hold it through
 * a QPointer and test that after a wait before touching members.
 */
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/UnfinishedSubtitleWork.h"

#include "common/AppError.h"
#include "common/Logging.h"
#include "common/Overloaded.h"
#include "common/SecretMasking.h"
#include "common/ToolOutputReason.h"
#include "async/Sleep.h"
#include "model/MediaItem.h"
#include "model/SubtitleTrack.h"
#include "pipeline/PipelineError.h"
#include "process/ProcessError.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace pelko {

PipelineCoordinator::PipelineCoordinator(PipelineServices &services, const StepBodiesFactory &makeStepBodies,
                                         QObject *parent)
    : QObject(parent), m_services(services), m_setupGate(services)
{
    // The setup state lives in the gate; its signals are passed on here so that the coordinator's
    // own properties notify.
    connect(&m_setupGate, &SetupGate::requestChanged, this, &PipelineCoordinator::setupRequestChanged);
    connect(&m_setupGate, &SetupGate::presentedChanged, this, &PipelineCoordinator::isSetupPresentedChanged);
    connect(&m_setupGate, &SetupGate::installingChanged, this, &PipelineCoordinator::isInstallingSetupChanged);
    // The members are constructed by now, so the factory can take a reference to the coordinator.
    // Without a factory m_bodies stays null, and perform() turns that into a step failure.
    if (makeStepBodies)
        m_bodies = makeStepBodies(*this);
    QPointer<PipelineCoordinator> self(this);
    m_services.setLibraryWillClose([self] {
        if (self)
            self->cancelAll();
    });
    // instance() is null when no application object exists; the quit hook is then left out.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [self] {
            if (self)
                self->terminateSuspendedDownloads();
        });
    }
}

PipelineCoordinator::~PipelineCoordinator()
{
    // m_services is held by reference and can live on, so the callback given to it in the
    // constructor is taken back.
    m_services.setLibraryWillClose({});
    // Tasks that outlive the coordinator see their token cancelled and touch nothing more.
    for (const JobPointer &job : std::as_const(m_jobs))
        job->task.cancel();
}

void PipelineCoordinator::postExportNotice(std::optional<ExportNotice> notice)
{
    // Clearing an already empty notice signals nothing. Notices built by completeJob() and
    // failJob() carry a fresh UUID, so two exports with the same title and outcome still count as
    // different and both signal.
    if (m_exportNotice == notice)
        return;
    m_exportNotice = std::move(notice);
    Q_EMIT exportNoticeChanged();
}

void PipelineCoordinator::setLinkToBrowse(std::optional<QUrl> url)
{
    if (m_linkToBrowse == url)
        return;
    m_linkToBrowse = std::move(url);
    Q_EMIT linkToBrowseChanged();
}

void PipelineCoordinator::setIsSetupPresented(bool presented)
{
    // No signal is emitted here: the gate reports a change through the connection made in the
    // constructor.
    m_setupGate.setPresented(presented);
}

void PipelineCoordinator::setIsInstallingSetup(bool installing)
{
    m_setupGate.setInstalling(installing);
}

void PipelineCoordinator::removeJobs(const std::function<bool(const PipelineJob &)> &predicate)
{
    // Comparing the sizes keeps jobsChanged silent when the predicate matched nothing.
    const qsizetype before = m_jobs.size();
    m_jobs.removeIf([&](const JobPointer &job) { return predicate(*job); });
    if (m_jobs.size() != before)
        Q_EMIT jobsChanged();
}

void PipelineCoordinator::add(JobPointer job)
{
    // m_unfinishedWork is null when no record is kept, so each use of it is guarded.
    if (m_unfinishedWork)
        m_unfinishedWork->note(*job);
    // Prepending keeps m_jobs newest first.
    m_jobs.prepend(job);
    Q_EMIT jobsChanged();
    QPointer<PipelineCoordinator> self(this);
    job->task = TaskHandle<>::spawn([self, job](CancelToken token) -> Task<> {
        // The run starts from the event loop, never inside add(): callers see the job queued.
        try {
            // A cancellation during this wait is swallowed so that run() is still entered: its
            // token check before the first step throws, and cancelJobRun() then marks the job
            // Cancelled. Returning from the catch instead would leave the job Queued in the list.
            co_await sleepFor(std::chrono::milliseconds(0), token);
        } catch (const CancelledError &) {
        }
        if (self)
            co_await self->run(job, token);
    });
}

Task<> PipelineCoordinator::run(JobPointer job, CancelToken token)
{
    QPointer<PipelineCoordinator> self(this);
    job->setState(PipelineJob::State::Running);
    try {
        for (int index = 0; index < job->steps().size(); ++index) {
            token.throwIfCancelled();
            // A copy in this coroutine's frame, since perform() takes the step by reference and is
            // awaited across suspensions.
            const PipelineStep step = job->steps()[index];
            job->setCurrentStepIndex(index);
            // Progress and speed belong to one step; without the reset the new step would open
            // with the last one's figures.
            job->setProgress(std::nullopt);
            job->setSpeed(std::nullopt);
            // A skipped step never reaches the setup gate, so its missing requirements cannot hold
            // up the job, and it sends no completion event.
            if (shouldSkip(step, *job)) {
                for (const JobStage &stage : stagesOf(step))
                    job->skipStage(stage.id);
                continue;
            }
            co_await m_setupGate.ensure(step, job, token);
            // The coordinator may have been destroyed during the wait; nothing of it may be used
            // before this test.
            if (!self)
                co_return;
            // The clock starts after the setup gate, so time spent waiting for setup is not
            // counted as step time.
            const QDateTime started = QDateTime::currentDateTimeUtc();
            co_await perform(step, job, token);
            if (!self)
                co_return;
            // A body that returns after its job was cancelled has not done the step.
            token.throwIfCancelled();
            job->completeStages(index);
            QVariantMap properties = stepAnalyticsProperties(step, *job);
            // Whole seconds, rounded down: 2900 ms is reported as 2.
            properties.insert(QStringLiteral("seconds"), qint64(started.msecsTo(QDateTime::currentDateTimeUtc()) / 1000));
            m_services.capture(QStringLiteral("pipeline_step_completed"), properties);
        }
    } catch (const CancelledError &) {
        if (self)
            cancelJobRun(job);
        co_return;
    } catch (const std::exception &error) {
        // With the coordinator gone there is no one to report to, and the error is dropped.
        if (!self)
            co_return;
        // A terminated process surfaces as its own failure; the job was stopped, not broken.
        if (token.isCancelled())
            cancelJobRun(job);
        else
            failJob(job, error);
        co_return;
    }
    if (self)
        completeJob(job);
}

void PipelineCoordinator::completeJob(const JobPointer &job)
{
    // The record goes first: finished work must not be brought back after a restart.
    if (m_unfinishedWork)
        m_unfinishedWork->forget(job->id());
    job->setProgress(1.0);
    job->setSpeed(std::nullopt);
    job->setState(PipelineJob::State::Completed);
    job->setFinishedAt(QDateTime::currentDateTimeUtc());
    // An export stays in the list as Completed and is announced by a notice; any other job leaves
    // the list below.
    if (job->hasRenderStep()) {
        postExportNotice(ExportNotice{QUuid::createUuid(), job->title(), job->outputURL(), std::nullopt,
                                      exportSettingsSummary(*job)});
        return;
    }
    // run() holds its own JobPointer, so the job survives its removal from m_jobs until the run
    // returns.
    const QUuid id = job->id();
    removeJobs([id](const PipelineJob &other) { return other.id() == id; });
}

void PipelineCoordinator::cancelJobRun(const JobPointer &job)
{
    // The event is sent before the state changes, because it reads whether the job was still
    // waiting for setup. The record in m_unfinishedWork is left as it is, unlike in completeJob()
    // and failJob().
    if (const PipelineStep *step = job->currentStep()) {
        QVariantMap properties = stepAnalyticsProperties(*step, *job);
        properties.insert(QStringLiteral("was_waiting_for_setup"), job->state() == PipelineJob::State::WaitingForSetup);
        properties.insert(QStringLiteral("progress"), job->progress().value_or(0.0));
        m_services.capture(QStringLiteral("pipeline_step_cancelled"), properties);
    }
    job->setSpeed(std::nullopt);
    job->setStatusText(QCoreApplication::translate("Downloads", "已停止"));
    job->setDetailText(QString());
    job->setState(PipelineJob::State::Cancelled);
}

void PipelineCoordinator::failJob(const JobPointer &job, const std::exception &error)
{
    // A failure stays on its row until the user acts on it; it is not work to resume.
    if (m_unfinishedWork)
        m_unfinishedWork->forget(job->id());
    const QString code = FailureReasons::errorCode(error);
    const PipelineStep *failedStep = job->currentStep();
    // Error details can hold credentials, so they pass through maskSecrets() before they reach the
    // log.
    qCWarning(lcPipeline).noquote() << "job" << job->id().toString(QUuid::WithoutBraces) << "failed in step"
                                    << (failedStep ? stepName(*failedStep) : QStringLiteral("(none)")) << "reason"
                                    << code << "-" << maskSecrets(errorDetail(error));
    // When the failure has a link to open in the browser, the job is removed instead of being
    // marked Failed: no failure texts, no export notice, just the analytics event and the link.
    if (const auto link = linkToOpenInBrowser(*job, error)) {
        if (const PipelineStep *step = job->currentStep()) {
            QVariantMap properties = stepAnalyticsProperties(*step, *job);
            properties.insert(QStringLiteral("reason"), code);
            properties.insert(QStringLiteral("opened_in_browser"), true);
            m_services.capture(QStringLiteral("pipeline_step_failed"), properties);
        }
        const QUuid id = job->id();
        removeJobs([id](const PipelineJob &other) { return other.id() == id; });
        setLinkToBrowse(*link);
        return;
    }
    // A tool that could not be started (its file removed or moved while the program ran) is
    // looked for again: its status then says what is there, not what was.
    if (dynamic_cast<const ProcessLaunchError *>(&error)) {
        // Both tools are checked, whichever one failed to launch. The checks run in tasks of their
        // own, so the job is marked Failed without waiting for them.
        for (const ExternalTool tool : {ExternalTool::YtDlp, ExternalTool::FFmpeg}) {
            QPointer<PipelineCoordinator> self(this);
            TaskHandle<>::spawn([self, tool](CancelToken) -> Task<> {
                if (self)
                    co_await self->m_services.refreshToolStatus(tool);
            });
        }
    }
    const auto hint = FailureReasons::failureHint(error, m_services.cookieBrowser(),
                                                  m_services.cookieBrowserNeedsFullDiskAccess());
    // Stages and texts are set before setFailed(), so a slot called directly by stateChanged
    // already finds them in place.
    job->failActiveStages();
    job->setSpeed(std::nullopt);
    job->setStatusText(hint.title);
    job->setDetailText(hint.detail);
    // The title is the hint's, while the detail is the error's own text; the hint's detail went to
    // the job's detail text above.
    job->setFailed(hint.title, FailureReasons::errorText(error));
    job->setFinishedAt(QDateTime::currentDateTimeUtc());
    if (const PipelineStep *step = job->currentStep()) {
        QVariantMap properties = stepAnalyticsProperties(*step, *job);
        properties.insert(QStringLiteral("reason"), code);
        m_services.capture(QStringLiteral("pipeline_step_failed"), properties);
    }
    if (job->hasRenderStep()) {
        // The notice has room for one failure text, so the hint's detail is preferred and its
        // title stands in when the detail is empty.
        ExportNotice notice{QUuid::createUuid(), job->title(), std::nullopt,
                            hint.detail.isEmpty() ? hint.title : hint.detail, exportSettingsSummary(*job)};
        // ffmpeg's failure is shown by its cause in Chinese; the report keeps ffmpeg's line.
        if (const auto *process = dynamic_cast<const ProcessError *>(&error);
            process && !process->errorTail().isEmpty() && !process->userMessage().contains(process->errorTail()))
            notice.toolOutput = maskSecrets(toolOutputLine(process->errorTail()));
        postExportNotice(std::move(notice));
    }
}

Task<> PipelineCoordinator::perform(const PipelineStep &step, JobPointer job, CancelToken token)
{
    // Thrown inside run()'s try block, so the job ends as Failed with this message.
    if (!m_bodies)
        throw PipelineError(QCoreApplication::translate("Downloads", "处理步骤不可用"));
    PipelineStepBodies &bodies = *m_bodies;
    // Every step but the download works on the job's film, which may be gone by now.
    const auto item = [&] {
        // Looked up only when a branch below calls item(), and before the body is created: a job
        // without a film id or with a deleted film fails without starting its step.
        PipelineStepBodies::Item found = job->mediaID() ? m_services.item(*job->mediaID()) : nullptr;
        if (!found)
            throw PipelineError(QCoreApplication::translate("Downloads", "影片已被删除"));
        return found;
    };
    // The body's task is made in a statement of its own before it is awaited.
    Task<> body = std::visit(
        Overloaded{
            [&](const steps::Download &s) { return bodies.download(s.request, job, token); },
            [&](const steps::Transcribe &s) { return bodies.transcribe(item(), s, job, token); },
            [&](const steps::Translate &s) { return bodies.translate(item(), s, job, token); },
            [&](const steps::Render &s) { return bodies.render(item(), s.request, job, token); },
            [&](const steps::DownloadVideo &s) { return bodies.downloadVideo(s.request, item(), job, token); },
        },
        step);
    co_await std::move(body);
}

} // namespace pelko
