#pragma once

#include "model/HashSupport.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// A cue as displayed: the first line with an optional second line and speaker. The times are
// the first-line cue's.
struct ComposedCue {
    double start = 0;
    double end = 0;
    QString primary;
    std::optional<QString> secondary;
    std::optional<qint64> speaker;

    bool operator==(const ComposedCue &) const = default;
};

size_t qHash(const ComposedCue &cue, size_t seed = 0);

// Stable sort by ascending start; equal starts keep their order.
void sortCuesByStart(QList<ComposedCue> &cues);

} // namespace pelko
