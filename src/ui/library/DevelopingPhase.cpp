/*
 * Reduces a job to one phase, with a progress where the phase has one, and derives the card's
 * texts, level and tint from it. The choice runs from the job as a whole to its current stage, and
 * lastly to whether it has a film id. The raw progress is stored as given; it is made finite and
 * clamped only when the percentage or level is read.
 */
#include "DevelopingPhase.h"

#include "common/Darkroom.h"
#include "pipeline/PipelineJob.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelko {

namespace {

// The current stage: the last active or failed one, else the first pending one.
const JobStage *currentStage(const QList<JobStage> &stages)
{
    // Searching from the end makes a later active stage win over an earlier failed one.
    for (auto it = stages.crbegin(); it != stages.crend(); ++it) {
        if (it->state == JobStage::State::Active || it->state == JobStage::State::Failed)
            return &*it;
    }
    for (const JobStage &stage : stages) {
        if (stage.state == JobStage::State::Pending)
            return &stage;
    }
    return nullptr;
}

double finiteFraction(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

} // namespace

DevelopingPhase DevelopingPhase::forJob(const PipelineJob *job)
{
    if (!job || job->state() == PipelineJob::State::Completed || job->hasDownloadVideoStep())
        return of(Kind::Finished);
    const double p = job->progress().value_or(0);
    const JobStage *stage = currentStage(job->stages());
    // A job with no active, failed or pending stage is treated as parsing and gets its phase from
    // the film id below.
    switch (stage ? stage->id.kind : StageKind::Parse) {
    case StageKind::Video:
    case StageKind::Audio:
        // Video and audio share one weighted figure over the download stages, rather than the
        // job's overall progress.
        return of(Kind::Downloading, job->weightedProgress(PipelineJob::downloadStageIDs()));
    case StageKind::Process:
        return of(Kind::Processing);
    case StageKind::Transcribe:
        return of(Kind::Listening, p);
    case StageKind::Translate:
        return of(Kind::Translating, p);
    case StageKind::Render:
        return of(Kind::Finished);
    case StageKind::Parse:
        break;
    }
    // Once a film id exists, parsing shows as processing, at full level; before that it shows as
    // reading, at level 0.
    return of(job->mediaID() ? Kind::Processing : Kind::Reading);
}

bool DevelopingPhase::hasProgress() const
{
    return kind == Kind::Downloading || kind == Kind::Listening || kind == Kind::Translating;
}

std::optional<QString> DevelopingPhase::title() const
{
    switch (kind) {
    case Kind::Downloading:
        return QCoreApplication::translate("Library", "下载");
    case Kind::Listening:
        return QCoreApplication::translate("Library", "语音识别");
    case Kind::Translating:
        return QCoreApplication::translate("Library", "翻译");
    default:
        return std::nullopt;
    }
}

// Truncation keeps 100% for a complete phase: 0.999 gives 99.
int DevelopingPhase::percent() const { return int(std::trunc(finiteFraction(progress) * 100)); }

QString DevelopingPhase::percentText() const { return QString::number(percent()) + QLatin1Char('%'); }

double DevelopingPhase::level() const
{
    if (hasProgress())
        return finiteFraction(progress);
    return kind == Kind::Processing ? 1.0 : 0.0;
}

QColor DevelopingPhase::glowTint() const
{
    switch (kind) {
    case Kind::Downloading:
    case Kind::Reading:
    case Kind::Processing:
        return Darkroom::makeColor(140 / 255.0, 179 / 255.0, 1.0);
    case Kind::Listening:
        return Darkroom::amber();
    default:
        return Darkroom::makeColor(1.0, 140 / 255.0, 0.6);
    }
}

bool DevelopingPhase::operator==(const DevelopingPhase &other) const
{
    if (kind != other.kind)
        return false;
    // The raw values are compared, so 1.0 and 1.5 differ although both show as 100%. Without
    // progress the stored number is ignored.
    return !hasProgress() || progress == other.progress;
}

} // namespace pelko
