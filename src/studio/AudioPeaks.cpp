/*
 * Reduces a film's first audio track to one peak value per 160 samples at 8 kHz. AudioPeaks::read
 * asks plannedStretches how to split the track, runs one StretchReader per stretch, joins their
 * raw windows in track order and normalises once at the end. Each StretchReader opens the file for
 * itself, decodes, resamples to mono float and passes the samples inside its stretch to a Reducer,
 * so the threads share no decoder state. If any of several stretches fails, the whole track is
 * read again in a single pass.
 */
#include "studio/AudioPeaks.h"

#include "async/MainThread.h"
#include "platform/MediaStreams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <QLoggingCategory>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>
#include <thread>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcAudioPeaks, "pelko.studio.peaks")

namespace pelko {
namespace {

// FFmpeg's free functions take the address of a pointer and set it to null. The deleters here pass
// the address of their own parameter, which suits unique_ptr, as it has already given the pointer
// up.
struct CodecDeleter {
    void operator()(AVCodecContext *c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame *f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket *p) const { av_packet_free(&p); }
};
struct ResamplerDeleter {
    void operator()(SwrContext *s) const { swr_free(&s); }
};

// Picks by container order, not by FFmpeg's choice of best stream. Planning and reading both call
// this, so that the lengths and the samples belong to the same track; -1 means there is no sound.
int firstAudioStream(const AVFormatContext *format)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return int(i);
    }
    return -1;
}

// How long the track says it is, in 8 kHz samples, and how far short of that a complete read
// may end; none when the container only guesses (from the bit rate).
struct ExpectedLength {
    std::int64_t samples = 0;
    std::int64_t slack = 0;
};

// The stream's own duration is preferred and gets 2 % of slack, the container's gets 10 %. The
// slack is never below one second: a 600 s stream gives 4,800,000 samples and about 96,000 of
// slack (12 s), while a 20 s one gets 8,000 instead of 3,200.
std::optional<ExpectedLength> expectedLength(const AVFormatContext *format, const AVStream *stream)
{
    if (format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE)
        return std::nullopt;
    double seconds = 0;
    double share = 0;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
        seconds = double(stream->duration) * av_q2d(stream->time_base);
        share = 0.02;
    } else if (format->duration != AV_NOPTS_VALUE && format->duration > 0) {
        // The container's length may include a longer picture track.
        seconds = double(format->duration) / AV_TIME_BASE;
        share = 0.10;
    }
    // Written as a negation so that a NaN is refused too, before the conversion to an integer. It
    // also catches the case where neither duration was known and seconds stayed 0.
    if (!(seconds > 0) || !std::isfinite(seconds))
        return std::nullopt;
    ExpectedLength length;
    length.samples = std::int64_t(seconds * AudioPeaks::sampleRate);
    length.slack = std::max<std::int64_t>(AudioPeaks::sampleRate, std::int64_t(length.samples * share));
    return length;
}

// The raw (capped, not normalised) window values of one stretch of the track.
struct Stretch {
    std::int64_t first = 0; // a multiple of the window
    std::int64_t end = -1;  // -1: to the end of the track
    bool checksLength = false;
};

// Reads one stretch with its own demuxer, decoder and resampler. An object serves for one run():
// the position, the end flag and the collected windows are not reset.
class StretchReader {
public:
    StretchReader(const QString &path, Stretch stretch, CancelToken token, const AudioPeaks::Progress &progress)
        : m_path(path), m_stretch(stretch), m_token(std::move(token)), m_progress(progress)
    {
    }

    // Window values of the stretch; none on any failure or cancellation.
    std::optional<QList<float>> run();

private:
    bool openResampler(const AVFrame *frame);
    // Resamples `frame` (null: drains) and feeds the samples that fall in the stretch.
    bool convert(const AVFrame *frame);
    void feed(const float *samples, int count);

    QString m_path;
    Stretch m_stretch;
    CancelToken m_token;
    AudioPeaks::Progress m_progress;

