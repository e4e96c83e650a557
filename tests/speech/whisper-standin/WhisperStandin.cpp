/*
 * Answers the whisper.cpp calls of the speech engine from a script instead of a model, and records
 * how it was called. The script comes from whisper_standin::reset within a test program, or else
 * from a JSON file read at the first noted call. Most functions start with note(), which records
 * and logs the call and sets off a scripted fault; they then answer from the script. Script,
 * record and counters are shared by the whole process, so there is in effect one context at a
 * time. The results of whisper_full are the scripted segments, whatever sound was passed.
 */
#include "WhisperStandin.h"

#include "whisper.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

std::recursive_mutex mutex;
whisper_standin::Script script;
whisper_standin::Record theRecord;
// Set by reset() as well, which keeps the file from replacing a script that a test has installed.
bool scriptRead = false;
// The first sample pointer seen since the last reset. Recorded offsets are distances from it, so
// the first call has to pass the beginning of the buffer, and later ones have to point into the
// same buffer.
const float *sampleBase = nullptr;
// Counts spectrograms, the failing ones included, while detectCalls counts detections; the two
// drift apart once a window fails.
int melCalls = 0;
int detectCalls = 0;
ggml_log_callback logCallback = nullptr;
void *logUser = nullptr;

// Lends its address as the context handle; nothing is ever read through it.
int theContext;

// Reads every sample it is given, as the library's spectrogram does, so that what a caller
// hands over costs the memory it would cost with the library.
void readAllOf(const float *samples, int count)
{
    // volatile keeps the compiler from dropping the reads. A step of 1024 floats is 4096 bytes.
    volatile float sum = 0;
    for (int i = 0; i < count; i += 1024) // one read a page is enough to bring it in
        sum = sum + samples[i];
}

// A value that is not an array gives an empty list.
std::vector<std::string> strings(const QJsonValue &value)
{
    std::vector<std::string> out;
    for (const QJsonValue item : value.toArray())
        out.push_back(item.toString().toStdString());
    return out;
}

// The script of a process that did not set one itself.
void readScriptFile()
{
    if (scriptRead)
        return;
    // Set before the file is opened, so a missing file is not tried again on later calls.
    scriptRead = true;
    QFile file(QFile::decodeName(qgetenv("PELKO_WHISPER_STANDIN_SCRIPT")));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    whisper_standin::Script s;
    s.loads = o.value("loads").toBool(true);
    if (o.contains("languages")) {
        s.languages = strings(o.value("languages"));
        // Ids are positions in the list: three languages make 2 the highest id.
        s.langMaxId = int(s.languages.size()) - 1;
    }
    for (const QJsonValue window : o.value("windows").toArray()) {
        std::vector<float> probabilities;
        for (const QJsonValue p : window.toArray())
            probabilities.push_back(float(p.toDouble()));
        s.windowProbabilities.push_back(probabilities);
    }
    s.detectDelayMs = o.value("detectDelayMs").toInt();
    s.fullStatus = o.value("status").toInt();
    for (const QJsonValue p : o.value("progress").toArray())
        s.progressPercents.push_back(p.toInt());
    s.fullWaitsForAbort = o.value("waitForAbort").toBool();
    for (const QJsonValue value : o.value("segments").toArray()) {
        const QJsonObject seg = value.toObject();
        // A text that is missing or not a string becomes nullopt, which the getter returns as a
        // null pointer; an empty string stays a string.
        whisper_standin::Segment segment{seg.value("text").isString() ? std::optional<std::string>(seg.value("text").toString().toStdString())
                                                                         : std::nullopt,
                                         seg.value("t0").toInteger(),
                                         seg.value("t1").toInteger(), {}};
        for (const QJsonValue t : seg.value("tokens").toArray()) {
            const QJsonObject token = t.toObject();
            // A token without "t" gets -1, the mark for having no time.
            segment.tokens.push_back({int32_t(token.value("id").toInt()), token.value("text").toString().toStdString(),
                                      token.value("t").toInteger(-1)});
        }
        s.segments.push_back(segment);
    }
    s.fullLangId = o.value("langId").toInt();
    // Three cases: no key keeps the default of Script, null makes whisper_version return a null
    // pointer, and a string is reported as it is.
    if (o.contains("version"))
        s.reportedVersion = o.value("version").isNull() ? std::nullopt
                                                        : std::optional<std::string>(o.value("version").toString().toStdString());
    s.logLines = strings(o.value("logLines"));
    s.errorLines = strings(o.value("errorLines"));
    if (o.contains("fault")) {
        const QJsonObject f = o.value("fault").toObject();
        s.fault = whisper_standin::Fault{f.value("at").toString().toStdString(), f.value("kind").toString().toStdString(),
                                         f.value("message").toString().toStdString()};
    }
    s.log = o.value("log").toString().toStdString();
    script = s;
}

