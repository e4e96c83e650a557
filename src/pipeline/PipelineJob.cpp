/*
 * Holds the state of one job and signals its changes, and turns the stages of its steps into
 * progress figures. The constructor lays the stages of all steps end to end in one list, and the
 * stage methods find their place in it by id or by step position. Setters compare before they
 * store, so a repeated value causes no signal. beginStage() clears the progress, which from then
 * on is the fraction of the active stage, and weightedProgress() combines it with the finished
 * stages.
 */
#include "pipeline/PipelineJob.h"

#include <QCoreApplication>

#include <algorithm>

namespace pelko {

namespace {
// Stores the value and returns true only if it differs; the setters emit their signal on that
// answer.
template <typename T>
bool assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
} // namespace

PipelineJob::PipelineJob(QString title, QList<PipelineStep> steps, std::optional<QUuid> mediaID, QObject *parent)
    : QObject(parent), m_id(QUuid::createUuid()), m_steps(std::move(steps)),
      m_createdAt(QDateTime::currentDateTimeUtc()), m_title(std::move(title)), m_mediaID(mediaID),
      m_statusText(QCoreApplication::translate("Downloads", "等待中"))
{
    // Until a stage begins, the start time is the job's creation time.
    stageStartedAt = m_createdAt;
    // Reads m_steps, as the parameter was moved from in the initialiser list. The order of this
    // list is what stageRangeOfStep() counts on.
    for (const PipelineStep &step : m_steps)
        m_stages += stagesOf(step);
}

PipelineJob::~PipelineJob() = default;

const QSet<StageID> &PipelineJob::downloadStageIDs()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QSet<StageID> ids{StageKind::Video, StageKind::Audio, StageKind::Process};
    return ids;
}

double PipelineJob::stageWeight(const StageID &stage)
{
    // The three download weights add up to 1, so a full download maps straight onto 0 to 1. Any
    // other stage weighs 1, which cancels out when it is measured alone.
    switch (stage.kind) {
    case StageKind::Video: return 0.85;
    case StageKind::Audio: return 0.12;
    case StageKind::Process: return 0.03;
    default: return 1.0;
    }
}

const PipelineStep *PipelineJob::currentStep() const
{
    // Null for a job without steps. The index starts at 0, so a job still queued already reports
    // its first step.
    if (m_currentStepIndex < 0 || m_currentStepIndex >= m_steps.size())
        return nullptr;
    return &m_steps[m_currentStepIndex];
}

bool PipelineJob::isActive() const
{
    return m_state == State::Queued || m_state == State::Running || m_state == State::WaitingForSetup;
}

bool PipelineJob::hasRenderStep() const
{
    // Looks at all steps, not just the current one, so the answer holds from creation to the end.
    return std::any_of(m_steps.begin(), m_steps.end(), [](const PipelineStep &s) { return stepAs<steps::Render>(s); });
}

bool PipelineJob::hasDownloadVideoStep() const
{
    return std::any_of(m_steps.begin(), m_steps.end(),
                       [](const PipelineStep &s) { return stepAs<steps::DownloadVideo>(s); });
}

bool PipelineJob::hasRenderProgress() const
{
    // True only while a render is really producing a fraction: not while it waits its turn, nor
    // before the first figure arrives. A job at 0.4 of an earlier recognition step fails the step
    // test below.
    if (m_state != State::Running || m_isWaitingForRender || !m_progress)
        return false;
    const PipelineStep *step = currentStep();
    if (!step || !stepAs<steps::Render>(*step))
        return false;
    return std::any_of(m_stages.begin(), m_stages.end(), [](const JobStage &stage) {
        return stage.id.kind == StageKind::Render && stage.state == JobStage::State::Active;
    });
}

bool PipelineJob::isDownloadRunning() const
{
    return m_state == State::Running && m_download && !m_download->hasEnded();
}

void PipelineJob::setTitle(const QString &title)
{
    if (assign(m_title, title))
        Q_EMIT titleChanged();
}

void PipelineJob::setMediaID(std::optional<QUuid> id)
{
    if (assign(m_mediaID, id))
        Q_EMIT mediaIDChanged();
}

