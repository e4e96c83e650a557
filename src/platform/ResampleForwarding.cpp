// The libswresample and channel-layout functions of the waveform reader, forwarded to the
// libraries opened at their first use (see LazyLibrary and MediaForwarding.cpp). A missing
// library reads as the call failing.
#include "platform/LazyLibrary.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace {

// Both are constant-initialised, so they are ready even for a forwarded call made while other
// statics are still being constructed.
constinit pelko::LazyLibrary avutil(PELKO_SONAME_AVUTIL);
constinit pelko::LazyLibrary swresample(PELKO_SONAME_SWRESAMPLE);

// Negative, as FFmpeg's error codes are, so a caller's usual test for a result below zero catches
// a missing library.
constexpr int unavailable = AVERROR(ENOSYS);

} // namespace

extern "C" {

// The definitions below carry the libraries' own names with C linkage, so callers use them as they
// would the real ones. Their signatures must stay identical to the included headers, or the
// declarations conflict.
int swr_alloc_set_opts2(struct SwrContext **ps, AVChannelLayout *out_ch_layout, enum AVSampleFormat out_sample_fmt,
                        int out_sample_rate, AVChannelLayout *in_ch_layout, enum AVSampleFormat in_sample_fmt,
                        int in_sample_rate, int log_offset, void *log_ctx)
{
    PELKO_LAZY_REAL(swresample, swr_alloc_set_opts2);
    // The context is nulled on this path, so a caller that cleans up with swr_free() afterwards
    // hands over a null context, not an uninitialised one.
    if (!real) {
        *ps = nullptr;
        return unavailable;
    }
    return real(ps, out_ch_layout, out_sample_fmt, out_sample_rate, in_ch_layout, in_sample_fmt, in_sample_rate,
                log_offset, log_ctx);
}

int swr_init(struct SwrContext *s)
{
    PELKO_LAZY_REAL(swresample, swr_init);
    return real ? real(s) : unavailable;
}

int swr_convert(struct SwrContext *s, uint8_t **out, int out_count, const uint8_t **in, int in_count)
{
    PELKO_LAZY_REAL(swresample, swr_convert);
    return real ? real(s, out, out_count, in, in_count) : unavailable;
}

// The fallback is negative, so the result has to be checked before it serves as a buffer size.
int swr_get_out_samples(struct SwrContext *s, int in_samples)
{
    PELKO_LAZY_REAL(swresample, swr_get_out_samples);
    return real ? real(s, in_samples) : unavailable;
}

void swr_free(struct SwrContext **s)
{
    PELKO_LAZY_REAL(swresample, swr_free);
    if (real)
        real(s);
}

// There is no result to report a failure through: without the library the layout keeps what it
// held before, so it must not be read as if it had been filled.
void av_channel_layout_default(AVChannelLayout *ch_layout, int nb_channels)
{
    PELKO_LAZY_REAL(avutil, av_channel_layout_default);
    if (real)
        real(ch_layout, nb_channels);
}

int av_channel_layout_copy(AVChannelLayout *dst, const AVChannelLayout *src)
{
    PELKO_LAZY_REAL(avutil, av_channel_layout_copy);
    return real ? real(dst, src) : unavailable;
}

// FFmpeg answers 0 for equal and 1 for different layouts; -1 is neither, and a plain non-zero test
// takes it as different.
int av_channel_layout_compare(const AVChannelLayout *chl, const AVChannelLayout *chl1)
{
    PELKO_LAZY_REAL(avutil, av_channel_layout_compare);
    return real ? real(chl, chl1) : -1;
}

void av_channel_layout_uninit(AVChannelLayout *channel_layout)
{
    PELKO_LAZY_REAL(avutil, av_channel_layout_uninit);
    if (real)
        real(channel_layout);
}

// Zero is also FFmpeg's answer for an unknown format, so test it before dividing by it.
int av_get_bytes_per_sample(enum AVSampleFormat sample_fmt)
{
    PELKO_LAZY_REAL(avutil, av_get_bytes_per_sample);
    return real ? real(sample_fmt) : 0;
}

// Zero reads as interleaved samples.
int av_sample_fmt_is_planar(enum AVSampleFormat sample_fmt)
{
    PELKO_LAZY_REAL(avutil, av_sample_fmt_is_planar);
    return real ? real(sample_fmt) : 0;
}

// Forwarded to avutil even for a swresample context, because options are found through the AVClass
// pointer at the start of the object.
int av_opt_set_int(void *obj, const char *name, int64_t val, int search_flags)
{
    PELKO_LAZY_REAL(avutil, av_opt_set_int);
    return real ? real(obj, name, val, search_flags) : unavailable;
}

} // extern "C"
