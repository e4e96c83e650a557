/*
 * Folds the probe's answer and the page's sightings into one result. merge keeps no state, so it
 * can run again whenever either input changes and gives the whole answer anew. The two page
 * builders differ in the generic mark alone, which lets sniffed media displace the entry.
 */
#include "browser/BrowserDetection.h"

#include <QSet>
#include <QUrl>

namespace pelko {

BrowserDetection BrowserDetection::merge(const std::optional<QList<FoundVideo>> &probed,
                                         const QList<MediaSniffer::Sighting> &pageSightings)
{
    const QList<FoundVideo> sniffed = MediaSniffer::videos(pageSightings);
    QList<FoundVideo> merged;
    QSet<QString> addresses;
    for (const FoundVideo &video : probed.value_or(QList<FoundVideo>())) {
        if (video.isGeneric && !sniffed.isEmpty())
            continue;
        merged.append(video);
        addresses.insert(video.url);
    }
    for (const FoundVideo &video : sniffed) {
        if (!addresses.contains(video.url)) {
            merged.append(video);
            addresses.insert(video.url);
        }
    }
    if (!merged.isEmpty())
        return found(std::move(merged));
    // Reached with no video to offer, so a page that asks for keys but also showed playable media
    // counts as found.
    const bool asksForKeys = std::any_of(pageSightings.begin(), pageSightings.end(), [](const MediaSniffer::Sighting &s) {
        return s.kind == MediaSniffer::Sighting::Kind::Drm;
    });
    if (asksForKeys)
        return of(Kind::Protected);
    // An empty list means the probe finished without a result; an absent one means it is still
    // running.
    return of(probed ? Kind::None : Kind::Searching);
}

FoundVideo BrowserDetection::pageVideo(const QUrl &page)
{
    FoundVideo video;
    video.url = page.toString(QUrl::FullyEncoded);
    return video;
}

FoundVideo BrowserDetection::unprobedPage(const QUrl &page)
{
    FoundVideo video = pageVideo(page);
    video.isGeneric = true;
    return video;
}

} // namespace pelko