// Returns normally for a kind it does not know, and the call then goes on as if there were no
// fault.
void misbehave(const whisper_standin::Fault &fault)
{
    if (fault.kind == "abort") {
        std::fprintf(stderr, "%s\n", fault.message.c_str());
        // Flushed first so that the message is out before abort() ends the process.
        std::fflush(stderr);
        std::abort();
    }
    if (fault.kind == "segfault")
        std::raise(SIGSEGV);
    if (fault.kind == "kill") // as the kernel ends a process that ran out of memory
        std::raise(SIGKILL);
    if (fault.kind == "hang")
        for (;;)
            ::pause();
    if (fault.kind == "throw")
        throw std::out_of_range(fault.message.empty() ? "map::at" : fault.message);
}

// Entry point of the recorded calls. The call is recorded and logged before its fault strikes, so
// the log names the call that brought the process down.
void note(const char *call)
{
    // Copied out and acted on after the lock is released; a hang with the mutex held would block
    // the other threads' calls too.
    std::optional<whisper_standin::Fault> fault;
    {
        std::lock_guard guard(mutex);
        readScriptFile();
        theRecord.calls.emplace_back(call);
        if (!script.log.empty()) {
            // Opened and closed for each line, so that lines already written survive a sudden end
            // of the process.
            if (FILE *log = std::fopen(script.log.c_str(), "a")) {
                std::fprintf(log, "{\"call\":\"%s\",\"pid\":%d}\n", call, int(::getpid()));
                std::fclose(log);
            }
        }
        if (script.fault && script.fault->at == call)
            fault = script.fault;
    }
    if (fault)
        misbehave(*fault);
}

} // namespace

namespace whisper_standin {

// Also restarts the window counters and forgets the sample base. The log callback stays as it was
// set.
void reset(Script next)
{
    std::lock_guard guard(mutex);
    script = std::move(next);
    scriptRead = true;
    theRecord = Record{};
    melCalls = 0;
    detectCalls = 0;
    sampleBase = nullptr;
}

// Returns a copy, which later calls do not change.
Record record()
{
    std::lock_guard guard(mutex);
    return theRecord;
}

} // namespace whisper_standin