    std::unique_ptr<SwrContext, ResamplerDeleter> m_resampler;
    // The input rate, format and layout that the current resampler was built for. convert()
    // compares each frame with them, as a track may change its format midway.
    int m_resamplerRate = 0;
    int m_resamplerFormat = -1;
    AVChannelLayout m_resamplerLayout{};
    // Grows to the largest output asked for and is reused between frames.
    std::vector<float> m_buffer;
    std::int64_t m_position = -1; // global 8 kHz index of the next resampled sample
    // The stream's first timestamp in seconds. It is subtracted from frame times so that index 0
    // means the start of the track in every stretch, even when the timestamps don't begin at zero.
    double m_streamStart = 0;
    double m_timeBase = 0;
    bool m_reachedEnd = false;
    AudioPeaks::Reducer m_windows;
    QList<float> m_values;
};

// Builds a resampler from this frame's format to 8 kHz mono float. A frame without a usable
// channel layout gets FFmpeg's default for its channel count, at least one channel.
bool StretchReader::openResampler(const AVFrame *frame)
{
    AVChannelLayout in{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&in, std::max(1, frame->ch_layout.nb_channels));
    else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0)
        return false;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    SwrContext *made = nullptr;
    const int status = swr_alloc_set_opts2(&made, &mono, AV_SAMPLE_FMT_FLT, AudioPeaks::sampleRate, &in,
                                           AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&m_resamplerLayout);
    // The member takes over whatever the local layout owns, which is why the old layout is
    // released just before and the local one is not released here.
    m_resamplerLayout = in;
    m_resampler.reset(made);
    if (status < 0 || !made || swr_init(made) < 0) {
        m_resampler.reset();
        return false;
    }
    m_resamplerRate = frame->sample_rate;
    m_resamplerFormat = frame->format;
    return true;
}

// Clips a block of resampled samples to the stretch and advances the position by the whole block,
// dropped samples included. With a stretch from 1,200,000 and a block of 1,500 at 1,199,000, the
// first 1,000 are dropped and 500 reach the reducer.
void StretchReader::feed(const float *samples, int count)
{
    std::int64_t begin = 0;
    std::int64_t end = count;
    if (m_position < m_stretch.first)
        begin = std::min<std::int64_t>(count, m_stretch.first - m_position);
    if (m_stretch.end >= 0 && m_position + count > m_stretch.end) {
        end = std::max<std::int64_t>(begin, m_stretch.end - m_position);
        m_reachedEnd = true;
    }
    if (end > begin)
        m_windows.feed(samples + begin, std::size_t(end - begin));
    m_position += count;
    if (m_stretch.end >= 0 && m_position >= m_stretch.end)
        m_reachedEnd = true;
}

