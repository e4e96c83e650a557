/*
 * Decodes one video frame near a given time and returns it as packed RGB bytes, scaled and turned
 * upright. decode() opens the file, seeks to a point before the time, feeds packets to the decoder
 * until a frame reaches it, then scales that frame in its stored orientation and hands the smaller
 * result to rotated(). Fatal errors go through fail(), which throws; the unique_ptr deleters
 * release the FFmpeg objects on that path too.
 */
#include "platform/CoverFrame.h"

#include "platform/MediaStreams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace pelko {
namespace {

struct CodecDeleter {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext *s) const { sws_freeContext(s); }
};

[[noreturn]] void fail(const QString &detail)
{
    throw CoverFrameError(QStringLiteral("无法读取视频画面"), QStringLiteral("cover_frame"), detail);
}

// Turns an RGB888 picture by a quarter-turn multiple, clockwise.
CoverFrame rotated(const CoverFrame &in, int quarterTurns)
{
    if (quarterTurns % 4 == 0)
        return in;
    CoverFrame out;
    const bool swap = quarterTurns % 2 != 0;
    out.width = swap ? in.height : in.width;
    out.height = swap ? in.width : in.height;
    out.bytesPerLine = out.width * 3;
    out.rgb.resize(qsizetype(out.bytesPerLine) * out.height);
    const auto *src = reinterpret_cast<const uchar *>(in.rgb.constData());
    auto *dst = reinterpret_cast<uchar *>(out.rgb.data());
    for (int y = 0; y < in.height; ++y) {
        for (int x = 0; x < in.width; ++x) {
            int nx = x, ny = y;
            // Maps each source pixel to its place in the turned picture. One quarter turn makes a
            // 4x2 picture 2x4 and moves its top-left pixel (0,0) to (1,0), the top right; three
            // turns move it to (0,3), the bottom left.
            switch (quarterTurns % 4) {
            case 1: nx = in.height - 1 - y; ny = x; break;
            case 2: nx = in.width - 1 - x; ny = in.height - 1 - y; break;
            case 3: nx = y; ny = in.width - 1 - x; break;
            }
            std::copy_n(src + qsizetype(y) * in.bytesPerLine + x * 3, 3, dst + qsizetype(ny) * out.bytesPerLine + nx * 3);
        }
    }
    return out;
}

} // namespace

CoverFrame CoverFrame::decode(const QString &path, double seconds, int maxSide)
{
    MediaStreams::Input input(path);
    if (!input.isOpen())
        fail(QStringLiteral("cannot open %1").arg(path));
    AVFormatContext *format = input.context();
    const int index = MediaStreams::firstVideoStream(format);
    if (index < 0)
        fail(QStringLiteral("no video stream in %1").arg(path));
    AVStream *stream = format->streams[index];

    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        fail(QStringLiteral("no decoder"));
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0)
        fail(QStringLiteral("decoder set-up failed"));
    decoder->thread_count = 0;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0)
        fail(QStringLiteral("decoder open failed"));

    const double target = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    if (target > 0) {
        // The seek counts in the stream's time base: 2.5 s at 1/90000 is 225000. BACKWARD asks for
        // a keyframe at or before that, since the frames after it need it to decode. When the seek
        // fails, decoding starts at the beginning and runs up to the target.
        const int64_t timestamp = int64_t(target / av_q2d(stream->time_base));
        if (av_seek_frame(format, index, timestamp, AVSEEK_FLAG_BACKWARD) >= 0)
            avcodec_flush_buffers(decoder.get());
    }

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> chosen;
    auto accept = [&]() -> bool {
        // Keeps the newest frame; done once one reaches the requested time.
        const int64_t pts = frame->best_effort_timestamp;
        // The clone holds its own reference to the pixel buffers, so they outlive the unref below.
        chosen.reset(av_frame_clone(frame.get()));
        av_frame_unref(frame.get());
        // A frame without a time stamp cannot be compared and is taken at once. The millisecond of
        // slack absorbs rounding: for a target of 3.0 a frame at 2.9995 will do.
        return pts == AV_NOPTS_VALUE || pts * av_q2d(stream->time_base) >= target - 0.001;
    };
    bool done = false;
    bool draining = false;
    while (!done) {
        if (!draining) {
            const int read = av_read_frame(format, packet.get());
            if (read < 0) {
                draining = true;
                // A null packet puts the decoder into draining, so it hands out the frames it held
                // back for reordering; without it the last frames of the file would be lost.
                avcodec_send_packet(decoder.get(), nullptr);
            } else {
                if (packet->stream_index == index)
                    avcodec_send_packet(decoder.get(), packet.get());
                av_packet_unref(packet.get());
            }
        }
        while (!done) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN))
                break;
            if (received < 0) { // end of stream or a decoding error
                done = true;
                break;
            }
            done = accept();
        }
        if (draining && !done)
            done = true;
    }
    if (!chosen || chosen->width <= 0 || chosen->height <= 0)
        fail(QStringLiteral("no frame decoded from %1").arg(path));

    const double rotation = MediaStreams::rotationDegrees(stream);
    const int quarterTurns = int(std::lround(rotation / 90.0)) % 4;
    const bool swap = quarterTurns % 2 != 0;
    const double shownW = swap ? chosen->height : chosen->width;
    const double shownH = swap ? chosen->width : chosen->height;
    // The 1.0 keeps small pictures from being enlarged. A 1920x1080 frame with a quarter turn
    // shows as 1080x1920; for maxSide 640 the scale is 1/3, the shown size 360x640, and the
    // scaler's output, still unturned, 640x360.
    const double scale = std::min({1.0, double(maxSide) / shownW, double(maxSide) / shownH});
    // Long thin pictures could round to zero: at 4000x2 and maxSide 100 the height comes to 0.05.
    const int outShownW = std::max(1, int(std::lround(shownW * scale)));
    const int outShownH = std::max(1, int(std::lround(shownH * scale)));
    const int outW = swap ? outShownH : outShownW;
    const int outH = swap ? outShownW : outShownH;

    std::unique_ptr<SwsContext, SwsDeleter> scaler(
        sws_getContext(chosen->width, chosen->height, AVPixelFormat(chosen->format), outW, outH, AV_PIX_FMT_RGB24,
                       SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!scaler)
        fail(QStringLiteral("no scaler for the pixel format"));
    CoverFrame upright;
    upright.width = outW;
    upright.height = outH;
    upright.bytesPerLine = outW * 3;
    upright.rgb.resize(qsizetype(upright.bytesPerLine) * outH);
    uint8_t *planes[1] = {reinterpret_cast<uint8_t *>(upright.rgb.data())};
    const int strides[1] = {upright.bytesPerLine};
    sws_scale(scaler.get(), chosen->data, chosen->linesize, 0, chosen->height, planes, strides);
    return rotated(upright, quarterTurns);
}

} // namespace pelko
