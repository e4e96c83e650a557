#pragma once

#include "PlateContent.h"
#include "model/MediaSource.h"

namespace pelko {

class PipelineJob;

// The notices a finished online film's card lays over its cover: the running download of its
// video, or word that the site took the video down. Pure values, like the fix plates.
namespace Plates {

// What the card's notice reads of the film and the pipeline.
struct OnlineNoticeInputs {
    const PipelineJob *videoDownload = nullptr; // the film's queued, running or waiting video download
    bool isRemoved = false;                     // the film's online issue is "removed"
    MediaSource source = MediaSource::Web;
};

// The download plate while the video downloads, else the removed notice, else none.
PlateContent onlineNotice(const OnlineNoticeInputs &inputs);
// "正在下载视频" with the quality, the job's detail (or status) and its download progress.
PlateContent videoFetch(const PipelineJob &job);
// The site as the notices name it: "B 站" for bilibili, else the source's display name.
QString noticeSiteName(MediaSource source);

} // namespace Plates
} // namespace pelko
