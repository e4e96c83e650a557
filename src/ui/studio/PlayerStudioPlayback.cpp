/*
 * Answers the studio's playback questions by passing each call straight to the player held by
 * reference; it keeps no copy, so a read gives the player's value at that moment.
 */
#include "PlayerStudioPlayback.h"

#include "player/PlayerModel.h"

namespace pelko {

double PlayerStudioPlayback::currentTime() const
{
    return m_player.currentTime();
}

double PlayerStudioPlayback::duration() const
{
    return m_player.duration();
}

QList<ComposedCue> PlayerStudioPlayback::transcript() const
{
    return m_player.transcript();
}

void PlayerStudioPlayback::seek(double seconds)
{
    m_player.seek(seconds);
}

SubtitleSelection PlayerStudioPlayback::transcriptSelection() const
{
    return m_player.transcriptSelection();
}

} // namespace pelko
