#pragma once

#include "speech/CTranscribeLibrary.h"
#include "speech/EngineRun.h"
#include "speech/Transcriber.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pelko {

// Recognises speech with a MOSS-Transcribe-Diarize model through the CTranscribe library,
// telling the speakers apart. The library runs in the recognition helper (RecognitionProcess).
struct MossTranscriber final : Transcriber {
    // One stretch of speech by one speaker (0: the library gave none).
    struct Turn {
        double start = 0;
        double end = 0;
        qint64 speaker = 0;
        QString text;
        bool operator==(const Turn &) const = default;
    };

    QString ffmpeg;
    QString model;
    QString language = QStringLiteral("auto");
    QString libraryPath = CTranscribeLibrary::defaultPath();
    QString helperPath; // empty: the program's own recognition helper

    Task<TranscriptionResult> transcribe(QString video, double duration, TranscriptionProgress progress,
                                         CancelToken token) const override;

    // Language, cues through SubtitleSegmenter, trimmed overlaps and the speaker of each cue.
    static TranscriptionResult processTurns(const QList<Turn> &turns, const QString &language);
    // CLD2's language of the text: Simplified and Traditional Chinese are both "zh".
    static std::optional<QString> detectLanguage(const QString &text);
};

namespace MossEngine {

struct Input {
    QString modelPath;
    qint64 physicalMemory = 0; // bytes; 0: the machine's own
    // Told of each chunk of samples the library is done with, whose pages may go.
    std::function<void(qint64 first, qint64 count)> doneWithSamples = {};
};

// Samples per chunk for a per-run limit of `limitMs` (≤ 0: none) over `total` samples.
qint64 chunkSamples(qint64 limitMs, qint64 total);
// The context that fits the memory cap, at least 8,192 and within 32 bits.
int32_t reducedContext(qint64 memoryNeeded, qint64 context, qint64 physicalMemory);
qint64 physicalMemory();

// Throws WhisperError or CancelledError. Turns sorted by start (stable).
QList<MossTranscriber::Turn> run(const CTranscribeLibrary &library, std::span<const float> samples,
                                 const Input &input, EngineRun &run);

} // namespace MossEngine

} // namespace pelko
