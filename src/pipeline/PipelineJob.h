#pragma once

#include "async/TaskHandle.h"
#include "pipeline/JobStage.h"
#include "pipeline/PipelineStep.h"
#include "pipeline/SetupRequirement.h"
#include "platform/ProcessGroup.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace pelko {

// One piece of work the user started: steps run in order by the coordinator. Main thread only;
// every setter notifies only on a real change. Jobs live in memory only.
class PipelineJob : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUuid id READ id CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString detailText READ detailText NOTIFY detailTextChanged)
    Q_PROPERTY(double progressValue READ progressValue NOTIFY progressChanged)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY progressChanged)
    Q_PROPERTY(bool isSuspended READ isSuspended NOTIFY isSuspendedChanged)
public:
    enum class State { Queued, Running, WaitingForSetup, Completed, Failed, Cancelled };
    Q_ENUM(State)

    PipelineJob(QString title, QList<PipelineStep> steps, std::optional<QUuid> mediaID = {}, QObject *parent = nullptr);
    ~PipelineJob() override;

    static const QSet<StageID> &downloadStageIDs(); // video, audio, process
    static double stageWeight(const StageID &stage); // video 0.85, audio 0.12, process 0.03, else 1

    QUuid id() const { return m_id; }
    const QList<PipelineStep> &steps() const { return m_steps; }
    QDateTime createdAt() const { return m_createdAt; }
    QString title() const { return m_title; }
    std::optional<QUuid> mediaID() const { return m_mediaID; }
    std::optional<QUrl> thumbnailURL() const { return m_thumbnailURL; }
    std::optional<QUrl> remoteThumbnailURL() const { return m_remoteThumbnailURL; }
    const QList<JobStage> &stages() const { return m_stages; }
    int currentStepIndex() const { return m_currentStepIndex; }
    State state() const { return m_state; }
    // The texts of a failed state: the hint's title and the error's own message.
    QString failureTitle() const { return m_failureTitle; }
    QString failureDetail() const { return m_failureDetail; }
    // How far the failing step had got, in words ("已译 210/600 行"); set by the step as it
    // fails, empty when it cannot say.
    QString failureReached() const { return m_failureReached; }
    void setFailureReached(const QString &text) { m_failureReached = text; }
    std::optional<double> progress() const { return m_progress; }
    double progressValue() const { return m_progress.value_or(0); }
    bool hasProgress() const { return m_progress.has_value(); }
    QString statusText() const { return m_statusText; }
    QString detailText() const { return m_detailText; }
    // What the running step waits on beyond its progress ("服务要求稍候，5 秒后重试"), empty
    // when nothing; `isWarning` when the user may rather stop than wait. Part of the status:
    // a change is told by statusTextChanged.
    QString notice() const { return m_notice; }
    bool noticeIsWarning() const { return m_noticeIsWarning; }
    void setNotice(const QString &text, bool isWarning = false);
    std::optional<double> speed() const { return m_speed; }
    std::optional<QUrl> outputURL() const { return m_outputURL; }
    const QList<SetupRequirement> &blockers() const { return m_blockers; }
    bool isSuspended() const { return m_isSuspended; }
    bool isWaitingForRender() const { return m_isWaitingForRender; }
    std::optional<QDateTime> finishedAt() const { return m_finishedAt; }
    ProcessGroupHandle download() const { return m_download; }

    // Not observed.
    std::optional<QString> partialDownloadFolder;
    TaskHandle<> task;
    QDateTime stageStartedAt;

    const PipelineStep *currentStep() const;
    bool isActive() const;
    bool isFinished() const { return !isActive(); }
    bool hasRenderStep() const;
    bool hasDownloadVideoStep() const;
    bool hasRenderProgress() const;
    bool isDownloadRunning() const;

    void setTitle(const QString &title);
    void setMediaID(std::optional<QUuid> id);
    void setThumbnailURL(std::optional<QUrl> url);
    void setRemoteThumbnailURL(std::optional<QUrl> url);
    void setCurrentStepIndex(int index);
    void setState(State state);
    void setFailed(const QString &title, const QString &detail);
    void setProgress(std::optional<double> progress);
    void setStatusText(const QString &text);
    void setDetailText(const QString &text);
    void setSpeed(std::optional<double> speed);
    void setOutputURL(std::optional<QUrl> url);
    void setBlockers(const QList<SetupRequirement> &blockers);
    void setIsSuspended(bool suspended);
    void setIsWaitingForRender(bool waiting);
    void setFinishedAt(std::optional<QDateTime> date);
    void setDownload(ProcessGroupHandle process);

    void beginStage(const StageID &stage);
    void skipStage(const StageID &stage);
    void completeStages(int stepIndex);
    void failActiveStages();
    double weightedProgress(const QSet<StageID> &stages) const;

Q_SIGNALS:
    void titleChanged();
    void mediaIDChanged();
    void thumbnailURLChanged();
    void remoteThumbnailURLChanged();
    void stagesChanged();
    void currentStepIndexChanged();
    void stateChanged();
    void progressChanged();
    void statusTextChanged();
    void detailTextChanged();
    void speedChanged();
    void outputURLChanged();
    void blockersChanged();
    void isSuspendedChanged();
    void isWaitingForRenderChanged();
    void finishedAtChanged();
    void downloadChanged();

private:
    int stageIndex(const StageID &stage) const;
    // The positions in `stages` that belong to step `stepIndex`.
    std::pair<int, int> stageRangeOfStep(int stepIndex) const;

    QUuid m_id;
    QList<PipelineStep> m_steps;
    QDateTime m_createdAt;
    QString m_title;
    std::optional<QUuid> m_mediaID;
    std::optional<QUrl> m_thumbnailURL;
    std::optional<QUrl> m_remoteThumbnailURL;
    QList<JobStage> m_stages;
    int m_currentStepIndex = 0;
    State m_state = State::Queued;
    QString m_failureTitle;
    QString m_failureDetail;
    QString m_failureReached;
    std::optional<double> m_progress;
    QString m_statusText;
    QString m_detailText;
    QString m_notice;
    bool m_noticeIsWarning = false;
    std::optional<double> m_speed;
    std::optional<QUrl> m_outputURL;
    QList<SetupRequirement> m_blockers;
    bool m_isSuspended = false;
    bool m_isWaitingForRender = false;
    std::optional<QDateTime> m_finishedAt;
    ProcessGroupHandle m_download;
};

} // namespace pelko
