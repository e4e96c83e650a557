#include "WhisperStandin.h"

#include "whisper.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex mutex;
whisper_standin::Script script;
whisper_standin::Record theRecord;
const float *melBase = nullptr;
int melCalls = 0;
int detectCalls = 0;

int theContext;

void note(const char *call)
{
    theRecord.calls.emplace_back(call);
}

} // namespace

namespace whisper_standin {

void reset(Script next)
{
    std::lock_guard guard(mutex);
    script = std::move(next);
    theRecord = Record{};
    melCalls = 0;
    detectCalls = 0;
    melBase = nullptr;
}

Record record()
{
    std::lock_guard guard(mutex);
    return theRecord;
}

} // namespace whisper_standin

extern "C" {

whisper_context_params whisper_context_default_params(void)
{
    note("whisper_context_default_params");
    return whisper_context_params{true, false, false, WHISPER_AHEADS_NONE};
}

whisper_context *whisper_init_from_file_with_params(const char *path, whisper_context_params params)
{
    note("whisper_init_from_file_with_params");
    theRecord.modelPath = path;
    theRecord.useGpu = params.use_gpu;
    theRecord.flashAttn = params.flash_attn;
    theRecord.dtwTokenTimestamps = params.dtw_token_timestamps;
    theRecord.dtwPreset = int(params.dtw_aheads_preset);
    return script.loads ? reinterpret_cast<whisper_context *>(&theContext) : nullptr;
}

void whisper_free(whisper_context *)
{
    note("whisper_free");
    theRecord.freed = true;
}

whisper_full_params whisper_full_default_params(whisper_sampling_strategy strategy)
{
    note("whisper_full_default_params");
    whisper_full_params params{};
    params.strategy = strategy;
    params.n_threads = 4;
    params.n_max_text_ctx = 16384;
    params.print_progress = true;
    params.print_timestamps = true;
    params.language = "en";
    return params;
}

int whisper_lang_max_id(void)
{
    note("whisper_lang_max_id");
    return script.langMaxId;
}

const char *whisper_lang_str(int id)
{
    note("whisper_lang_str");
    if (id < 0 || size_t(id) >= script.languages.size())
        return nullptr;
    return script.languages[size_t(id)].c_str();
}

int whisper_pcm_to_mel(whisper_context *, const float *samples, int, int)
{
    note("whisper_pcm_to_mel");
    if (!melBase)
        melBase = samples;
    theRecord.melOffsets.push_back(int(samples - melBase));
    const int window = melCalls++;
    return std::count(script.failingMelWindows.begin(), script.failingMelWindows.end(), window) ? 1 : 0;
}

int whisper_lang_auto_detect(whisper_context *, int, int, float *probabilities)
{
    note("whisper_lang_auto_detect");
    if (script.windowProbabilities.empty())
        return -1;
    const auto &window = script.windowProbabilities[size_t(detectCalls++) % script.windowProbabilities.size()];
    if (window.empty())
        return -1;
    std::copy(window.begin(), window.end(), probabilities);
    return int(std::max_element(window.begin(), window.end()) - window.begin());
}

int whisper_full(whisper_context *ctx, whisper_full_params params, const float *, int n_samples)
{
    note("whisper_full");
    theRecord.nThreads = params.n_threads;
    theRecord.nMaxTextCtx = params.n_max_text_ctx;
    theRecord.language = params.language ? params.language : "";
    theRecord.suppressNst = params.suppress_nst;
    theRecord.printsAnything = params.print_special || params.print_progress || params.print_realtime || params.print_timestamps;
    theRecord.fullSamples = n_samples;
    for (int percent : script.progressPercents)
        if (params.progress_callback)
            params.progress_callback(ctx, nullptr, percent, params.progress_callback_user_data);
    if (script.onFullStarted)
        script.onFullStarted();
    if (params.abort_callback && params.abort_callback(params.abort_callback_user_data)) {
        theRecord.aborted = true;
        return script.fullStatus;
    }
    return script.fullStatus;
}

int whisper_full_n_segments(whisper_context *)
{
    note("whisper_full_n_segments");
    return int(script.segments.size());
}

const char *whisper_full_get_segment_text(whisper_context *, int i)
{
    note("whisper_full_get_segment_text");
    const auto &text = script.segments[size_t(i)].text;
    return text ? text->c_str() : nullptr;
}

int64_t whisper_full_get_segment_t0(whisper_context *, int i)
{
    return script.segments[size_t(i)].t0;
}

int64_t whisper_full_get_segment_t1(whisper_context *, int i)
{
    return script.segments[size_t(i)].t1;
}

whisper_token whisper_token_eot(whisper_context *)
{
    note("whisper_token_eot");
    return script.eot;
}

int whisper_full_n_tokens(whisper_context *, int i)
{
    return int(script.segments[size_t(i)].tokens.size());
}

whisper_token_data whisper_full_get_token_data(whisper_context *, int i, int j)
{
    const auto &token = script.segments[size_t(i)].tokens[size_t(j)];
    return whisper_token_data{token.id, token.tDtw};
}

const char *whisper_full_get_token_text(whisper_context *, int i, int j)
{
    return script.segments[size_t(i)].tokens[size_t(j)].text.c_str();
}

int whisper_full_lang_id(whisper_context *)
{
    note("whisper_full_lang_id");
    return script.fullLangId;
}

} // extern "C"
