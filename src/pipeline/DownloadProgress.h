#pragma once

#include "online/DownloadChoices.h"

#include <QString>

#include <optional>

namespace pelko {

class PipelineJob;

// One progress report of the downloader, as the pipeline reads it.
struct DownloadProgressReport {
    QString status; // "downloading", "finished" or another word of the downloader
    std::optional<qint64> downloadedBytes;
    std::optional<qint64> totalBytes;
    std::optional<double> speed; // bytes per second
    std::optional<qint64> eta;   // seconds
};

// Applies one report to the job: the active download stage, the fraction, speed and the
// status and detail lines ("45% · 剩 3:20", "1.2 MB / 2.4 MB · 300 kB/s").
void applyDownloadProgress(PipelineJob &job, const DownloadProgressReport &report, int partIndex, int partCount,
                           DownloadQuality quality);

// "约 N 秒" / "约 N 分钟" without the "约": whole seconds below a minute (at least 1), else
// minutes rounded up.
QString remainingTimeText(double seconds);

// The status and detail of a step's progress with its time left: "渲染 42%", "约 2 分钟".
void applyStepProgress(PipelineJob &job, const QString &label, double fraction);

} // namespace pelko
