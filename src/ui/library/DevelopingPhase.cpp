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
    for (auto it = stages.crbegin(); it != stages.crend(); ++it) {
        if (it->state == JobStage::State::active || it->state == JobStage::State::failed)
            return &*it;
    }
    for (const JobStage &stage : stages) {
        if (stage.state == JobStage::State::pending)
            return &stage;
    }
    return nullptr;
}

double finiteFraction(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

} // namespace

DevelopingPhase DevelopingPhase::forJob(const PipelineJob *job)
{
    if (!job || job->state() == PipelineJob::State::completed || job->hasDownloadVideoStep())
        return of(Kind::finished);
    const double p = job->progress().value_or(0);
    const JobStage *stage = currentStage(job->stages());
    const QString id = stage ? stage->id : QString();
    if (id == QLatin1String("video") || id == QLatin1String("audio"))
        return of(Kind::downloading, job->weightedProgress(PipelineJob::downloadStageIDs()));
    if (id == QLatin1String("process"))
        return of(Kind::processing);
    if (id == QLatin1String("transcribe"))
        return of(Kind::listening, p);
    if (id.startsWith(QLatin1String("translate")))
        return of(Kind::translating, p);
    if (id == QLatin1String("render"))
        return of(Kind::finished);
    return of(job->mediaID() ? Kind::processing : Kind::reading);
}

bool DevelopingPhase::hasProgress() const
{
    return kind == Kind::downloading || kind == Kind::listening || kind == Kind::translating;
}

std::optional<QString> DevelopingPhase::title() const
{
    switch (kind) {
    case Kind::downloading:
        return QCoreApplication::translate("Library", "下载");
    case Kind::listening:
        return QCoreApplication::translate("Library", "语音识别");
    case Kind::translating:
        return QCoreApplication::translate("Library", "翻译");
    default:
        return std::nullopt;
    }
}

int DevelopingPhase::percent() const { return int(std::trunc(finiteFraction(progress) * 100)); }

QString DevelopingPhase::percentText() const { return QString::number(percent()) + QLatin1Char('%'); }

double DevelopingPhase::level() const
{
    if (hasProgress())
        return finiteFraction(progress);
    return kind == Kind::processing ? 1.0 : 0.0;
}

QColor DevelopingPhase::glowTint() const
{
    switch (kind) {
    case Kind::downloading:
    case Kind::reading:
    case Kind::processing:
        return Darkroom::makeColor(140 / 255.0, 179 / 255.0, 1.0);
    case Kind::listening:
        return Darkroom::amber();
    default:
        return Darkroom::makeColor(1.0, 140 / 255.0, 0.6);
    }
}

bool DevelopingPhase::operator==(const DevelopingPhase &other) const
{
    if (kind != other.kind)
        return false;
    return !hasProgress() || progress == other.progress;
}

} // namespace pelko
