#pragma once

#include "model/SubtitleCue.h"
#include "model/SubtitleSource.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// How a local file enters the library: copied into the film folder, or linked where it lies.
enum class VideoImportMode { Copy, Link };

// The file format of a subtitle export.
enum class SubtitleFileFormat { Srt, Ass };

namespace LibraryTypes {
QString rawValue(VideoImportMode mode);                       // "copy", "link"
std::optional<VideoImportMode> importModeFromRawValue(const QString &text);
QString rawValue(SubtitleFileFormat format);                  // "srt", "ass"
std::optional<SubtitleFileFormat> fileFormatFromRawValue(const QString &text);
} // namespace LibraryTypes

// One subtitle track to save for a film: its cues and what is known about how it was made.
// An original-language track never has a variant.
struct SubtitleTrackContent {
    QList<SubtitleCue> cues;
    QString languageCode;
    std::optional<QString> variant;
    bool isOriginal = false;
    SubtitleOrigin origin = SubtitleOrigin::Recognized;
    std::optional<SubtitleSource> source;
    std::optional<QList<qint64>> speakers; // one number per cue, from engines that know them
};

} // namespace pelko
