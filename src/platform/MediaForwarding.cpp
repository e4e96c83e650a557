// The FFmpeg and VA-API functions of the media probes and the cover frames, forwarded to the
// libraries opened at their first use (see LazyLibrary). A missing library reads as the call
// failing (ENOSYS, no decoder, no display).
#include "platform/LazyLibrary.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}
#include <va/va.h>
#include <va/va_drm.h>

namespace {

// One object for each shared library, named as the first argument of the macros below. A library
// that cannot be opened affects only the forwarders that name it: without swscale, sws_getContext
// returns null while the avformat calls still reach their library. constinit makes the compiler
// refuse an initialiser that would need code at start-up, so the objects are ready even for a call
// made while other static objects are being constructed.
constinit pelko::LazyLibrary avformat(PELKO_SONAME_AVFORMAT);
constinit pelko::LazyLibrary avcodec(PELKO_SONAME_AVCODEC);
constinit pelko::LazyLibrary avutil(PELKO_SONAME_AVUTIL);
constinit pelko::LazyLibrary swscale(PELKO_SONAME_SWSCALE);
constinit pelko::LazyLibrary va(PELKO_SONAME_VA);
// vaGetDisplayDRM is exported by the DRM companion library and not by the main VA one, so it needs
// an object of its own. If only this one is missing, no display can be obtained, although the
// functions under `va` could still be reached.
constinit pelko::LazyLibrary vaDrm(PELKO_SONAME_VA_DRM);

// Defines a function with the library's own name and signature, so callers use the normal FFmpeg
// or VA-API headers and land here. `params` and `args` are passed in parentheses so that their
// commas stay within one macro argument. For avio_size the body ends as "return real ? real (s) :
// unavailable;". The fallback must be a value that callers of that function already take as
// failure or as nothing found: a negative code, a null pointer, or a count of 0.
#define FORWARD(library, result, name, params, args, fallback)                                    \
    result name params                                                                              \
    {                                                                                               \
        PELKO_LAZY_REAL(library, name);                                                             \
        return real ? real args : fallback;                                                         \
    }
// The form for functions without a result: when the library is missing the call does nothing, and
// a pointer passed by address keeps its value instead of being set to null. That suits the release
// functions, because the matching allocation is forwarded to the same library and has returned
// null too, as with av_packet_alloc and av_packet_free.
#define FORWARD_VOID(library, name, params, args)                                                   \
    void name params                                                                                \
    {                                                                                               \
        PELKO_LAZY_REAL(library, name);                                                             \
        if (real)                                                                                   \
            real args;                                                                              \
    }

// A negative errno value in FFmpeg's convention, so callers that test for a result below 0 take
// their error path. It differs from AVERROR(EAGAIN) and AVERROR_EOF, so a decoding loop does not
// mistake a missing library for a request for more input or for the end of the file.
constexpr int unavailable = AVERROR(ENOSYS);

} // namespace

