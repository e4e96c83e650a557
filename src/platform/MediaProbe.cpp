/*
 * Answers questions about a media file from its container and stream headers, without decoding a
 * picture. Each public function opens its own MediaStreams::Input and returns an empty, false or
 * zero answer when that fails. Only isPlayable() may go on to read packets, through
 * isStillPicture(), when the headers leave open whether a video stream is more than one picture.
 */
#include "platform/MediaProbe.h"

#include "platform/MediaStreams.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavcodec/avcodec.h>
#include <libavutil/display.h>
}

#include <cmath>

namespace pelko::MediaProbe {

// Fills the result step by step, so an early return keeps what is already known: an audio file
// still gets its duration.
Result probe(const QString &path)
{
    Result result;
    MediaStreams::Input input(path);
    if (!input.isOpen())
        return result;
    AVFormatContext *format = input.context();

    double seconds = 0;
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        seconds = double(format->duration) / AV_TIME_BASE;
    result.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;

    const int index = MediaStreams::firstVideoStream(format);
    if (index < 0)
        return result;
    const AVStream *stream = format->streams[index];
    const AVCodecParameters *codec = stream->codecpar;
    if (codec->width <= 0 || codec->height <= 0)
        return result;

    const double radians = MediaStreams::rotationDegrees(stream) * M_PI / 180.0;
    const double w = codec->width;
    const double h = codec->height;
    // The bounding box of the turned picture; quarter turns come out exact after rounding away
    // the floating-point dust.
    auto clean = [](double v) { return std::abs(v - std::round(v)) < 1e-6 ? std::round(v) : v; };
    // For 1920x1080 turned by 90 degrees the cosine is about 6e-17 rather than 0; rounding gives
    // exactly 1080x1920.
    const double shownW = clean(std::abs(w * std::cos(radians)) + std::abs(h * std::sin(radians)));
    const double shownH = clean(std::abs(w * std::sin(radians)) + std::abs(h * std::cos(radians)));
    result.pictureSize = QSizeF(shownW, shownH);

    // The average rate is preferred and r_frame_rate stands in when it is unset (0/0). 30000/1001
    // gives about 29.97.
    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        result.frameRate = float(av_q2d(rate));
    return result;
}

namespace {

// A picture under a video's name (a PNG called "clip.mp4") reads as a video stream of one
// frame and no duration: nothing to play. Only a file that says no duration is read, and
// only as far as its second picture.
bool isStillPicture(AVFormatContext *format, int videoStream)
{
    const AVStream *stream = format->streams[videoStream];
    const bool hasDuration = (format->duration != AV_NOPTS_VALUE && format->duration > 0)
                             || (stream->duration != AV_NOPTS_VALUE && stream->duration > 0);
    if (hasDuration || stream->nb_frames > 1)
        return false;
    AVPacket *packet = av_packet_alloc();
    if (!packet)
        return false;
    int pictures = 0;
    // Counts packets without decoding them. The limit of 64 covers packets of all streams, so a
    // sparse video stream cannot make this read the whole file. A lone picture gives one packet,
    // then the read fails and the count stays at 1.
    for (int read = 0; pictures < 2 && read < 64 && av_read_frame(format, packet) >= 0; ++read) {
        if (packet->stream_index == videoStream)
            ++pictures;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    return pictures < 2;
}

} // namespace

bool isPlayable(const QString &path)
{
    MediaStreams::Input input(path);
    if (!input.isOpen())
        return false;
    AVFormatContext *format = input.context();
    // Audio settles the answer first, so the still-picture check runs only for files without an
    // audio stream.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return true;
    }
    const int video = MediaStreams::firstVideoStream(format);
    return video >= 0 && !isStillPicture(format, video);
}

double displayRotation(const QString &path)
{
    MediaStreams::Input input(path);
    if (!input.isOpen())
        return 0;
    const int index = MediaStreams::firstVideoStream(input.context());
    return index < 0 ? 0 : MediaStreams::rotationDegrees(input.context()->streams[index]);
}

} // namespace pelko::MediaProbe
