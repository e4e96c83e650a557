#pragma once

#include <QString>

namespace pelko::SpeechConstants {

// The model-hub repository in which whisper.cpp publishes its ggml model files.
inline QString defaultWhisperRepository() { return QStringLiteral("ggerganov/whisper.cpp"); }

// The repository that publishes the GGUF files of MOSS-Transcribe-Diarize.
inline QString mossRepositoryOwner() { return QStringLiteral("OpenMOSS"); }
inline QString mossRepository() { return mossRepositoryOwner() + QStringLiteral("/MOSS-Transcribe-Diarize-gguf"); }

// Stored in settings and track sources; never change once shipped.
inline QString mossQ8ModelID() { return QStringLiteral("moss-q8_0"); }
inline QString defaultModelID() { return QStringLiteral("large-v3-turbo-q5_0"); }

// The public model hub, the default of the setting "huggingFaceEndpoint".
inline QString defaultHubEndpoint() { return QStringLiteral("https://huggingface.co"); }

// The closed speech library: the environment variable naming it, else this file in the
// models folder.
inline const char *ctranscribeLibraryVariable() { return "PELKO_CTRANSCRIBE_LIBRARY"; }
inline QString ctranscribeLibraryFileName() { return QStringLiteral("libctranscribe.so"); }

// The whisper library: the environment variable naming it in place of the one the build found.
inline const char *whisperLibraryVariable() { return "PELKO_WHISPER_LIBRARY"; }

constexpr int sampleRate = 16000;
constexpr int samplesPerMillisecond = 16;
constexpr double minimumCueLength = 0.3;

// MOSS chunking and memory budget.
constexpr double mossChunkShareOfLimit = 0.95;
constexpr qint64 mossMinimumChunkSamples = 960000; // 60 s
constexpr double mossMemoryShare = 0.25;
constexpr qint64 mossMinimumContext = 8192;

// Whisper language probing: windows of 30 s, at most 12, confident at 0.9.
constexpr qint64 whisperProbeWindowSamples = 480000;
constexpr qint64 whisperMaxProbeWindows = 12;
constexpr double whisperConfidentProbability = 0.9;

// Whisper recognises at most 5 minutes in one call, cut at the quietest tenth of a second of
// the minute before: the library copies each call's samples and makes the spectrogram of all
// of them at once, so a call's length, not the film's, sets the helper's memory.
constexpr qint64 whisperChunkSamples = 4800000;
constexpr qint64 whisperCutSearchSamples = 960000;
constexpr qint64 whisperSilenceFrameSamples = 1600;

} // namespace pelko::SpeechConstants
