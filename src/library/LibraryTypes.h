#pragma once

#include "common/RawValue.h"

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
    qint64 untranslatedLines = 0;          // a translation's lines left in the source language
};

template <>
struct RawValues<VideoImportMode> {
    static constexpr std::array<std::string_view, 2> texts{"copy", "link"};
};

template <>
struct RawValues<SubtitleFileFormat> {
    static constexpr std::array<std::string_view, 2> texts{"srt", "ass"};
};

} // namespace pelko
