/*
 * Opens a media file, takes the container's duration and the first real video stream's size and
 * rate, and closes it. Each value is set only when usable, so defaults mark what is unknown.
 */
#include "export/SourceProbe.h"

#include <QFile>

#include <cmath>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace pelko {

SourceFacts probeSource(const QString &path)
{
    SourceFacts facts;
    AVFormatContext *context = nullptr;
    // On failure libavformat frees the context itself, so nothing is left to close.
    if (avformat_open_input(&context, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return facts;
    if (avformat_find_stream_info(context, nullptr) >= 0) {
        // Counted in microseconds: 90500000 becomes 90.5. An unknown duration is negative and
        // fails the test.
        if (context->duration > 0)
            facts.duration = double(context->duration) / AV_TIME_BASE;
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            const AVStream *stream = context->streams[i];
            if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
                continue;
            qint64 width = stream->codecpar->width;
            qint64 height = stream->codecpar->height;
            size_t matrixSize = 0;
            const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &matrixSize);
            if (matrix && matrixSize >= 9 * sizeof(int32_t)) {
                const double rotation = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
                // A quarter turn either way swaps the sides, 1920x1080 becoming 1080x1920; a half
                // turn keeps them. A singular matrix gives NaN and is ignored.
                if (std::isfinite(rotation) && std::lround(std::abs(rotation)) % 180 == 90)
                    std::swap(width, height);
            }
            if (width > 0 && height > 0)
                facts.displaySize = PixelSize{width, height};
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            if (rate.num > 0 && rate.den > 0)
                facts.frameRate = av_q2d(rate);
            break;
        }
    }
    avformat_close_input(&context);
    return facts;
}

} // namespace pelko
