#pragma once

#include "model/HashSupport.h"

#include <QString>

#include <optional>

namespace pelko {

// The tracks shown as first and second subtitle line. An identifier is a track identifier
// or "original" (the film's original track, whatever its language). Never stored.
struct SubtitleSelection {
    std::optional<QString> primary;
    std::optional<QString> secondary;

    static SubtitleSelection none() { return {}; }
    bool operator==(const SubtitleSelection &) const = default;
};

inline size_t qHash(const SubtitleSelection &selection, size_t seed = 0)
{
    return qHashMulti(seed, qHashOptional(selection.primary), qHashOptional(selection.secondary));
}

} // namespace pelko
