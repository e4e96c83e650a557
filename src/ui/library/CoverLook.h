#pragma once

#include "DevelopingPhase.h"

namespace pelko {

// The effects laid on a card's cover picture while a job develops it: a blur, a saturation
// factor and a brightness offset, and the amber glow around the card.
struct CoverLook {
    double blurRadius = 0;  // points
    double saturation = 1;  // 0 grey … 1 natural
    double brightness = 0;  // offset, −1 … 0

    struct Conditions {
        bool isVideoGone = false; // the film's linked original or its own video file is gone
        bool needsFix = false;     // the job is blocked, failed, cancelled or completed
        bool isSuspended = false;
        bool isImporting = false;
    };

    static CoverLook of(const DevelopingPhase &phase, const Conditions &conditions);
    bool operator==(const CoverLook &) const = default;
};

} // namespace pelko
