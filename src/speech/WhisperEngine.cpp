// The whisper engine over whisper.cpp's C interface. Runs on the engine thread only.
#include "speech/SpeechConstants.h"
#include "speech/SpeechText.h"
#include "speech/SubtitleSegmenter.h"
#include "speech/WhisperError.h"
#include "speech/WhisperTranscriber.h"

#include <whisper.h>

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <memory>

namespace pelko::WhisperEngine {
namespace {

void progressCallback(whisper_context *, whisper_state *, int percent, void *user)
{
    auto *run = static_cast<EngineRun *>(user);
    if (run && run->onProgress)
        run->onProgress(std::clamp(percent / 100.0, 0.0, 1.0));
}

bool abortCallback(void *user)
{
    return EngineRun::abortRequested(user);
}

struct ContextDeleter {
    void operator()(whisper_context *context) const { whisper_free(context); }
};
using Context = std::unique_ptr<whisper_context, ContextDeleter>;

std::optional<QString> languageString(int id)
{
    const char *text = whisper_lang_str(id);
    if (!text || !*text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

std::optional<QString> detectLanguage(whisper_context *context, const std::vector<float> &samples, int threads)
{
    const int n = whisper_lang_max_id() + 1;
    if (n <= 0)
        return std::nullopt;
    QList<std::vector<float>> usable;
    const qint64 count = qint64(samples.size());
    for (const qint64 start : WhisperTranscriber::languageProbeStarts(count)) {
        const int length = int(std::min<qint64>(count - start, SpeechConstants::whisperProbeWindowSamples));
        if (whisper_pcm_to_mel(context, samples.data() + start, length, threads) != 0)
            continue;
        std::vector<float> probabilities(size_t(n), 0.0f);
        if (whisper_lang_auto_detect(context, 0, threads, probabilities.data()) < 0)
            continue;
        usable.append(std::move(probabilities));
    }
    const std::optional<int> index = WhisperTranscriber::pickDetectedLanguage(usable);
    return index ? languageString(*index) : std::nullopt;
}

bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError() && text.toUtf8() == bytes;
}

QList<TimedPiece> tokenPieces(whisper_context *context, int segment)
{
    QList<TimedPiece> pieces;
    const whisper_token eot = whisper_token_eot(context);
    QByteArray pending;
    std::optional<double> groupTime;
    const int tokens = whisper_full_n_tokens(context, segment);
    for (int j = 0; j < tokens; ++j) {
        const whisper_token_data data = whisper_full_get_token_data(context, segment, j);
        if (data.id >= eot)
            continue;
        const std::optional<double> time = data.t_dtw >= 0 ? std::optional<double>(double(data.t_dtw) / 100.0) : std::nullopt;
        const char *text = whisper_full_get_token_text(context, segment, j);
        if (!text)
            continue;
        if (pending.isEmpty())
            groupTime = time;
        pending.append(text);
        if (isValidUtf8(pending)) {
            pieces.append({QString::fromUtf8(pending), groupTime ? groupTime : time});
            pending.clear();
        }
    }
    if (!pending.isEmpty())
        pieces.append({QString::fromUtf8(pending), groupTime});
    return pieces;
}

} // namespace

bool isAvailable()
{
    return true;
}

TranscriptionResult run(const std::vector<float> &samples, const Input &input, EngineRun &engineRun)
{
    if (samples.size() > size_t(INT_MAX))
        throw WhisperError::soundTooLong();
    const bool timed = input.alignmentHeadsPreset.has_value();

    whisper_context_params contextParams = whisper_context_default_params();
    contextParams.use_gpu = false;
    contextParams.flash_attn = !timed;
    if (timed) {
        contextParams.dtw_token_timestamps = true;
        contextParams.dtw_aheads_preset = static_cast<whisper_alignment_heads_preset>(*input.alignmentHeadsPreset);
    }
    Context context(whisper_init_from_file_with_params(input.modelPath.toUtf8().constData(), contextParams));
    if (!context)
        throw WhisperError::modelNotLoaded();

    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    const int threads = input.threads < 2 ? 1 : input.threads;

    QString language = input.language;
    if (language == QLatin1String("auto"))
        language = detectLanguage(context.get(), samples, threads).value_or(language);
    const QByteArray languageBytes = language.toUtf8(); // lives until the end of the run

    params.n_threads = threads;
    params.n_max_text_ctx = 0;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    params.language = languageBytes.constData();
    params.suppress_nst = true;
    params.progress_callback = progressCallback;
    params.progress_callback_user_data = &engineRun;
    params.abort_callback = abortCallback;
    params.abort_callback_user_data = &engineRun;

    const int status = whisper_full(context.get(), params, samples.data(), int(samples.size()));
    if (engineRun.isCancelled())
        throw CancelledError();
    if (status != 0)
        throw WhisperError::failureCode(status);

    TranscriptionResult result;
    QList<TimedSegment> timedSegments;
    const int segments = whisper_full_n_segments(context.get());
    for (int i = 0; i < segments; ++i) {
        const char *raw = whisper_full_get_segment_text(context.get(), i);
        if (!raw)
            continue;
        const QString text = QString::fromUtf8(raw).trimmed();
        if (text.isEmpty() || SpeechText::isNonSpeechAnnotation(text))
            continue;
        const double start = double(whisper_full_get_segment_t0(context.get(), i)) / 100.0;
        double end = double(whisper_full_get_segment_t1(context.get(), i)) / 100.0;
        if (end <= start + SpeechConstants::minimumCueLength)
            end = start + SpeechConstants::minimumCueLength;
        result.cues.append(SubtitleCue{result.cues.size() + 1, start, end, text});
        if (timed)
            timedSegments.append({start, end, tokenPieces(context.get(), i)});
    }

    if (language != QLatin1String("auto"))
        result.language = language;
    else
        result.language = languageString(whisper_full_lang_id(context.get()));

    if (timed) {
        const QList<SubtitleCue> lines = SubtitleSegmenter::segment(timedSegments, result.language);
        if (!lines.isEmpty())
            result.cues = lines;
    }
    return result;
}

} // namespace pelko::WhisperEngine
