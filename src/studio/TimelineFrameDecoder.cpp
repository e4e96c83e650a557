/*
 * Decodes single small pictures out of a video with FFmpeg. The constructor opens the file, picks
 * its first video stream and readies a decoder; if a step fails, the object stays closed and gives
 * null images. Each request then seeks back to a key frame, feeds packets to the decoder until a
 * frame is close enough, and passes that frame through scaling and rotation. Demuxer position,
 * decoder and scaler carry over from one request to the next, which is why calls mustn't run at
 * the same time.
 */
#include "studio/TimelineFrameDecoder.h"

#include "platform/MediaStreams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pelko {
namespace {

// Past this many frames after the key frame the picture is taken as it is: a film with key
// frames far apart would otherwise decode seconds of pictures for one thumbnail.
constexpr int maximumFramesAfterKey = 48;

} // namespace

// Owns the decoder, packet, frame and scaler, while `stream` merely points into the input's
// context. `open` may give up half-way; the FFmpeg free functions accept what is still null, and
// `input` outlives the destructor's body.
struct TimelineFrameDecoder::Impl {
    explicit Impl(const QString &path) : input(path) {}
    ~Impl()
    {
        if (scaler)
            sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
    }

    bool open();
    QImage scaled(const AVFrame *picture);

    MediaStreams::Input input;
    int index = -1;
    AVStream *stream = nullptr;
    AVCodecContext *decoder = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    SwsContext *scaler = nullptr;
    // Source width, height and pixel format, then output width and height, of the current scaler.
    int scalerKey[5] = {0, 0, -1, 0, 0};
    int quarterTurns = 0;
    double timeBase = 0;
    double start = 0;
};

bool TimelineFrameDecoder::Impl::open()
{
    if (!input.isOpen())
        return false;
    AVFormatContext *format = input.context();
    index = MediaStreams::firstVideoStream(format);
    if (index < 0)
        return false;
    stream = format->streams[index];
    // Lets the demuxer drop packets of the other streams instead of handing them over.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return false;
    decoder = avcodec_alloc_context3(codec);
    if (!decoder || avcodec_parameters_to_context(decoder, stream->codecpar) < 0)
        return false;
    // Slices only: frame threads would hold each picture back by a frame per thread.
    decoder->thread_count = 2;
    decoder->thread_type = FF_THREAD_SLICE;
    if (avcodec_open2(decoder, codec, nullptr) < 0)
        return false;
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    timeBase = av_q2d(stream->time_base);
    // Some streams don't begin at zero. Asked times do, so this is added when seeking and
    // subtracted from frame times.
    start = stream->start_time != AV_NOPTS_VALUE ? double(stream->start_time) * timeBase : 0;
    // Whole quarter turns, so 270 degrees becomes 3; an odd number means width and height trade
    // places.
    quarterTurns = int(std::lround(MediaStreams::rotationDegrees(stream) / 90.0)) % 4;
    // The time base must be positive because `picture` divides by it.
    return packet && frame && timeBase > 0;
}

