#pragma once

#include "model/ComposedCue.h"
#include "model/SpeakerMap.h"
#include "model/SubtitleCue.h"

#include <QHashFunctions>
#include <QList>

#include <optional>

namespace pelko {

// A cue's start and end in whole milliseconds (halves away from zero).
struct TimingKey {
    qint64 start = 0;
    qint64 end = 0;
    bool operator==(const TimingKey &) const = default;

    // Absent when a time times 1000 is not finite or does not fit 64 bits.
    static std::optional<TimingKey> of(double start, double end);
};

inline size_t qHash(const TimingKey &key, size_t seed = 0) { return qHashMulti(seed, key.start, key.end); }

// Pairs two tracks into bilingual cues; pure functions, safe on any thread.
namespace SubtitleComposer {

// One composed cue per first-line cue, in first-line order. The second line is found by exact
// millisecond timing, else by the first-line midpoint among the nearest four second-line cues.
// A cue without a timing key (a damaged time) gets no second line by key.
QList<ComposedCue> compose(const QList<SubtitleCue> &primary, const QList<SubtitleCue> &secondary,
                           const std::optional<SpeakerMap> &speakers = std::nullopt);

// Cuts cues to [from, to], times made relative to `from`; keeps only what lasts 0.1 s or more.
QList<ComposedCue> trim(const QList<ComposedCue> &cues, double from, double to);

// Plain cues numbered 1…n with "primary\nsecondary" texts; speakers dropped.
QList<SubtitleCue> bilingualCues(const QList<ComposedCue> &cues);

} // namespace SubtitleComposer

} // namespace pelko
