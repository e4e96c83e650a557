/*
 * Turns progress numbers into what a job shows: its stage, fraction, speed and two lines of text.
 * Downloads and other steps have separate paths, since a download brings its own speed and time
 * left while a step's time left is worked out from the time already spent. Step reports are first
 * queued to the application object's thread and dropped there if the job has moved on.
 */
#include "pipeline/DownloadProgress.h"

#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "common/TextFormat.h"

#include <QCoreApplication>
#include <QPointer>

#include <cmath>

namespace pelko {
namespace {
QString tr(const char *text) { return QCoreApplication::translate("Downloads", text); }
} // namespace

void applyDownloadProgress(PipelineJob &job, const DownloadProgressReport &report, int partIndex, int partCount,
                           DownloadQuality quality)
{
    // An audio-only download keeps the stage it is already in.
    if (quality != DownloadQuality::AudioOnly) {
        // A single part holds picture and sound together, so no audio stage will follow.
        if (partCount <= 1)
            job.skipStage(StageKind::Audio);
        StageKind stage;
        // Only the end of the last part leads to processing. With two parts, "finished" on part 1
        // stays in Video, part 2 moves to Audio, and "finished" on part 2 moves to Process.
        if (report.status == QLatin1String("finished") && partIndex >= partCount)
            stage = StageKind::Process;
        else
            stage = partIndex < 2 ? StageKind::Video : StageKind::Audio;
        job.beginStage(stage);
    }
    if (report.status != QLatin1String("downloading")) {
        job.setProgress(std::nullopt);
        job.setSpeed(std::nullopt);
        job.setStatusText(tr("处理中"));
        job.setDetailText(QString());
        return;
    }
    std::optional<double> fraction;
    // A total of zero would divide by zero. The total may be an estimate that is too low, so 120
    // of 100 bytes is held at 1.0.
    if (report.downloadedBytes && report.totalBytes && *report.totalBytes > 0)
        fraction = std::min(double(*report.downloadedBytes) / double(*report.totalBytes), 1.0);
    job.setProgress(fraction);
    job.setSpeed(report.speed);
    const double overall = job.weightedProgress(PipelineJob::downloadStageIDs());
    // The percentage shown is the weighted one over the download stages; this part's own fraction
    // only decides whether there is one to show.
    QString status = fraction ? QStringLiteral("%1%").arg(int(overall * 100)) : tr("下载中");
    if (report.eta && *report.eta > 0)
        status += tr(" · 剩 %1").arg(formatPlaybackTime(double(*report.eta)));
    job.setStatusText(status);
    QStringList parts;
    if (report.downloadedBytes) {
        QString size = formatByteCount(*report.downloadedBytes);
        if (report.totalBytes)
            size += QStringLiteral(" / ") + formatByteCount(*report.totalBytes);
        parts << size;
    }
    if (report.speed && std::isfinite(*report.speed))
        parts << formatByteCount(qint64(*report.speed)) + QStringLiteral("/s");
    job.setDetailText(parts.join(QStringLiteral(" · ")));
}

QString remainingTimeText(double seconds)
{
    // An unknown time becomes 0 and so reads as one second.
    if (!std::isfinite(seconds))
        seconds = 0;
    if (seconds < 60)
        return tr("%1 秒").arg(std::max<qint64>(1, qint64(seconds)));
    // 61 seconds give 2 minutes. The cap keeps the cast to qint64 in range.
    return tr("%1 分钟").arg(qint64(std::ceil(std::min(seconds, 1e12) / 60)));
}

void applyStepProgress(PipelineJob &job, const QString &label, double fraction)
{
    if (!std::isfinite(fraction))
        return;
    job.setProgress(fraction);
    job.setStatusText(QStringLiteral("%1 %2%").arg(label).arg(int(std::clamp(fraction, 0.0, 1.0) * 100)));
    // Very early the elapsed time says little about the rest, and a fraction of 0 would divide by
    // zero. At 0.25 after 30 seconds the rest is 0.75 * 30 / 0.25 = 90 seconds, shown as 2
    // minutes.
    if (fraction > 0.03 && fraction < 1) {
        const double elapsed = job.stageStartedAt.msecsTo(QDateTime::currentDateTimeUtc()) / 1000.0;
        const double remaining = (1 - fraction) * elapsed / fraction;
        job.setDetailText(tr("约 %1").arg(remainingTimeText(remaining)));
    } else {
        job.setDetailText(QString());
    }
}

void PipelineCoordinator::reportStepProgress(const std::shared_ptr<PipelineJob> &job, int stepIndex, const QString &label,
                                             double fraction)
{
    // A weak pointer, so a queued report does not keep a finished job alive.
    std::weak_ptr<PipelineJob> weak = job;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [weak, stepIndex, label, fraction] {
        auto job = weak.lock();
        // Checked on arrival, not when sent: in between, the job may have stopped or gone to its
        // next step, whose progress an old report would overwrite.
        if (!job || job->state() != PipelineJob::State::Running || job->currentStepIndex() != stepIndex)
            return;
        applyStepProgress(*job, label, fraction);
    }, Qt::QueuedConnection);
}

} // namespace pelko