bool StretchReader::convert(const AVFrame *frame)
{
    if (frame && (!m_resampler || frame->sample_rate != m_resamplerRate || frame->format != m_resamplerFormat ||
                  av_channel_layout_compare(&frame->ch_layout, &m_resamplerLayout) != 0)) {
        if (frame->sample_rate <= 0 || !openResampler(frame))
            return false;
    }
    // No frame has arrived yet, so there is nothing to drain. A track that decodes to no samples
    // thus ends with empty windows, not with a failure here.
    if (!m_resampler)
        return true;
    const uint8_t *planes[AV_NUM_DATA_POINTERS] = {};
    const uint8_t **in = frame ? const_cast<const uint8_t **>(frame->extended_data) : nullptr;
    int inCount = frame ? frame->nb_samples : 0;
    if (m_position < 0) {
        // The first sound after a seek tells where the stretch is. It is fed from an input
        // sample that falls on the 8 kHz grid, so that the samples come out at the very
        // times a read from the start gives.
        const std::int64_t pts = frame ? frame->best_effort_timestamp : AV_NOPTS_VALUE;
        // Without a timestamp the place after a seek is unknown, so the stretch fails and read()
        // falls back to a single pass. Draining before any sample was placed ends here too.
        if (pts == AV_NOPTS_VALUE)
            return false;
        const std::int64_t rate = frame->sample_rate;
        const std::int64_t inStart = std::llround((double(pts) * m_timeBase - m_streamStart) * double(rate));
        // Every period-th input sample coincides with an 8 kHz sample. At 44,100 Hz the period is
        // 441: a frame starting at input sample 1,000 skips 323 to reach 1,323, which is output
        // sample 240. The doubled remainder keeps skip in 0 … period - 1 for a negative start as
        // well.
        const std::int64_t period = rate / std::gcd(rate, std::int64_t(AudioPeaks::sampleRate));
        const std::int64_t skip = ((period - inStart % period) % period + period) % period;
        // The frame ends before the next grid point; the position stays unset and the next frame
        // is tried.
        if (skip >= inCount)
            return true;
        const int bytes = av_get_bytes_per_sample(AVSampleFormat(frame->format));
        const bool planar = av_sample_fmt_is_planar(AVSampleFormat(frame->format));
        const int channels = std::max(1, frame->ch_layout.nb_channels);
        if (bytes <= 0 || (planar && channels > AV_NUM_DATA_POINTERS))
            return false;
        const int planeCount = planar ? channels : 1;
        // Planar audio has one plane per channel, so each moves by skip samples; interleaved audio
        // has a single plane in which a step covers all channels.
        for (int i = 0; i < planeCount; ++i)
            planes[i] = frame->extended_data[i] + skip * bytes * (planar ? 1 : channels);
        in = planes;
        inCount -= int(skip);
        m_position = (inStart + skip) * AudioPeaks::sampleRate / rate;
        if (m_position > m_stretch.first)
            return false; // the seek went past the stretch's start
    }
    // swr_get_out_samples gives an upper bound for this input including what the resampler holds
    // back. The floor of 256 leaves room to drain and also replaces a negative error result.
    const int room = std::max(swr_get_out_samples(m_resampler.get(), inCount), 256);
    if (m_buffer.size() < std::size_t(room))
        m_buffer.resize(std::size_t(room));
    while (true) {
        uint8_t *out[1] = {reinterpret_cast<uint8_t *>(m_buffer.data())};
        const int made = swr_convert(m_resampler.get(), out, room, in, inCount);
        if (made < 0)
            return false;
        feed(m_buffer.data(), made);
        // A frame is taken whole in one call; draining goes on until nothing is left.
        if (frame || made == 0)
            return true;
    }
}

