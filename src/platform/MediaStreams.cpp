/*
 * Opens a regular file with libavformat, finds its picture track and works out how far that track
 * is turned for display. Input owns the format context and closes it in its destructor, so stream
 * pointers taken from it must not outlive it. Check isOpen() before calling firstVideoStream(),
 * which dereferences the context without a null test.
 */
#include "platform/MediaStreams.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>
#include <mutex>

#include <sys/stat.h>

namespace pelko::MediaStreams {

Input::Input(const QString &path)
{
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    const QByteArray local = path.toUtf8();
    // A named pipe, a socket or a device would block the open, or never end: only plain files
    // (and links to them) are media here.
    struct stat info {};
    if (::stat(local.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, local.constData(), nullptr, nullptr) < 0)
        return;
    if (avformat_find_stream_info(context, nullptr) < 0) {
        // avformat_open_input() frees the context itself when it fails; from here on closing it is
        // our job.
        avformat_close_input(&context);
        return;
    }
    m_context = context;
}

Input::~Input()
{
    if (m_context)
        avformat_close_input(&m_context);
}

int firstVideoStream(const AVFormatContext *format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream *stream = format->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

double rotationDegrees(const AVStream *stream)
{
    size_t size = 0;
    const uint8_t *matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(int32_t))
        return 0;
    const double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t *>(matrix));
    if (!std::isfinite(counterClockwise))
        return 0;
    // libav's angle is counter-clockwise: 90 gives -90 here and 270 below, while -90 gives 90 at
    // once.
    double clockwise = std::fmod(-counterClockwise, 360.0);
    if (clockwise < 0)
        clockwise += 360.0;
    // An angle of 1e-12 ends up just under 360 after the addition; it is folded to 0.
    if (std::abs(clockwise - 360.0) < 1e-9)
        clockwise = 0;
    return clockwise;
}

} // namespace pelko::MediaStreams
