#pragma once

#include "speech/EngineRun.h"
#include "speech/Transcriber.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace pelko {

// Recognises speech with a whisper.cpp model, on the processor only. With smart line breaks
// the model's word timing goes through SubtitleSegmenter. The library runs in the recognition
// helper, never in the calling process (RecognitionProcess).
struct WhisperTranscriber final : Transcriber {
    QString ffmpeg; // the FFmpeg executable
    QString model;  // the model file
    QString language = QStringLiteral("auto");
    int threads = 1;
    bool smartLineBreaks = false;
    QString modelID;
    QString libraryPath = defaultLibraryPath(); // empty: this build has no whisper engine
    QString helperPath;                         // empty: the program's own helper

    Task<TranscriptionResult> transcribe(QString video, double duration, TranscriptionProgress progress,
                                         CancelToken token) const override;

    // whisper.cpp's alignment-heads preset for a catalogue model, or none.
    static std::optional<int> alignmentHeadsPreset(const QString &modelID);
    // Window starts in samples for language detection over `sampleCount` samples.
    static QList<qint64> languageProbeStarts(qint64 sampleCount);
    // The index of the largest summed probability over the confident windows (top ≥ 0.9),
    // else over all; lower index on ties; none without windows.
    static std::optional<int> pickDetectedLanguage(const QList<std::vector<float>> &windows);
    // Whether two confident windows name the same language, so the rest need not be looked at.
    static bool confidentWindowsAgree(const QList<std::vector<float>> &windows);
    // The part of the engine's progress that detection over `windows` windows takes, beside
    // recognising `sampleCount` samples (an encoder pass each, against about two per 30 s).
    static double detectionShare(qsizetype windows, qint64 sampleCount);
    // Where the sound is cut for recognition: 0, then cuts at the quietest tenth of a second
    // within the last minute before each 5 minutes, so that the library's memory stays that
    // of 5 minutes whatever the film's length.
    static QList<qint64> chunkStarts(std::span<const float> samples);
    // The requested count limited to 1 … the machine's cores.
    static int threadCount(int requested, int cores);
    // $PELKO_WHISPER_LIBRARY, else the library this build was compiled for, else empty.
    static QString defaultLibraryPath();
    // Whether this build carries the whisper engine.
    static bool engineAvailable();
};

// What runs in the recognition helper: load the model, settle the language, recognise.
namespace WhisperEngine {

struct Input {
    QString modelPath;
    QString language; // a code or "auto"
    int threads = 1;
    std::optional<int> alignmentHeadsPreset;
    // Told of each part of the samples the engine is done with (first sample, count), so that
    // a mapping of them can hand its pages back (SampleMapping::release).
    std::function<void(qint64 first, qint64 count)> doneWithSamples;
};

// Throws WhisperError or CancelledError; a C++ exception of the library becomes the model
// message while loading and the recognition failure afterwards. Reads the samples in place,
// one language window and one chunk at a time.
TranscriptionResult run(std::span<const float> samples, const Input &input, EngineRun &run);

// Told of each warning or error line of the library's log, from any thread: a model that
// loaded no tensors, or a chunk the library could not encode, makes the run fail at the end
// of that chunk with WhisperError::modelUnusable.
void noteLibraryLog(const QString &line);

} // namespace WhisperEngine

} // namespace pelko