// Opens, seeks, decodes and drains in that order, and gives the raw windows only when the stretch
// was read to its end. Normalising is left to read(), which alone sees the whole track.
std::optional<QList<float>> StretchReader::run()
{
    MediaStreams::Input input(m_path);
    if (!input.isOpen())
        return std::nullopt;
    AVFormatContext *format = input.context();
    const int index = firstAudioStream(format);
    if (index < 0)
        return std::nullopt;
    AVStream *stream = format->streams[index];
    m_timeBase = av_q2d(stream->time_base);
    m_streamStart = stream->start_time != AV_NOPTS_VALUE ? double(stream->start_time) * m_timeBase : 0;
    // Lets the demuxer drop the packets of other streams, such as the picture, instead of
    // returning them.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;

    const AVCodec *codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return std::nullopt;
    std::unique_ptr<AVCodecContext, CodecDeleter> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), stream->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return std::nullopt;

    if (m_stretch.first > 0) {
        // A little before the stretch, so that the resampler has settled when it begins.
        const double seconds = std::max(0.0, double(m_stretch.first) / AudioPeaks::sampleRate - 0.25);
        // The track's start time is added back because seeking works in the stream's own
        // timestamps. The backward flag asks for a point at or before the target; convert()
        // refuses a landing past the stretch's start.
        const auto timestamp = std::int64_t((seconds + m_streamStart) / m_timeBase);
        if (av_seek_frame(format, index, timestamp, AVSEEK_FLAG_BACKWARD) < 0)
            return std::nullopt;
        avcodec_flush_buffers(decoder.get());
    } else {
        // Reading from the beginning needs no timestamp: the first decoded sample counts as index
        // 0.
        m_position = 0;
    }

    std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
    if (!packet || !frame)
        return std::nullopt;
    // Takes out every frame the decoder has ready, so that it can accept the next packet. False
    // means that convert() failed, which ends the stretch; decoding errors don't.
    const auto receive = [&]() -> bool {
        while (true) {
            const int received = avcodec_receive_frame(decoder.get(), frame.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return true; // a damaged packet; the decoder goes on with the next
            const bool converted = convert(frame.get());
            av_frame_unref(frame.get());
            if (!converted)
                return false;
        }
    };
    double reported = 0;
    while (!m_reachedEnd) {
        if (m_token.isCancelled())
            return std::nullopt;
        const int read = av_read_frame(format, packet.get());
        if (read == AVERROR_EOF)
            break;
        if (read < 0) {
            qCDebug(lcAudioPeaks) << "reading stopped early:" << read << m_path;
            return std::nullopt;
        }
        if (packet->stream_index == index)
            avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        if (!receive())
            return std::nullopt;
        // Reports at most once per further second of sound, and not before the position is known.
        if (m_progress && m_position > 0 && m_position / double(AudioPeaks::sampleRate) >= reported + 1.0) {
            reported = m_position / double(AudioPeaks::sampleRate);
            m_progress(reported);
        }
    }
    // Only a read that ran to the end of the file needs this: the null packet makes the decoder
    // hand out its delayed frames, then convert(nullptr) empties the resampler. The order matters,
    // since those frames still pass through the resampler.
    if (!m_reachedEnd) {
        avcodec_send_packet(decoder.get(), nullptr);
        if (!receive() || !convert(nullptr))
            return std::nullopt;
    }
    if (m_token.isCancelled())
        return std::nullopt;
    // A bounded stretch that ends early would shift all later windows when the results are joined,
    // so it counts as failed.
    if (m_stretch.end >= 0 && !m_reachedEnd) {
        qCDebug(lcAudioPeaks) << "track ended inside a stretch:" << m_position << m_stretch.end << m_path;
        return std::nullopt;
    }
    if (m_stretch.checksLength) {
        if (const std::optional<ExpectedLength> expected = expectedLength(format, stream)) {
            // The position is still -1 when no sample came, hence the lower bound of 0.
            if (std::max<std::int64_t>(m_position, 0) < expected->samples - expected->slack) {
                qCDebug(lcAudioPeaks) << "track ended early:" << m_position << expected->samples << m_path;
                return std::nullopt;
            }
        }
    }
    av_channel_layout_uninit(&m_resamplerLayout);
    return m_windows.takeWindows();
}

// The stretches a track is read in: one for short or unseekable files, else up to the maximum.
QList<Stretch> plannedStretches(const QString &path, int maximumStretches)
{
    MediaStreams::Input input(path);
    if (!input.isOpen())
        return {Stretch{0, -1, true}};
    AVFormatContext *format = input.context();
    const int index = firstAudioStream(format);
    if (index < 0)
        return {Stretch{0, -1, true}};
    const std::optional<ExpectedLength> expected = expectedLength(format, format->streams[index]);
    const bool seekable = format->pb && (format->pb->seekable & AVIO_SEEKABLE_NORMAL);
    const int cores = std::max(1, QThread::idealThreadCount());
    const int count = std::min(maximumStretches, cores);
    constexpr std::int64_t shortest = std::int64_t(120) * AudioPeaks::sampleRate;
    // Splitting needs a known length for the boundaries and a seekable file for the jumps. Tracks
    // under two minutes, or a single core, get one pass.
    if (!expected || !seekable || count < 2 || expected->samples < shortest)
        return {Stretch{0, -1, true}};
    const std::int64_t windows = expected->samples / AudioPeaks::windowSamples;
    // Rounds up to whole windows, so that no window straddles two stretches. For 600 s and four
    // stretches, 30,000 windows give 7,500 each, which is 1,200,000 samples or 150 s.
    const std::int64_t each = (windows + count - 1) / count * AudioPeaks::windowSamples;
    QList<Stretch> stretches;
    for (int i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        // The last stretch is open-ended because the expected length is only approximate, and it
        // alone checks the length, as the others must reach their fixed end anyway.
        stretches.append(Stretch{each * i, last ? -1 : each * (i + 1), last});
    }
    return stretches;
}

} // namespace

