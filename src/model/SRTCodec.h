#pragma once

#include "common/AppError.h"
#include "model/SubtitleCue.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

class SubtitleFileError : public AppError {
public:
    using AppError::AppError;
};

// Reads, writes and cleans SRT text. The reader never fails on text: it skips every block it
// cannot understand. Stateless; safe on any thread.
namespace SRTCodec {

QList<SubtitleCue> parse(const QString &text);
// Reads the whole file as UTF-8; throws SubtitleFileError when it cannot be read or is not
// valid UTF-8.
QList<SubtitleCue> parseFile(const QString &path);

// "HH:MM:SS,mmm", "HH:MM:SS.mmm", "MM:SS,mmm" (a fraction may stand on any part). Anything
// after the first space is ignored. Locale-independent; rejects non-finite times and times
// whose milliseconds do not fit comfortably in 64 bits (over about 9e15 seconds).
std::optional<double> parseTime(const QString &text);

// Cues numbered by position; blank lines inside a cue's text are collapsed so that the
// result reads back as the same cues.
QString write(const QList<SubtitleCue> &cues);
// "%02d:%02d:%02d,%03d" of whole milliseconds, halves away from zero; negative, NaN → 0;
// infinite or absurdly large times are clamped to the largest time parseTime accepts.
QString formatTime(double seconds);

// For a video site's own subtitles: strips tags and override blocks, decodes "&nbsp;" and
// "&amp;" once, trims, drops empty cues and renumbers.
QList<SubtitleCue> clean(const QList<SubtitleCue> &cues);

// The largest absolute time in seconds that parseTime accepts.
constexpr double maximumTime = 9.0e15;

} // namespace SRTCodec

} // namespace pelko
