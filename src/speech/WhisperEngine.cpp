// The whisper engine over whisper.cpp's C interface. Runs in the recognition helper (or a test)
// on one thread; the library may call the callbacks from its own threads.
#include "speech/LanguageCodes.h"
#include "speech/SpeechConstants.h"
#include "speech/SpeechText.h"
#include "speech/SubtitleSegmenter.h"
#include "speech/WhisperError.h"
#include "speech/WhisperTranscriber.h"

#include <whisper.h>

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <atomic>
#include <memory>

namespace pelko::WhisperEngine {
namespace {

namespace C = SpeechConstants;

// Set by the library's log, on whatever thread it logs from, read after each chunk.
std::atomic<bool> modelUnusableSign{false};

// Reading the sign also clears it, so one sign makes one error.
void throwIfModelUnusable()
{
    if (modelUnusableSign.exchange(false))
        throw WhisperError::modelUnusable();
}

// The library's progress of one call, placed within the engine's whole fraction.
struct ProgressSpan {
    // Base and span are fractions of the whole run: with base 0.325 and span 0.45, half of the
    // call reports 0.55.
    EngineRun *run = nullptr;
    double base = 0;
    double span = 1;
    void report(double fraction) const
    {
        if (run && run->onProgress)
            run->onProgress(std::clamp(base + span * fraction, 0.0, 1.0));
    }
};

// `user` is the ProgressSpan of the current chunk, which must live until whisper_full returns.
void progressCallback(whisper_context *, whisper_state *, int percent, void *user)
{
    if (const auto *span = static_cast<const ProgressSpan *>(user))
        span->report(std::clamp(percent / 100.0, 0.0, 1.0));
}

// Returning true makes the library stop its computation. Its user data is the EngineRun, not the
// span that progressCallback gets.
bool abortCallback(void *user)
{
    return EngineRun::abortRequested(user);
}

void throwIfCancelled(EngineRun &run)
{
    if (run.isCancelled())
        throw CancelledError();
}

// Runs from a unique_ptr destructor, also while another error unwinds; an exception leaving it
// would end the program, so it is swallowed.
struct ContextDeleter {
    void operator()(whisper_context *context) const
    {
        try {
            whisper_free(context);
        } catch (const CancelledError &) {
        } catch (...) {
            // Nothing more can be done for a context that fails to go.
        }
    }
};
using Context = std::unique_ptr<whisper_context, ContextDeleter>;

// The library gives null for an identifier it does not know, which becomes no language.
std::optional<QString> languageString(int id)
{
    const char *text = whisper_lang_str(id);
    if (!text || !*text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

bool knowsLanguage(const QString &code)
{
    return whisper_lang_id(code.toUtf8().constData()) >= 0;
}

// A code the library knows, else its primary subtag ("en-US" → "en"), else automatic detection.
QString settleLanguage(const QString &code)
{
    if (code == QLatin1String("auto") || code.isEmpty())
        return QStringLiteral("auto");
    if (knowsLanguage(code))
        return code;
    const QString primary = LanguageCodes::primaryLanguage(code);
    if (!primary.isEmpty() && knowsLanguage(primary))
        return primary;
    return QStringLiteral("auto");
}

// Tells the caller that a range has been read. The same range can be named again and read again
// later: transcribeLoaded() reports the whole sound after the cut search and then still
// transcribes it. The handler must therefore leave the samples readable.
void doneWith(const Input &input, qint64 first, qint64 count)
{
    if (input.doneWithSamples)
        input.doneWithSamples(first, count);
}

// Probes windows of the sound one after another and collects a list of language probabilities from
// those that work. It stops early once the windows agree, and the choice is made over what was
// collected. No result leaves the caller at "auto".
std::optional<QString> detectLanguage(whisper_context *context, std::span<const float> samples, const Input &input,
                                      int threads, EngineRun &run, const ProgressSpan &progress)
{
    // Identifiers start at 0, so the count is the highest plus one; the library writes one
    // probability per identifier into a vector of this size.
    const int n = whisper_lang_max_id() + 1;
    if (n <= 0)
        return std::nullopt;
    QList<std::vector<float>> usable;
    const qint64 count = qint64(samples.size());
    const QList<qint64> starts = WhisperTranscriber::languageProbeStarts(count);
    for (qsizetype w = 0; w < starts.size(); ++w) {
        throwIfCancelled(run);
        const qint64 start = starts[w];
        // A window near the end of the sound may be shorter than the full probe length.
        const int length = int(std::min<qint64>(count - start, C::whisperProbeWindowSamples));
        const int mel = whisper_pcm_to_mel(context, samples.data() + start, length, threads);
        doneWith(input, start, length);
        // A window that fails is left out, and the others still decide.
        if (mel == 0) {
            std::vector<float> probabilities(size_t(n), 0.0f);
            if (whisper_lang_auto_detect(context, 0, threads, probabilities.data()) >= 0)
                usable.append(std::move(probabilities));
        }
        progress.report(double(w + 1) / double(starts.size()));
        if (WhisperTranscriber::confidentWindowsAgree(usable))
            break;
    }
    const std::optional<int> index = WhisperTranscriber::pickDetectedLanguage(usable);
    return index ? languageString(*index) : std::nullopt;
}

// A sequence cut off in the middle must count as invalid, as tokenPieces() relies on it to wait
// for more bytes. The round trip catches it too: a replacement character encodes to other bytes
// than the ones that came in.
bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError() && text.toUtf8() == bytes;
}

// A token may hold just part of a character's bytes, so tokens are joined until they form valid
// UTF-8. "你" is E4 BD A0: if one token brings E4 BD and the next A0, they make one piece with the
// time of the first.
QList<TimedPiece> tokenPieces(whisper_context *context, int segment, double offset)
{
    QList<TimedPiece> pieces;
    const whisper_token eot = whisper_token_eot(context);
    QByteArray pending;
    std::optional<double> groupTime;
    const int tokens = whisper_full_n_tokens(context, segment);
    for (int j = 0; j < tokens; ++j) {
        const whisper_token_data data = whisper_full_get_token_data(context, segment, j);
        // Identifiers from the end-of-text token upwards are special and timestamp tokens, not
        // spoken text.
        if (data.id >= eot)
            continue;
        // Token times are in hundredths of a second from the start of the chunk, negative when
        // there is none: 150 in a chunk that begins at 600 s gives 601.5 s.
        const std::optional<double> time =
            data.t_dtw >= 0 ? std::optional<double>(offset + double(data.t_dtw) / 100.0) : std::nullopt;
        const char *text = whisper_full_get_token_text(context, segment, j);
        if (!text)
            continue;
        if (pending.isEmpty())
            groupTime = time;
        pending.append(text);
        if (isValidUtf8(pending)) {
            // When the first token of the group has no time, that of the token completing the
            // character is used.
            pieces.append({QString::fromUtf8(pending), groupTime ? groupTime : time});
            pending.clear();
        }
    }
    // Bytes still incomplete at the end of the segment are decoded with replacement characters
    // rather than carried into the next segment.
    if (!pending.isEmpty())
        pieces.append({QString::fromUtf8(pending), groupTime});
    return pieces;
}

// What the chunks of one film add up to.
struct Collected {
    TranscriptionResult result;
    // Filled beside the cues when token times are on, as input for SubtitleSegmenter.
    QList<TimedSegment> timedSegments;
    std::optional<int> firstLanguageID;
};

// Appends the segments of the chunk just transcribed, shifted by the chunk's start in seconds.
// Numbers run on across chunks, and skipped segments leave no gap, since a number comes from the
// cues already kept.
void readSegments(whisper_context *context, double offset, bool timed, Collected &out)
{
    const int segments = whisper_full_n_segments(context);
    for (int i = 0; i < segments; ++i) {
        const char *raw = whisper_full_get_segment_text(context, i);
        if (!raw)
            continue;
        const QString text = QString::fromUtf8(raw).trimmed();
        if (text.isEmpty() || SpeechText::isNonSpeechAnnotation(text))
            continue;
        const double start = offset + double(whisper_full_get_segment_t0(context, i)) / 100.0;
        double end = offset + double(whisper_full_get_segment_t1(context, i)) / 100.0;
        // A segment with no length, or a reversed one, is stretched to the minimum length.
        if (end <= start + C::minimumCueLength)
            end = start + C::minimumCueLength;
        out.result.cues.append(SubtitleCue{out.result.cues.size() + 1, start, end, text});
        if (timed)
            out.timedSegments.append({start, end, tokenPieces(context, i, offset)});
    }
}

// Settles the language first, then transcribes chunk by chunk with one set of parameters,
// collecting cues and, if asked for, timed pieces. Detection and chunks share one progress scale:
// detection takes the first part, and the chunks divide the rest by their length.
TranscriptionResult transcribeLoaded(whisper_context *context, std::span<const float> samples, const Input &input,
                                     EngineRun &engineRun)
{
    const bool timed = input.alignmentHeadsPreset.has_value();
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    const int threads = std::max(1, input.threads);

    QString language = settleLanguage(input.language);
    const qint64 total = qint64(samples.size());
    const QList<qint64> chunks = WhisperTranscriber::chunkStarts(samples);
    doneWith(input, 0, total); // the cut search looked at the minute before each cut
    double detectionShare = 0;
    if (language == QLatin1String("auto")) {
        const qsizetype windows = WhisperTranscriber::languageProbeStarts(total).size();
        detectionShare = WhisperTranscriber::detectionShare(windows, total);
        language = detectLanguage(context, samples, input, threads, engineRun, {&engineRun, 0, detectionShare})
                       .value_or(language);
    }
    const QByteArray languageBytes = language.toUtf8(); // lives until the end of the run

    params.n_threads = threads;
    // No earlier text is given to the decoder as a prompt, so a mistake does not carry over into
    // what follows.
    params.n_max_text_ctx = 0;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.language = languageBytes.constData();
    params.suppress_nst = true;
    params.progress_callback = progressCallback;
    params.abort_callback = abortCallback;
    params.abort_callback_user_data = &engineRun;

    Collected collected;
    for (qsizetype c = 0; c < chunks.size(); ++c) {
        throwIfCancelled(engineRun);
        const qint64 first = chunks[c];
        const qint64 end = c + 1 < chunks.size() ? chunks[c + 1] : total;
        // With a detection share of 0.1, a chunk from 250 to 750 of 1000 samples has base 0.325
        // and span 0.45, and so ends at 0.775.
        ProgressSpan span{&engineRun, detectionShare + (1 - detectionShare) * double(first) / double(total),
                                (1 - detectionShare) * double(end - first) / double(total)};
        // Points at this turn's span, so it must be set again for the next chunk; the library
        // receives a copy of the parameters with the call.
        params.progress_callback_user_data = &span;
        const int status = whisper_full(context, params, samples.data() + first, int(end - first));
        doneWith(input, first, end - first);
        // Comes before the status check, because an aborted call also returns a failure status and
        // would be reported as an engine error.
        throwIfCancelled(engineRun);
        // Running on would only fail the same way for every chunk left.
        throwIfModelUnusable();
        if (status != 0)
            throw WhisperError::failureCode(status);
        readSegments(context, double(first) / C::sampleRate, timed, collected);
        // The language is still "auto" here when detection found none; the library then detects it
        // itself, and the first chunk decides for the film.
        if (!collected.firstLanguageID && language == QLatin1String("auto"))
            collected.firstLanguageID = whisper_full_lang_id(context);
        span.report(1.0);
    }

    TranscriptionResult &result = collected.result;
    if (language != QLatin1String("auto"))
        result.language = language;
    else if (collected.firstLanguageID)
        result.language = languageString(*collected.firstLanguageID);

    if (timed) {
        // The re-cut lines replace the plain cues if there are any; otherwise the cues from
        // readSegments() stand.
        const QList<SubtitleCue> lines = SubtitleSegmenter::segment(collected.timedSegments, result.language);
        if (!lines.isEmpty())
            result.cues = lines;
    }
    return result;
}

} // namespace

// Recognises trouble by the wording of the library's log lines, so a library that words them
// differently would no longer set the sign.
void noteLibraryLog(const QString &line)
{
    if (line.contains(QLatin1String("no tensors loaded from model file")) || line.contains(QLatin1String("failed to encode")))
        modelUnusableSign = true;
}

TranscriptionResult run(std::span<const float> samples, const Input &input, EngineRun &engineRun)
{
    throwIfCancelled(engineRun);
    // Drops a sign left by an earlier run. It must come before loading, since loading itself can
    // log the line that sets it.
    modelUnusableSign = false;
    const bool timed = input.alignmentHeadsPreset.has_value();

    // The library reports a damaged file by throwing as often as by returning no context.
    Context context;
    try {
        whisper_context_params contextParams = whisper_context_default_params();
        contextParams.use_gpu = false;
        // Token times are computed from attention weights that flash attention does not provide,
        // so it is off when they are wanted.
        contextParams.flash_attn = !timed;
        if (timed) {
            contextParams.dtw_token_timestamps = true;
            contextParams.dtw_aheads_preset = static_cast<whisper_alignment_heads_preset>(*input.alignmentHeadsPreset);
        }
        context.reset(whisper_init_from_file_with_params(input.modelPath.toUtf8().constData(), contextParams));
    } catch (const CancelledError &) {
        throw;
    } catch (...) {
        throw WhisperError::modelNotLoaded();
    }
    if (!context)
        throw WhisperError::modelNotLoaded();

    try {
        return transcribeLoaded(context.get(), samples, input, engineRun);
    } catch (const AppError &) {
        // Errors that already have their meaning pass unchanged; these handlers stand before the
        // general one, which would wrap them as a failed recognition.
        throw;
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &failure) {
        throw WhisperError::recognitionFailed(QString::fromUtf8(failure.what()));
    } catch (...) {
        throw WhisperError::recognitionFailed(QString());
    }
}

} // namespace pelko::WhisperEngine
