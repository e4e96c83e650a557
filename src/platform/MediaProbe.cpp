#include "platform/MediaProbe.h"

#include "platform/MediaStreams.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <cmath>

namespace pelko::MediaProbe {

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
    const double shownW = clean(std::abs(w * std::cos(radians)) + std::abs(h * std::sin(radians)));
    const double shownH = clean(std::abs(w * std::sin(radians)) + std::abs(h * std::cos(radians)));
    result.pictureSize = QSizeF(shownW, shownH);

    AVRational rate = stream->avg_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        result.frameRate = float(av_q2d(rate));
    return result;
}

bool isPlayable(const QString &path)
{
    MediaStreams::Input input(path);
    if (!input.isOpen())
        return false;
    const AVFormatContext *format = input.context();
    if (MediaStreams::firstVideoStream(format) >= 0)
        return true;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return true;
    }
    return false;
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