extern "C" {

#ifndef PELKO_WHISPER_STANDIN_WITHOUT_VERSION
const char *whisper_version(void)
{
    note("whisper_version");
    {
        std::lock_guard guard(mutex);
        // Logs the environment as the library sees it at this moment, so a variable set only after
        // this call shows up as empty.
        if (FILE *log = script.log.empty() ? nullptr : std::fopen(script.log.c_str(), "a")) {
            const char *noBacktrace = std::getenv("GGML_NO_BACKTRACE");
            std::fprintf(log, "{\"environment\":{\"GGML_NO_BACKTRACE\":\"%s\"}}\n", noBacktrace ? noBacktrace : "");
            std::fclose(log);
        }
    }
    // The pointer belongs to the script and does not outlive its replacement by reset().
    return script.reportedVersion ? script.reportedVersion->c_str() : nullptr;
}
#endif

// A function of the library that the engine does not call: the older release lacks it, the
// newer one has another beside it, so that each is told from the one a build saw.
#ifndef PELKO_WHISPER_STANDIN_OLDER
float whisper_full_get_segment_no_speech_prob(whisper_context *, int)
{
    return 0.0f;
}
#endif
#ifdef PELKO_WHISPER_STANDIN_NEWER
bool whisper_full_get_segment_speaker_turn_next(whisper_context *, int)
{
    return false;
}
#endif

#ifdef PELKO_WHISPER_STANDIN_NEEDS_GGML
int ggml_standin_ready(void);
#endif

void whisper_log_set(ggml_log_callback callback, void *user)
{
    note("whisper_log_set");
    logCallback = callback;
    logUser = user;
}

whisper_context_params whisper_context_default_params(void)
{
    note("whisper_context_default_params");
    return whisper_context_params{true, false, false, WHISPER_AHEADS_NONE};
}

// Sends the scripted warnings, then the errors, then one info line to the log callback before it
// gives its result, so a load that fails has its log lines too.
whisper_context *whisper_init_from_file_with_params(const char *path, whisper_context_params params)
{
    note("whisper_init_from_file_with_params");
#ifdef PELKO_WHISPER_STANDIN_NEEDS_GGML
    if (!ggml_standin_ready())
        return nullptr;
#endif
    for (const std::string &line : script.logLines)
        if (logCallback)
            logCallback(GGML_LOG_LEVEL_WARN, (line + "\n").c_str(), logUser);
    for (const std::string &line : script.errorLines)
        if (logCallback)
            logCallback(GGML_LOG_LEVEL_ERROR, (line + "\n").c_str(), logUser);
    if (logCallback)
        logCallback(GGML_LOG_LEVEL_INFO, "whisper_init: loading model\n", logUser);
    // Locked only now, so the log callbacks above run without the mutex.
    std::lock_guard guard(mutex);
    if (!script.log.empty()) {
        if (FILE *log = std::fopen(script.log.c_str(), "a")) {
            std::fprintf(log, "{\"contextParams\":{\"dtw\":%s,\"preset\":%d,\"flashAttn\":%s,\"gpu\":%s}}\n",
                         params.dtw_token_timestamps ? "true" : "false", int(params.dtw_aheads_preset),
                         params.flash_attn ? "true" : "false", params.use_gpu ? "true" : "false");
            std::fclose(log);
        }
    }
    theRecord.modelPath = path;
    theRecord.useGpu = params.use_gpu;
    theRecord.flashAttn = params.flash_attn;
    theRecord.dtwTokenTimestamps = params.dtw_token_timestamps;
    theRecord.dtwPreset = int(params.dtw_aheads_preset);
    // The parameters are recorded even when the scripted load fails and a null pointer is
    // returned.
    return script.loads ? reinterpret_cast<whisper_context *>(&theContext) : nullptr;
}

void whisper_free(whisper_context *)
{
    note("whisper_free");
    // The context is a static object, so releasing it comes down to this mark.
    theRecord.freed = true;
}

// The defaults differ from what the engine has to use: printing is on, 4 threads are set and text
// context is kept. A setting that the engine forgets therefore shows in the record.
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

// Matches the whole string, so "en-US" gives -1 where "en" is found; that is what drives the
// engine's fallback to the primary subtag.
int whisper_lang_id(const char *lang)
{
    note("whisper_lang_id");
    const auto found = std::find(script.languages.begin(), script.languages.end(), std::string(lang ? lang : ""));
    return found == script.languages.end() ? -1 : int(found - script.languages.begin());
}

// The inverse of whisper_lang_id; an id out of range gives a null pointer.
const char *whisper_lang_str(int id)
{
    note("whisper_lang_str");
    if (id < 0 || size_t(id) >= script.languages.size())
        return nullptr;
    return script.languages[size_t(id)].c_str();
}

int whisper_pcm_to_mel(whisper_context *, const float *samples, int n_samples, int)
{
    note("whisper_pcm_to_mel");
    readAllOf(samples, n_samples);
    std::lock_guard guard(mutex);
    if (!sampleBase)
        sampleBase = samples;
    // Noted before the result is chosen, so failing windows count among the offsets.
    theRecord.melOffsets.push_back(int(samples - sampleBase));
    const int window = melCalls++;
    // Windows are numbered from 0 in call order; a listed one returns 1, the others 0.
    return std::count(script.failingMelWindows.begin(), script.failingMelWindows.end(), window) ? 1 : 0;
}

int whisper_lang_auto_detect(whisper_context *, int, int, float *probabilities)
{
    note("whisper_lang_auto_detect");
    if (script.detectDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(script.detectDelayMs));
    // With no windows scripted each detection fails, which leaves the engine to let whisper_full
    // detect.
    if (script.windowProbabilities.empty())
        return -1;
    // Starts over at the end of the list: two windows answer calls 0, 1, 2 with entries 0, 1, 0.
    const auto &window = script.windowProbabilities[size_t(detectCalls++) % script.windowProbabilities.size()];
    if (window.empty())
        return -1;
    // The caller's array needs room for as many values as the scripted window has.
    std::copy(window.begin(), window.end(), probabilities);
    return int(std::max_element(window.begin(), window.end()) - window.begin());
}

// Records the parameters, reports progress, runs the test's hook and then, if scripted, waits to
// be aborted. The segments do not depend on the chunk passed, so each chunk yields the same ones
// with times counted from its own start.
int whisper_full(whisper_context *ctx, whisper_full_params params, const float *samples, int n_samples)
{
    note("whisper_full");
    readAllOf(samples, n_samples);
    {
        std::lock_guard guard(mutex);
        theRecord.nThreads = params.n_threads;
        theRecord.nMaxTextCtx = params.n_max_text_ctx;
        // Copied, because the pointer belongs to the caller and the record is read after the run.
        theRecord.language = params.language ? params.language : "";
        theRecord.suppressNst = params.suppress_nst;
        theRecord.printsAnything = params.print_special || params.print_progress || params.print_realtime || params.print_timestamps;
        theRecord.fullSamples = n_samples;
        if (!sampleBase)
            sampleBase = samples;
        theRecord.fullOffsets.push_back(int(samples - sampleBase));
        if (!script.log.empty()) {
            if (FILE *log = std::fopen(script.log.c_str(), "a")) {
                std::fprintf(log, "{\"fullParams\":{\"threads\":%d,\"language\":\"%s\"}}\n", params.n_threads,
                             theRecord.language.c_str());
                std::fclose(log);
            }
        }
    }
    for (int percent : script.progressPercents)
        if (params.progress_callback)
            params.progress_callback(ctx, nullptr, percent, params.progress_callback_user_data);
    // Called without the mutex and before the waiting starts, which lets a test cancel a run that
    // is known to be under way.
    if (script.onFullStarted)
        script.onFullStarted();
    // Has no time limit: it ends when the callback returns true. Without a callback the wait is
    // skipped.
    if (script.fullWaitsForAbort && params.abort_callback)
        while (!params.abort_callback(params.abort_callback_user_data))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Aborted or not, the scripted status is returned; the aborted mark is what tells the two
    // apart.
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

// The index is not checked and must be below whisper_full_n_segments. The pointer belongs to the
// script.
const char *whisper_full_get_segment_text(whisper_context *, int i)
{
    note("whisper_full_get_segment_text");
    const auto &text = script.segments[size_t(i)].text;
    return text ? text->c_str() : nullptr;
}

// Like the token getters below, this does not call note(), so it is missing from the record and
// cannot be the place of a fault.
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
    // A time of -1 passes through unchanged, for the engine to treat as missing.
    return whisper_token_data{token.id, token.tDtw};
}

const char *whisper_full_get_token_text(whisper_context *, int i, int j)
{
    return script.segments[size_t(i)].tokens[size_t(j)].text.c_str();
}

// The engine needs this answer when it ran with "auto"; a language settled beforehand takes
// precedence over it.
int whisper_full_lang_id(whisper_context *)
{
    note("whisper_full_lang_id");
    return script.fullLangId;
}

} // extern "C"