void PipelineJob::setThumbnailURL(std::optional<QUrl> url)
{
    if (assign(m_thumbnailURL, url))
        Q_EMIT thumbnailURLChanged();
}

void PipelineJob::setRemoteThumbnailURL(std::optional<QUrl> url)
{
    if (assign(m_remoteThumbnailURL, url))
        Q_EMIT remoteThumbnailURLChanged();
}

void PipelineJob::setCurrentStepIndex(int index)
{
    if (assign(m_currentStepIndex, index))
        Q_EMIT currentStepIndexChanged();
}

void PipelineJob::setState(State state)
{
    // Failed is let through even when already set, so a repeated failure signals again.
    if (m_state == state && state != State::Failed)
        return;
    m_state = state;
    // A notice describes a wait of the state being left, so it is dropped; stateChanged alone
    // tells of that.
    m_notice.clear();
    m_noticeIsWarning = false;
    // Failure texts last only as long as the Failed state; leaving it, as for a new run, clears
    // them.
    if (state != State::Failed) {
        m_failureTitle.clear();
        m_failureDetail.clear();
    }
    Q_EMIT stateChanged();
}

void PipelineJob::setFailed(const QString &title, const QString &detail)
{
    // A second failure with other texts still signals, since the texts are compared along with the
    // state.
    if (m_state == State::Failed && m_failureTitle == title && m_failureDetail == detail)
        return;
    // Set directly rather than through setState(), so the state and both texts change under a
    // single stateChanged.
    m_state = State::Failed;
    m_failureTitle = title;
    m_failureDetail = detail;
    Q_EMIT stateChanged();
}

void PipelineJob::setProgress(std::optional<double> progress)
{
    if (assign(m_progress, progress))
        Q_EMIT progressChanged();
}

void PipelineJob::setStatusText(const QString &text)
{
    if (assign(m_statusText, text))
        Q_EMIT statusTextChanged();
}

void PipelineJob::setNotice(const QString &text, bool isWarning)
{
    // An empty notice cannot be a warning: setNotice("", true) stores false, and on a job without
    // a notice it changes nothing.
    const bool warning = isWarning && !text.isEmpty();
    if (m_notice == text && m_noticeIsWarning == warning)
        return;
    m_notice = text;
    m_noticeIsWarning = warning;
    Q_EMIT statusTextChanged();
}

void PipelineJob::setDetailText(const QString &text)
{
    if (assign(m_detailText, text))
        Q_EMIT detailTextChanged();
}

void PipelineJob::setSpeed(std::optional<double> speed)
{
    if (assign(m_speed, speed))
        Q_EMIT speedChanged();
}

void PipelineJob::setOutputURL(std::optional<QUrl> url)
{
    if (assign(m_outputURL, url))
        Q_EMIT outputURLChanged();
}

void PipelineJob::setBlockers(const QList<SetupRequirement> &blockers)
{
    if (assign(m_blockers, blockers))
        Q_EMIT blockersChanged();
}

void PipelineJob::setIsSuspended(bool suspended)
{
    if (assign(m_isSuspended, suspended))
        Q_EMIT isSuspendedChanged();
}

void PipelineJob::setIsWaitingForRender(bool waiting)
{
    if (assign(m_isWaitingForRender, waiting))
        Q_EMIT isWaitingForRenderChanged();
}

void PipelineJob::setFinishedAt(std::optional<QDateTime> date)
{
    if (assign(m_finishedAt, date))
        Q_EMIT finishedAtChanged();
}

void PipelineJob::setDownload(ProcessGroupHandle process)
{
    if (m_download == process)
        return;
    m_download = std::move(process);
    Q_EMIT downloadChanged();
}

int PipelineJob::stageIndex(const StageID &stage) const
{
    // The first match wins when two steps share a stage id; -1 means the job has no such stage.
    for (int i = 0; i < m_stages.size(); ++i) {
        if (m_stages[i].id == stage)
            return i;
    }
    return -1;
}

