/*
 * Moves the figures between player and studio form, announcing real changes.
 */
#include "SubtitlePopoverLook.h"

namespace pelko {

void SubtitlePopoverLook::setStudio(bool studio)
{
    if (m_studio == studio)
        return;
    m_studio = studio;
    emit studioChanged();
}

} // namespace pelko
