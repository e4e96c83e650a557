/*
 * Maps a phase to a base look, blending some values with its progress, then darkens it for the
 * job's conditions.
 */
#include "CoverLook.h"

#include <algorithm>
#include <cmath>

namespace pelko {

CoverLook CoverLook::of(const DevelopingPhase &phase, const Conditions &conditions)
{
    // A NaN or infinite progress counts as 0, since clamping would let a NaN through into the
    // look.
    const double f = std::isfinite(phase.progress) ? std::clamp(phase.progress, 0.0, 1.0) : 0.0;
    CoverLook look;
    using Kind = DevelopingPhase::Kind;
    switch (phase.kind) {
    case Kind::Downloading:
        look = {(1 - f) * 6, 0, (1 - f) * -0.18};
        break;
    case Kind::Listening:
        look = {0, 0.3, -0.08};
        break;
    case Kind::Translating:
        look = {0, 0.6 + 0.4 * f, (1 - f) * -0.05};
        break;
    case Kind::Reading:
        look = {6, 0, -0.18};
        break;
    case Kind::Processing:
        look = {1, 0.25, -0.08};
        break;
    case Kind::Finished:
        look = {0, 1, 0};
        break;
    }
    if (conditions.isVideoGone && phase.isFinished()) {
        look.saturation = 0;
        look.brightness -= 0.3;
    }
    // These two share one step, while the others add up: a finished film with its video gone,
    // blocked and importing reaches -0.7.
    if (conditions.needsFix || conditions.isSuspended)
        look.brightness -= 0.2;
    if (conditions.isImporting)
        look.brightness -= 0.2;
    return look;
}

} // namespace pelko
