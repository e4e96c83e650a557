/*
 * Derives two facts from the studio's film and caches them, so that `changed` goes out only when
 * one of them differs. Both setting a studio and the film's own signals lead to `refresh`, which
 * computes the values anew.
 */
#include "StudioFilmFacts.h"

#include "studio/StudioModel.h"

namespace pelko {

void StudioFilmFacts::setStudio(StudioModel *studio)
{
    if (m_studio == studio)
        return;
    if (m_studio)
        disconnect(&m_studio->item(), nullptr, this, nullptr);
    m_studio = studio;
    if (m_studio) {
        MediaItem &item = m_studio->item();
        for (auto signal : {&MediaItem::videoFileNameChanged, &MediaItem::linkedVideoPathChanged,
                            &MediaItem::folderURLChanged, &MediaItem::onlineVideoIDChanged})
            connect(&item, signal, this, &StudioFilmFacts::refresh);
    }
    emit studioChanged();
    refresh();
}

void StudioFilmFacts::refresh()
{
    bool audioOnly = false;
    QString path;
    if (m_studio) {
        audioOnly = m_studio->item().isAudioOnly();
        // Only a local file yields a path; a film without a video URL, or with a remote one,
        // leaves it empty.
        if (const auto url = m_studio->item().videoURL(); url && url->isLocalFile())
            path = url->toLocalFile();
    }
    if (audioOnly == m_isAudioOnly && path == m_videoPath)
        return;
    m_isAudioOnly = audioOnly;
    m_videoPath = path;
    emit changed();
}

} // namespace pelko
