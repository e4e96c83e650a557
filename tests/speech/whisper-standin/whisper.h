// Our stand-in for the speech library's C interface: only the functions, records and fields
// the whisper transcriber uses, declared by us, so that its engine source builds and runs in
// tests against scripted results (see WhisperStandin.h).
#pragma once

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum ggml_log_level {
    GGML_LOG_LEVEL_NONE,
    GGML_LOG_LEVEL_DEBUG,
    GGML_LOG_LEVEL_INFO,
    GGML_LOG_LEVEL_WARN,
    GGML_LOG_LEVEL_ERROR,
    GGML_LOG_LEVEL_CONT,
};
typedef void (*ggml_log_callback)(enum ggml_log_level level, const char *text, void *user_data);

struct whisper_context;
struct whisper_state;
typedef int32_t whisper_token;

enum whisper_sampling_strategy { WHISPER_SAMPLING_GREEDY, WHISPER_SAMPLING_BEAM_SEARCH };

enum whisper_alignment_heads_preset {
    WHISPER_AHEADS_NONE,
    WHISPER_AHEADS_N_TOP_MOST,
    WHISPER_AHEADS_CUSTOM,
    WHISPER_AHEADS_TINY_EN,
    WHISPER_AHEADS_TINY,
    WHISPER_AHEADS_BASE_EN,
    WHISPER_AHEADS_BASE,
    WHISPER_AHEADS_SMALL_EN,
    WHISPER_AHEADS_SMALL,
    WHISPER_AHEADS_MEDIUM_EN,
    WHISPER_AHEADS_MEDIUM,
    WHISPER_AHEADS_LARGE_V1,
    WHISPER_AHEADS_LARGE_V2,
    WHISPER_AHEADS_LARGE_V3,
    WHISPER_AHEADS_LARGE_V3_TURBO,
};

// Passed by value across the C boundary, so both sides must be built with this same set and order
// of fields.
struct whisper_context_params {
    bool use_gpu;
    bool flash_attn;
    bool dtw_token_timestamps;
    enum whisper_alignment_heads_preset dtw_aheads_preset;
};

// Carries the numbers of a token but not its text, which comes from whisper_full_get_token_text
// under the same pair of indices.
typedef struct whisper_token_data {
    whisper_token id;
    int64_t t_dtw;
} whisper_token_data;

// Plain C function pointers cannot hold state, so a caller hands its object over in the user data
// pointer and casts it back inside the callback.
typedef void (*whisper_progress_callback)(struct whisper_context *, struct whisper_state *, int progress, void *user_data);
typedef bool (*whisper_abort_callback)(void *data);

// The language string and both user data pointers are borrowed, not owned: they have to stay valid
// until whisper_full has returned.
struct whisper_full_params {
    enum whisper_sampling_strategy strategy;
    int n_threads;
    int n_max_text_ctx;
    bool translate;
    bool print_special;
    bool print_progress;
    bool print_realtime;
    bool print_timestamps;
    const char *language;
    bool suppress_nst;
    whisper_progress_callback progress_callback;
    void *progress_callback_user_data;
    whisper_abort_callback abort_callback;
    void *abort_callback_user_data;
};

// The defaults come back by value. A caller changes its own copy and hands that to the init call,
// so no setting is shared between contexts.
struct whisper_context_params whisper_context_default_params(void);
struct whisper_context *whisper_init_from_file_with_params(const char *path_model, struct whisper_context_params params);
void whisper_free(struct whisper_context *ctx);
struct whisper_full_params whisper_full_default_params(enum whisper_sampling_strategy strategy);

#ifndef PELKO_WHISPER_STANDIN_WITHOUT_VERSION // releases before it had no whisper_version
// With the macro defined this name is not declared at all, so a source that calls it directly does
// not compile. That lets a test build cover the case of a library without the function.
const char *whisper_version(void);
#endif
void whisper_log_set(ggml_log_callback log_callback, void *user_data);

// This is the highest id and not a count: a maximum of 3 means four languages, 0 to 3, and a
// probability array of four floats.
int whisper_lang_max_id(void);
int whisper_lang_id(const char *lang);
const char *whisper_lang_str(int id);
int whisper_pcm_to_mel(struct whisper_context *ctx, const float *samples, int n_samples, int n_threads);
// Works on the spectrogram that whisper_pcm_to_mel left in the context, so that call has to come
// first.
int whisper_lang_auto_detect(struct whisper_context *ctx, int offset_ms, int n_threads, float *lang_probs);

int whisper_full(struct whisper_context *ctx, struct whisper_full_params params, const float *samples, int n_samples);
int whisper_full_n_segments(struct whisper_context *ctx);
// The text can be null, as a scripted segment without text shows, so a caller checks it before
// building a string.
const char *whisper_full_get_segment_text(struct whisper_context *ctx, int i_segment);
int64_t whisper_full_get_segment_t0(struct whisper_context *ctx, int i_segment);
int64_t whisper_full_get_segment_t1(struct whisper_context *ctx, int i_segment);
whisper_token whisper_token_eot(struct whisper_context *ctx);
int whisper_full_n_tokens(struct whisper_context *ctx, int i_segment);
whisper_token_data whisper_full_get_token_data(struct whisper_context *ctx, int i_segment, int i_token);
const char *whisper_full_get_token_text(struct whisper_context *ctx, int i_segment, int i_token);
int whisper_full_lang_id(struct whisper_context *ctx);

#ifdef __cplusplus
}
#endif