// Maximum and count persist between calls, so block sizes don't affect the windows. Samples above
// 1 are capped only when the window closes.
void AudioPeaks::Reducer::feed(const float *samples, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float magnitude = std::fabs(samples[i]);
        if (magnitude >= m_maximum) // a NaN never wins
            m_maximum = magnitude;
        if (++m_count == windowSamples) {
            m_values.append(std::min(m_maximum, 1.0f));
            m_maximum = 0;
            m_count = 0;
        }
    }
}

// Closes a shorter last window and leaves the reducer empty for another use. Stretches with a
// fixed end hold whole windows, so a short one can occur only at the track's end.
QList<float> AudioPeaks::Reducer::takeWindows()
{
    if (m_count > 0)
        m_values.append(std::min(m_maximum, 1.0f));
    m_maximum = 0;
    m_count = 0;
    return std::exchange(m_values, {});
}

AudioPeaks AudioPeaks::Reducer::finish()
{
    return normalised(takeWindows());
}

// A track peaking at 0.5 has its values doubled; one that stays at or below 0.01 keeps them, so
// that near silence isn't drawn as loud sound. An empty list stays empty.
AudioPeaks AudioPeaks::Reducer::normalised(QList<float> windows)
{
    AudioPeaks peaks{std::move(windows)};
    if (!peaks.values.isEmpty()) {
        const float largest = *std::max_element(peaks.values.cbegin(), peaks.values.cend());
        if (largest > 0.01f) {
            for (float &value : peaks.values)
                value /= largest;
        }
    }
    return peaks;
}

std::optional<AudioPeaks> AudioPeaks::read(const QString &path, CancelToken token, const Progress &progress,
                                          int maximumStretches)
{
    const QList<Stretch> stretches = plannedStretches(path, maximumStretches);
    if (stretches.size() > 1) {
        // Sized before the threads start and not resized after, so each thread can write its own
        // element without a lock. The references captured below stay valid because the threads are
        // joined within this block.
        std::vector<std::optional<QList<float>>> results(std::size_t(stretches.size()));
        std::vector<std::thread> helpers;
        for (qsizetype i = 1; i < stretches.size(); ++i) {
            helpers.emplace_back([&results, &path, &stretches, token, i] {
                results[std::size_t(i)] = StretchReader(path, stretches[i], token, {}).run();
            });
        }
        // The calling thread reads the first stretch itself and is the only one given the progress
        // callback, so reported seconds cover that stretch alone. After a fallback they start
        // again from the beginning.
        results[0] = StretchReader(path, stretches[0], token, progress).run();
        for (std::thread &helper : helpers)
            helper.join();
        if (token.isCancelled())
            return std::nullopt;
        if (std::all_of(results.cbegin(), results.cend(), [](const auto &result) { return result.has_value(); })) {
            QList<float> windows;
            for (const auto &result : results)
                windows.append(*result);
            // Normalised only after joining: dividing each stretch by its own peak would give
            // quiet and loud parts different scales.
            return Reducer::normalised(std::move(windows));
        }
        // A stretch that failed may be a file that seeks badly: read it once from the start.
        qCDebug(lcAudioPeaks) << "reading in stretches failed; reading from the start:" << path;
    }
    std::optional<QList<float>> windows = StretchReader(path, Stretch{0, -1, true}, token, progress).run();
    if (!windows || token.isCancelled())
        return std::nullopt;
    return Reducer::normalised(std::move(*windows));
}

// Path and token are captured by value, so the worker's call doesn't depend on the caller's
// variables. It uses read()'s defaults: no progress and up to four stretches.
Task<std::optional<AudioPeaks>> AudioPeaks::load(QString path, CancelToken token)
{
    co_return co_await runOnWorker([path, token] { return read(path, token); });
}

} // namespace pelko
