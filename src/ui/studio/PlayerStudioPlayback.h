#pragma once

#include "studio/StudioPlayback.h"

namespace pelko {

class PlayerModel;

// The player window's player as the studio sees it. Main thread; the player outlives it.
class PlayerStudioPlayback final : public StudioPlayback {
public:
    explicit PlayerStudioPlayback(PlayerModel &player) : m_player(player) {}

    double currentTime() const override;
    double duration() const override;
    QList<ComposedCue> transcript() const override;
    void seek(double seconds) override;
    SubtitleSelection transcriptSelection() const override;

private:
    PlayerModel &m_player;
};

} // namespace pelko