// Fits the picture in the orientation it is shown in, then swaps the sides back, since the scaler
// works before the rotation. A 1920 × 1080 picture with one quarter turn is shown as 1080 × 1920;
// the scale is 90 / 1920, the shown size 51 × 90, and the scaler's output 90 × 51.
QImage TimelineFrameDecoder::Impl::scaled(const AVFrame *picture)
{
    if (picture->width <= 0 || picture->height <= 0)
        return {};
    const bool swap = quarterTurns % 2 != 0;
    const double shownW = swap ? picture->height : picture->width;
    const double shownH = swap ? picture->width : picture->height;
    // The 1.0 keeps small pictures at their own size instead of enlarging them.
    const double scale = std::min({1.0, maximumWidth / shownW, maximumHeight / shownH});
    const int outShownW = std::max(1, int(std::lround(shownW * scale)));
    const int outShownH = std::max(1, int(std::lround(shownH * scale)));
    const int outW = swap ? outShownH : outShownW;
    const int outH = swap ? outShownW : outShownH;
    const int key[5] = {picture->width, picture->height, picture->format, outW, outH};
    // Frames of one film mostly share a shape, so the scaler is rebuilt just when a size or the
    // format changes, or when the last attempt to build it failed.
    if (!scaler || !std::equal(std::begin(key), std::end(key), std::begin(scalerKey))) {
        if (scaler)
            sws_freeContext(scaler);
        scaler = sws_getContext(picture->width, picture->height, AVPixelFormat(picture->format), outW, outH,
                                AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        std::copy(std::begin(key), std::end(key), std::begin(scalerKey));
        if (!scaler)
            return {};
    }
    // Format_ARGB32 is B, G, R, A in memory on a little-endian machine: libswscale's BGRA.
    QImage image(outW, outH, QImage::Format_ARGB32);
    uint8_t *planes[1] = {image.bits()};
    const int strides[1] = {int(image.bytesPerLine())};
    if (sws_scale(scaler, picture->data, picture->linesize, 0, picture->height, planes, strides) <= 0)
        return {};
    image = std::move(image).convertToFormat(QImage::Format_RGB32);
    if (quarterTurns != 0)
        image = image.transformed(QTransform().rotate(90.0 * quarterTurns));
    return image;
}

TimelineFrameDecoder::TimelineFrameDecoder(const QString &path) : m_impl(std::make_unique<Impl>(path))
{
    // A null `m_impl` is the one sign of a failed open, and it releases whatever was opened so
    // far.
    if (!m_impl->open())
        m_impl.reset();
}

TimelineFrameDecoder::~TimelineFrameDecoder() = default;

bool TimelineFrameDecoder::isOpen() const
{
    return m_impl != nullptr;
}

// Seeks, then alternates between feeding one packet and taking out all frames it yields. It
// returns at the first frame that is near enough, at the frame limit, or when the decoder ends,
// and then with the last frame seen.
QImage TimelineFrameDecoder::picture(double seconds)
{
    if (!m_impl)
        return {};
    Impl &d = *m_impl;
    const double target = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    const auto timestamp = std::int64_t((target + d.start) / d.timeBase);
    // When no seek to the time is possible, the start of the stream is tried, and decoding goes on
    // from wherever the demuxer then stands.
    if (av_seek_frame(d.input.context(), d.index, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
        av_seek_frame(d.input.context(), d.index, std::int64_t(d.start / d.timeBase), AVSEEK_FLAG_BACKWARD);
    // Drops frames left from the previous position, and lets a decoder that was drained by an
    // earlier request accept packets again.
    avcodec_flush_buffers(d.decoder);

    int decoded = 0;
    bool draining = false;
    AVFrame *latest = nullptr; // the newest frame, for a time past the last picture
    // Scales before freeing, because the picture passed in may be `latest` itself.
    const auto finish = [&latest, &d](const AVFrame *picture) {
        QImage image = picture ? d.scaled(picture) : QImage();
        av_frame_free(&latest);
        return image;
    };
    while (true) {
        if (!draining) {
            const int read = av_read_frame(d.input.context(), d.packet);
            if (read < 0) {
                draining = true;
                // The null packet tells the decoder that no more follow, so it gives out the
                // frames it still holds.
                avcodec_send_packet(d.decoder, nullptr);
            } else {
                if (d.packet->stream_index == d.index)
                    avcodec_send_packet(d.decoder, d.packet);
                av_packet_unref(d.packet);
            }
        }
        // A packet may yield no frame or several, so frames are taken until the decoder asks for
        // more input.
        while (true) {
            const int received = avcodec_receive_frame(d.decoder, d.frame);
            if (received == AVERROR(EAGAIN))
                break;
            if (received < 0) // the end, or a decoder that gave up
                return finish(latest);
            ++decoded;
            const std::int64_t pts = d.frame->best_effort_timestamp;
            // A frame without a timestamp counts as being at the target and is taken at once.
            const double time = pts == AV_NOPTS_VALUE ? target : double(pts) * d.timeBase - d.start;
            // For a target of 20 s, a key frame at 19.3 s is taken directly. From one at 15 s at
            // 24 frames a second, 19 s is too far, and the 48th frame, near 17 s, is taken.
            if (time >= target - tolerance || decoded >= maximumFramesAfterKey) {
                QImage image = finish(d.frame);
                av_frame_unref(d.frame);
                return image;
            }
            av_frame_free(&latest);
            // A new reference to the frame's data; the one before it was released first, so one
            // spare frame is held at a time.
            latest = av_frame_clone(d.frame);
            av_frame_unref(d.frame);
        }
    }
}

} // namespace pelko