void PipelineJob::beginStage(const StageID &stage)
{
    const int index = stageIndex(stage);
    // An unknown stage is ignored, and one already active keeps its progress and start time, so a
    // step may call this repeatedly.
    if (index < 0 || m_stages[index].state == JobStage::State::Active)
        return;
    // Beginning a stage implies that the ones before it are over. With video active, audio skipped
    // and process beginning, video becomes Done and audio stays Skipped.
    for (int i = 0; i < index; ++i) {
        if (m_stages[i].state != JobStage::State::Skipped)
            m_stages[i].state = JobStage::State::Done;
    }
    m_stages[index].state = JobStage::State::Active;
    Q_EMIT stagesChanged();
    // The old fraction belonged to the previous stage; kept, it would be counted towards the new
    // one.
    setProgress(std::nullopt);
    stageStartedAt = QDateTime::currentDateTimeUtc();
}

void PipelineJob::skipStage(const StageID &stage)
{
    const int index = stageIndex(stage);
    if (index < 0 || m_stages[index].state == JobStage::State::Skipped)
        return;
    m_stages[index].state = JobStage::State::Skipped;
    Q_EMIT stagesChanged();
}

std::pair<int, int> PipelineJob::stageRangeOfStep(int stepIndex) const
{
    // Sums the stage counts of the earlier steps. If the first step has three stages and the
    // second has one, step 0 gives {0, 3} and step 1 gives {3, 4}; the end is exclusive. A step
    // index past the last gives an empty range.
    int begin = 0;
    for (int i = 0; i < stepIndex && i < m_steps.size(); ++i)
        begin += int(stagesOf(m_steps[i]).size());
    const int count = stepIndex < m_steps.size() ? int(stagesOf(m_steps[stepIndex]).size()) : 0;
    return {begin, begin + count};
}

// Only the stages of the step that finished, by position: two steps with the same stage ids
// (a download and a video download, two identical translations) keep their own states.
void PipelineJob::completeStages(int stepIndex)
{
    const auto [begin, end] = stageRangeOfStep(stepIndex);
    bool changed = false;
    // The second bound keeps the index inside m_stages whatever the range says.
    for (int i = begin; i < end && i < m_stages.size(); ++i) {
        if (m_stages[i].state != JobStage::State::Skipped && m_stages[i].state != JobStage::State::Done) {
            m_stages[i].state = JobStage::State::Done;
            changed = true;
        }
    }
    if (changed)
        Q_EMIT stagesChanged();
}

void PipelineJob::failActiveStages()
{
    // Only active stages turn Failed; pending, done and skipped ones keep their state, and one
    // signal covers the whole pass.
    bool changed = false;
    for (JobStage &stage : m_stages) {
        if (stage.state == JobStage::State::Active) {
            stage.state = JobStage::State::Failed;
            changed = true;
        }
    }
    if (changed)
        Q_EMIT stagesChanged();
}

double PipelineJob::weightedProgress(const QSet<StageID> &stages) const
{
    double total = 0;
    double achieved = 0;
    double p = m_progress.value_or(0);
    // NaN and infinity count as 0, since std::clamp would let NaN through into the sum.
    p = std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0;
    for (const JobStage &stage : m_stages) {
        // Skipped stages leave the total as well, so the rest can still reach 1: with audio
        // skipped and only video done, the result is 0.85 / 0.88, about 0.97.
        if (!stages.contains(stage.id) || stage.state == JobStage::State::Skipped)
            continue;
        const double weight = stageWeight(stage.id);
        // Pending stages add to the total but not to the achieved part. Video done, audio active
        // at 0.5 and process pending give 0.85 + 0.06 = 0.91 of 1.
        total += weight;
        // A failed stage keeps its partial share, so the gauge stays where the work stopped
        // instead of falling back.
        if (stage.state == JobStage::State::Done)
            achieved += weight;
        else if (stage.state == JobStage::State::Active || stage.state == JobStage::State::Failed)
            achieved += weight * p;
    }
    // Avoids dividing by zero when no stage matches or all of them were skipped.
    return total > 0 ? achieved / total : 0;
}

} // namespace pelko
