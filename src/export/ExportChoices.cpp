/*
 * Maps an encoder choice to its FFmpeg arguments; every value but X264 gets the h264_videotoolbox
 * set.
 */
#include "export/ExportChoices.h"

#include "common/RawValue.h"

namespace pelko {

QStringList ffmpegVideoArguments(VideoEncoder encoder)
{
    if (encoder == VideoEncoder::X264)
        return {"-c:v", "libx264", "-preset", "medium", "-crf", "20"};
    return {"-c:v", "h264_videotoolbox", "-q:v", "65", "-allow_sw", "1"};
}

} // namespace pelko
