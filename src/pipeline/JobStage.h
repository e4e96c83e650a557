#pragma once

#include "pipeline/StageID.h"

#include <QHashFunctions>
#include <QString>

namespace pelko {

// One progress checkpoint of a job, as the interface draws its gauges.
struct JobStage {
    enum class State { Pending, Active, Done, Skipped, Failed };

    StageID id;
    QString title; // already localised
    State state = State::Pending;

    bool operator==(const JobStage &) const = default;
};

inline size_t qHash(const JobStage &stage, size_t seed = 0) noexcept
{
    return qHashMulti(seed, stage.id, stage.title, static_cast<int>(stage.state));
}

} // namespace pelko
