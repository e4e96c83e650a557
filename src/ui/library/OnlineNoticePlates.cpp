/*
 * Builds the plates for an online film from plain values. onlineNotice() chooses between them and
 * videoFetch() fills in the one for a running download; when neither case applies, a default plate
 * of kind None comes back and nothing is shown.
 */
#include "OnlineNoticePlates.h"

#include "online/DownloadFormats.h"
#include "pipeline/PipelineJob.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace pelko::Plates {

namespace {

// The online notices share their texts with the player's.
QString playerText(const char *text) { return QCoreApplication::translate("Player", text); }

} // namespace

QString noticeSiteName(MediaSource source)
{
    return source == MediaSource::Bilibili ? playerText("B 站") : MediaSources::displayName(source);
}

PlateContent videoFetch(const PipelineJob &job)
{
    PlateContent content;
    content.kind = PlateContent::Kind::VideoFetch;
    content.title = playerText("正在下载视频");
    // The quality is known only when the job's first step is a video download; with no steps or
    // another first step, the detail text stands alone.
    const PipelineStep *first = job.steps().isEmpty() ? nullptr : &job.steps().first();
    if (const auto *video = first ? stepAs<steps::DownloadVideo>(*first) : nullptr) {
        const QString progressText = job.detailText().isEmpty() ? job.statusText() : job.detailText();
        content.detail = DownloadFormats::title(video->request.quality) + QStringLiteral(" · ") + progressText;
    } else {
        content.detail = job.detailText();
    }
    const double progress = job.weightedProgress(PipelineJob::downloadStageIDs());
    content.showsProgress = true;
    // std::clamp passes NaN through, so non-finite progress becomes 0 first; 1.2 becomes 1.
    content.progress = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
    content.buttons = {{PlateContent::Action::StopVideoDownload, playerText("停止"), false}};
    return content;
}

PlateContent onlineNotice(const OnlineNoticeInputs &inputs)
{
    // A download in progress hides the removed notice, even when both apply.
    if (inputs.videoDownload)
        return videoFetch(*inputs.videoDownload);
    if (!inputs.isRemoved)
        return {};
    PlateContent content;
    content.kind = PlateContent::Kind::VideoRemoved;
    content.title = playerText("视频已下架");
    content.detail = QCoreApplication::translate("Player", "%1上已删除或设为私享").arg(noticeSiteName(inputs.source));
    return content;
}

} // namespace pelko::Plates