extern "C" {

// The definitions need C linkage and the exact parameter types of the included headers; a
// signature that differs from its header is a conflicting declaration and does not compile. A new
// entry must name the library that exports the function: the packet functions belong to avcodec,
// the frame and dictionary ones to avutil. The VA calls that return a VAStatus fall back to
// VA_STATUS_ERROR_UNKNOWN rather than to an FFmpeg code, so a comparison with VA_STATUS_SUCCESS
// fails as it should.
FORWARD(avformat, int, avformat_open_input,
        (AVFormatContext * *ps, const char *url, const AVInputFormat *fmt, AVDictionary **options),
        (ps, url, fmt, options), unavailable)
FORWARD(avformat, int, avformat_find_stream_info, (AVFormatContext * ic, AVDictionary **options), (ic, options),
        unavailable)
FORWARD_VOID(avformat, avformat_close_input, (AVFormatContext * *s), (s))
FORWARD(avformat, int, av_find_best_stream,
        (AVFormatContext * ic, enum AVMediaType type, int wanted, int related, const AVCodec **decoder, int flags),
        (ic, type, wanted, related, decoder, flags), unavailable)
FORWARD(avformat, int, av_read_frame, (AVFormatContext * s, AVPacket *pkt), (s, pkt), unavailable)
FORWARD(avformat, int, av_seek_frame, (AVFormatContext * s, int stream, int64_t timestamp, int flags),
        (s, stream, timestamp, flags), unavailable)
FORWARD(avformat, int, av_add_index_entry,
        (AVStream * st, int64_t pos, int64_t timestamp, int size, int distance, int flags),
        (st, pos, timestamp, size, distance, flags), unavailable)
FORWARD(avformat, int, avformat_index_get_entries_count, (const AVStream *st), (st), 0)
FORWARD(avformat, const AVIndexEntry *, avformat_index_get_entry, (AVStream * st, int idx), (st, idx), nullptr)
FORWARD(avformat, int64_t, avio_size, (AVIOContext * s), (s), unavailable)
FORWARD(avformat, uint8_t *, av_stream_get_side_data,
        (const AVStream *stream, enum AVPacketSideDataType type, size_t *size), (stream, type, size), nullptr)

FORWARD(avcodec, const AVCodec *, avcodec_find_decoder, (enum AVCodecID id), (id), nullptr)
FORWARD(avcodec, AVCodecContext *, avcodec_alloc_context3, (const AVCodec *codec), (codec), nullptr)
FORWARD_VOID(avcodec, avcodec_free_context, (AVCodecContext * *avctx), (avctx))
FORWARD(avcodec, int, avcodec_parameters_to_context, (AVCodecContext * codec, const AVCodecParameters *par),
        (codec, par), unavailable)
FORWARD(avcodec, int, avcodec_open2, (AVCodecContext * avctx, const AVCodec *codec, AVDictionary **options),
        (avctx, codec, options), unavailable)
FORWARD(avcodec, int, avcodec_send_packet, (AVCodecContext * avctx, const AVPacket *avpkt), (avctx, avpkt),
        unavailable)
FORWARD(avcodec, int, avcodec_receive_frame, (AVCodecContext * avctx, AVFrame *frame), (avctx, frame),
        unavailable)
FORWARD_VOID(avcodec, avcodec_flush_buffers, (AVCodecContext * avctx), (avctx))
FORWARD(avcodec, AVPacket *, av_packet_alloc, (void), (), nullptr)
FORWARD_VOID(avcodec, av_packet_free, (AVPacket * *pkt), (pkt))
FORWARD_VOID(avcodec, av_packet_unref, (AVPacket * pkt), (pkt))
FORWARD(avcodec, int, avcodec_decode_subtitle2,
        (AVCodecContext * avctx, AVSubtitle *sub, int *got_sub_ptr, AVPacket *avpkt),
        (avctx, sub, got_sub_ptr, avpkt), unavailable)
FORWARD_VOID(avcodec, avsubtitle_free, (AVSubtitle * sub), (sub))
FORWARD(avcodec, const AVCodecDescriptor *, avcodec_descriptor_get, (enum AVCodecID id), (id), nullptr)

FORWARD(avutil, AVFrame *, av_frame_alloc, (void), (), nullptr)
FORWARD(avutil, AVFrame *, av_frame_clone, (const AVFrame *src), (src), nullptr)
FORWARD_VOID(avutil, av_frame_free, (AVFrame * *frame), (frame))
FORWARD_VOID(avutil, av_frame_unref, (AVFrame * frame), (frame))
FORWARD_VOID(avutil, av_log_set_level, (int level), (level))
FORWARD(avutil, AVDictionaryEntry *, av_dict_get,
        (const AVDictionary *m, const char *key, const AVDictionaryEntry *prev, int flags), (m, key, prev, flags),
        nullptr)
FORWARD(avutil, double, av_display_rotation_get, (const int32_t matrix[9]), (matrix), 0.0)

FORWARD(swscale, struct SwsContext *, sws_getContext,
        (int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat,
         int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param),
        (srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param), nullptr)
FORWARD(swscale, int, sws_scale,
        (struct SwsContext * c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY,
         int srcSliceH, uint8_t *const dst[], const int dstStride[]),
        (c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride), unavailable)
FORWARD_VOID(swscale, sws_freeContext, (struct SwsContext * swsContext), (swsContext))

FORWARD(vaDrm, VADisplay, vaGetDisplayDRM, (int fd), (fd), nullptr)
FORWARD(va, VAStatus, vaInitialize, (VADisplay dpy, int *major, int *minor), (dpy, major, minor),
        VA_STATUS_ERROR_UNKNOWN)
FORWARD(va, VAStatus, vaTerminate, (VADisplay dpy), (dpy), VA_STATUS_ERROR_UNKNOWN)
FORWARD(va, VAMessageCallback, vaSetErrorCallback, (VADisplay dpy, VAMessageCallback callback, void *context),
        (dpy, callback, context), nullptr)
FORWARD(va, VAMessageCallback, vaSetInfoCallback, (VADisplay dpy, VAMessageCallback callback, void *context),
        (dpy, callback, context), nullptr)
FORWARD(va, int, vaMaxNumEntrypoints, (VADisplay dpy), (dpy), 0)
FORWARD(va, VAStatus, vaQueryConfigEntrypoints,
        (VADisplay dpy, VAProfile profile, VAEntrypoint *entrypoints, int *count),
        (dpy, profile, entrypoints, count), VA_STATUS_ERROR_UNKNOWN)

} // extern "C"
