#pragma once

#include "async/AsyncSemaphore.h"
#include "pipeline/FailureReasons.h"
#include "pipeline/JobQueries.h"
#include "pipeline/PipelineJob.h"
#include "pipeline/PipelineServices.h"
#include "pipeline/SetupGate.h"
#include "pipeline/SetupRequirement.h"
#include "pipeline/SubtitleWork.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace pelko {

class UnfinishedSubtitleWork;

// The outcome of a finished or failed render, shown in the library window.
struct ExportNotice {
    QUuid id;
    QString title;
    std::optional<QUrl> outputURL;
    std::optional<QString> failure;
    std::optional<QString> settings;
    // The tool's own line behind a failure told in Chinese, for the report only.
    std::optional<QString> toolOutput;
    bool operator==(const ExportNotice &) const = default;
};

// Owns every job of this run, newest first, and runs each in a main-thread task of its own.
// Two one-permit gates let only one recognition and one render work at a time; a gate of three
// lets three downloads run their yt-dlp at once, as sites accept, while the others wait.
class ProviderRequestLimiter;

class PipelineCoordinator : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isSetupPresented READ isSetupPresented WRITE setIsSetupPresented NOTIFY isSetupPresentedChanged)
    Q_PROPERTY(bool isInstallingSetup READ isInstallingSetup NOTIFY isInstallingSetupChanged)
public:
    using JobPointer = std::shared_ptr<PipelineJob>;

    // Makes the step bodies the coordinator runs and owns; they may keep the coordinator.
    // Without one (views' tests) every step fails as unavailable.
    using StepBodiesFactory = std::function<std::unique_ptr<PipelineStepBodies>(PipelineCoordinator &)>;

    explicit PipelineCoordinator(PipelineServices &services, const StepBodiesFactory &makeStepBodies = {},
                                 QObject *parent = nullptr);
    ~PipelineCoordinator() override;

    PipelineServices &services() { return m_services; }
    AsyncSemaphore &transcriptionGate() { return m_transcriptionGate; }
    AsyncSemaphore &renderGate() { return m_renderGate; }
    AsyncSemaphore &downloadGate() { return m_downloadGate; }
    static constexpr int concurrentDownloads = 3;
    // The program's one bound on LLM requests per provider, for whoever else asks a provider
    // (the studio's clip suggestions); null where none is shared.
    ProviderRequestLimiter *requestLimiter() const { return m_requestLimiter; }
    void setRequestLimiter(ProviderRequestLimiter *limiter) { m_requestLimiter = limiter; }

    const QList<JobPointer> &jobs() const { return m_jobs; }
    std::optional<ExportNotice> exportNotice() const { return m_exportNotice; }
    std::optional<QUrl> linkToBrowse() const { return m_linkToBrowse; }
    std::optional<SetupRequest> setupRequest() const { return m_setupGate.request(); }
    bool isSetupPresented() const { return m_setupGate.isPresented(); }
    bool isInstallingSetup() const { return m_setupGate.isInstalling(); }
    bool canRecognize(const steps::Transcribe &step) const { return m_setupGate.canRecognize(step); }

    void postExportNotice(std::optional<ExportNotice> notice);
    void setLinkToBrowse(std::optional<QUrl> url);
    void setIsSetupPresented(bool presented);
    void setIsInstallingSetup(bool installing);

    // Puts the job first and starts its run.
    void add(JobPointer job);

    // Commands of the interface; all return at once.
    void retry(const JobPointer &job);
    void cancel(const JobPointer &job);
    void cancelJobs(const QUuid &mediaID);
    void enqueueDownload(MediaItem &item);
    // Goes on with the download of a film that the program's end cut off (it has a link and no
    // video): a video download into its folder, resuming the partial file it left.
    void resumeInterruptedDownload(MediaItem &item);
    void recognize(MediaItem &item, const QString &spokenLanguage, std::optional<QString> model, bool smartLineBreaks,
                   bool translateAgain);
    void clearFinishedRenderJobs();
    void installSetupRequirements();
    void pause(PipelineJob &job);
    void resume(PipelineJob &job);
    void cancelAll();
    // Cancels every job as cancelAll() does and completes once each job's work has ended: its
    // processes gone and its partial files removed. Before quitting.
    Task<> stopAll();
    // Keeps a record of unfinished recognitions and translations in `folder` (the program's
    // pipeline), so that resumeUnfinishedSubtitleWork() brings them back after a restart.
    void keepUnfinishedSubtitleWorkIn(const QString &folder);
    // Adds again every recorded recognition or translation of a film the library has that no
    // job runs for; once the library has loaded.
    void resumeUnfinishedSubtitleWork();
    void terminateSuspendedDownloads();

    // Dispatch, skipping and step analytics.
    bool shouldSkip(const PipelineStep &step, const PipelineJob &job) const;
    QVariantMap stepAnalyticsProperties(const PipelineStep &step, const PipelineJob &job) const;
    std::optional<QUrl> linkToOpenInBrowser(const PipelineJob &job, const std::exception &error) const;
    std::optional<QString> exportSettingsSummary(const PipelineJob &job) const;

    int setupWaiterCount() const { return m_setupGate.waiterCount(); }

    // Progress of the recognition and render steps: posts to the main thread and applies the
    // fraction only while the job still runs the step at `stepIndex`.
    void reportStepProgress(const std::shared_ptr<PipelineJob> &job, int stepIndex, const QString &label, double fraction);

Q_SIGNALS:
    void jobsChanged();
    void exportNoticeChanged();
    void linkToBrowseChanged();
    void setupRequestChanged();
    void isSetupPresentedChanged();
    void isInstallingSetupChanged();

private:
    Task<> run(JobPointer job, CancelToken token);
    Task<> perform(const PipelineStep &step, JobPointer job, CancelToken token);
    Task<> removePartialFolderWhenDone(JobPointer job, QString folder);
    void removeJobs(const std::function<bool(const PipelineJob &)> &predicate);
    void completeJob(const JobPointer &job);
    void cancelJobRun(const JobPointer &job);
    void failJob(const JobPointer &job, const std::exception &error);

    PipelineServices &m_services;
    std::unique_ptr<PipelineStepBodies> m_bodies;
    QList<JobPointer> m_jobs;
    std::optional<ExportNotice> m_exportNotice;
    std::optional<QUrl> m_linkToBrowse;
    AsyncSemaphore m_transcriptionGate{1};
    AsyncSemaphore m_renderGate{1};
    AsyncSemaphore m_downloadGate{concurrentDownloads};
    SetupGate m_setupGate;
    ProviderRequestLimiter *m_requestLimiter = nullptr;
    std::unique_ptr<UnfinishedSubtitleWork> m_unfinishedWork;
};

} // namespace pelko
