/*
 * GoogleTest finds these overloads by argument-dependent lookup when an assertion on such a value
 * fails, so they must stay in namespace pelko and be included wherever the values are compared.
 */
#pragma once

// Readable failure output for the model's plain values.
#include "model/ComposedCue.h"
#include "model/SpeakerMap.h"
#include "model/SubtitleCue.h"

#include <ostream>

namespace pelko {

inline void PrintTo(const SubtitleCue &cue, std::ostream *out)
{
    *out << "#" << cue.id << " " << cue.start << "–" << cue.end << " \"" << cue.text.toStdString() << "\"";
}

inline void PrintTo(const ComposedCue &cue, std::ostream *out)
{
    *out << cue.start << "–" << cue.end << " \"" << cue.primary.toStdString() << "\"";
    // An absent second line or speaker prints nothing at all.
    if (cue.secondary)
        *out << " / \"" << cue.secondary->toStdString() << "\"";
    if (cue.speaker)
        *out << " speaker " << *cue.speaker;
}

inline void PrintTo(const SpeakerMap::Turn &turn, std::ostream *out)
{
    *out << turn.start << "–" << turn.end << " speaker " << turn.speaker;
}

} // namespace pelko
