#pragma once

#include "speech/EngineRun.h"
#include "speech/Transcriber.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace pelko {

// Recognises speech with a whisper.cpp model, on the processor only. With smart line breaks
// the model's word timing goes through SubtitleSegmenter.
struct WhisperTranscriber final : Transcriber {
    QString ffmpeg; // the FFmpeg executable
    QString model;  // the model file
    QString language = QStringLiteral("auto");
    int threads = 1;
    bool smartLineBreaks = false;
    QString modelID;

    Task<TranscriptionResult> transcribe(QString video, double duration, TranscriptionProgress progress,
                                         CancelToken token) const override;

    // whisper.cpp's alignment-heads preset for the model, or none.
    static std::optional<int> alignmentHeadsPreset(const QString &modelID);
    // Window starts in samples for language detection over `sampleCount` samples.
    static QList<qint64> languageProbeStarts(qint64 sampleCount);
    // The index of the largest summed probability over the confident windows (top ≥ 0.9),
    // else over all; lower index on ties; none without windows.
    static std::optional<int> pickDetectedLanguage(const QList<std::vector<float>> &windows);
    // Whether this build carries the whisper engine.
    static bool engineAvailable();
};

// What runs on the engine thread; built against whisper.cpp's C interface when the library
// is present, else it fails with a clear message.
namespace WhisperEngine {

struct Input {
    QString modelPath;
    QString language; // a code or "auto"
    int threads = 1;
    std::optional<int> alignmentHeadsPreset;
};

bool isAvailable();
// Throws WhisperError or CancelledError.
TranscriptionResult run(const std::vector<float> &samples, const Input &input, EngineRun &run);

} // namespace WhisperEngine

} // namespace pelko
