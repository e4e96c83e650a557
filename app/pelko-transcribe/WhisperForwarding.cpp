// The whisper functions the engine calls, defined here under their own names and forwarded to
// the library opened at run time (WhisperLibrary), so that the helper links no libwhisper and
// loads one only after checking its version.
#include "WhisperLibrary.h"

#include <whisper.h>

// Looks the function up in the opened library on the first call and keeps the pointer in a local
// static, one per forwarder. decltype takes the signature from whisper.h and #name gives the
// string for the lookup. WhisperLibrary::open must have returned Ready before that call: without a
// handle symbol() gives null, and the static would keep that null for the rest of the process.
#define PELKO_WHISPER_REAL(name) static auto *const real = reinterpret_cast<decltype(&name)>(pelko::WhisperLibrary::symbol(#name))

extern "C" {

// A function forwarded here must also stand in the `required` list of WhisperLibrary.cpp, so that
// open() refuses a library without it.
struct whisper_context_params whisper_context_default_params(void)
{
    PELKO_WHISPER_REAL(whisper_context_default_params);
    return real();
}

// The parameters travel by value, so their layout in whisper.h must match the library's; the
// version check in open() guards that.
struct whisper_context *whisper_init_from_file_with_params(const char *path, struct whisper_context_params params)
{
    PELKO_WHISPER_REAL(whisper_init_from_file_with_params);
    return real(path, params);
}

void whisper_free(struct whisper_context *ctx)
{
    PELKO_WHISPER_REAL(whisper_free);
    real(ctx);
}

struct whisper_full_params whisper_full_default_params(enum whisper_sampling_strategy strategy)
{
    PELKO_WHISPER_REAL(whisper_full_default_params);
    return real(strategy);
}

int whisper_lang_max_id(void)
{
    PELKO_WHISPER_REAL(whisper_lang_max_id);
    return real();
}

int whisper_lang_id(const char *lang)
{
    PELKO_WHISPER_REAL(whisper_lang_id);
    return real(lang);
}

const char *whisper_lang_str(int id)
{
    PELKO_WHISPER_REAL(whisper_lang_str);
    return real(id);
}

int whisper_pcm_to_mel(struct whisper_context *ctx, const float *samples, int n_samples, int n_threads)
{
    PELKO_WHISPER_REAL(whisper_pcm_to_mel);
    return real(ctx, samples, n_samples, n_threads);
}

// Reads the spectrogram that whisper_pcm_to_mel left in ctx, so that call comes first. A non-null
// lang_probs needs room for whisper_lang_max_id() + 1 values.
int whisper_lang_auto_detect(struct whisper_context *ctx, int offset_ms, int n_threads, float *lang_probs)
{
    PELKO_WHISPER_REAL(whisper_lang_auto_detect);
    return real(ctx, offset_ms, n_threads, lang_probs);
}

int whisper_full(struct whisper_context *ctx, struct whisper_full_params params, const float *samples, int n_samples)
{
    PELKO_WHISPER_REAL(whisper_full);
    return real(ctx, params, samples, n_samples);
}

int whisper_full_n_segments(struct whisper_context *ctx)
{
    PELKO_WHISPER_REAL(whisper_full_n_segments);
    return real(ctx);
}

// The text stays in the context's memory and is not copied here, so it must be used before the
// next whisper_full or whisper_free on ctx.
const char *whisper_full_get_segment_text(struct whisper_context *ctx, int i_segment)
{
    PELKO_WHISPER_REAL(whisper_full_get_segment_text);
    return real(ctx, i_segment);
}

// Segment times count in hundredths of a second: 150 means 1.5 s.
int64_t whisper_full_get_segment_t0(struct whisper_context *ctx, int i_segment)
{
    PELKO_WHISPER_REAL(whisper_full_get_segment_t0);
    return real(ctx, i_segment);
}

int64_t whisper_full_get_segment_t1(struct whisper_context *ctx, int i_segment)
{
    PELKO_WHISPER_REAL(whisper_full_get_segment_t1);
    return real(ctx, i_segment);
}

whisper_token whisper_token_eot(struct whisper_context *ctx)
{
    PELKO_WHISPER_REAL(whisper_token_eot);
    return real(ctx);
}

int whisper_full_n_tokens(struct whisper_context *ctx, int i_segment)
{
    PELKO_WHISPER_REAL(whisper_full_n_tokens);
    return real(ctx, i_segment);
}

whisper_token_data whisper_full_get_token_data(struct whisper_context *ctx, int i_segment, int i_token)
{
    PELKO_WHISPER_REAL(whisper_full_get_token_data);
    return real(ctx, i_segment, i_token);
}

const char *whisper_full_get_token_text(struct whisper_context *ctx, int i_segment, int i_token)
{
    PELKO_WHISPER_REAL(whisper_full_get_token_text);
    return real(ctx, i_segment, i_token);
}

int whisper_full_lang_id(struct whisper_context *ctx)
{
    PELKO_WHISPER_REAL(whisper_full_lang_id);
    return real(ctx);
}

} // extern "C"
