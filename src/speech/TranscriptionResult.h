#pragma once

#include "model/SubtitleCue.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// What a speech engine recognised: cues numbered from 1 in time order, the spoken language
// when known, and from MOSS one speaker number per cue (0: none) when it told at least two
// speakers apart.
struct TranscriptionResult {
    QList<SubtitleCue> cues;
    std::optional<QString> language;
    std::optional<QList<qint64>> speakers;

    bool operator==(const TranscriptionResult &) const = default;
};

} // namespace pelko
