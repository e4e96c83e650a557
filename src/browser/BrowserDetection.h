#pragma once

#include "browser/MediaSniffer.h"
#include "common/RawValue.h"
#include "online/FoundVideo.h"

#include <QList>

#include <optional>

namespace pelko {

// What the browser knows of the videos on the current page.
struct BrowserDetection {
    enum class Kind { Found, Idle, Searching, None, Protected };
    Kind kind = Kind::Idle;
    QList<FoundVideo> videos; // never empty when Found, empty otherwise

    bool operator==(const BrowserDetection &) const = default;

    static BrowserDetection idle() { return {}; }
    static BrowserDetection found(QList<FoundVideo> videos) { return {Kind::Found, std::move(videos)}; }
    static BrowserDetection of(Kind kind) { return {kind, {}}; }

    // An undecided page's answer from the probe's videos (absent while it runs) and the
    // page's sightings: the probe's first (its generic results left out once the page showed
    // media of its own), then the sniffed media not already offered; else protected after a
    // DRM request; else searching while the probe runs, none after.
    static BrowserDetection merge(const std::optional<QList<FoundVideo>> &probed,
                                  const QList<MediaSniffer::Sighting> &pageSightings);

    // The page itself as the one video, downloaded by its address.
    static FoundVideo pageVideo(const QUrl &page);
    // The page offered as its own video because no probe could look at it (yt-dlp missing):
    // a stand-in, as yt-dlp's generic reading is, which the page's own media replace.
    static FoundVideo unprobedPage(const QUrl &page);
};

template <> struct RawValues<BrowserDetection::Kind> {
    static constexpr std::array<std::string_view, 5> texts{"found", "idle", "searching", "none", "protected"};
};

} // namespace pelko
