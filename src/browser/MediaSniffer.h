#pragma once

#include "common/RawValue.h"
#include "online/FoundVideo.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace pelko {

// The page media sniffer: a script in every frame of every page that reports the playlists,
// manifests and video files the page loads, and DRM requests, to the message handler
// "pelkoMedia"; the decoding of its reports and their conversion into found videos.
// Stateless; main thread.
namespace MediaSniffer {

struct Sighting {
    enum class Kind { HlsMaster, Hls, Dash, File, Drm };
    Kind kind = Kind::File;
    QString url;   // absolute http(s); empty for Drm
    QString frame; // the reporting document's address, the media's referer

    bool operator==(const Sighting &) const = default;
};

inline constexpr const char *handlerName = "pelkoMedia";
// The prefix of a report sent as a console message where a frame has no channel transport.
inline constexpr const char *consolePrefix = "\x01pelkoMedia ";
// Page input is hostile: longer addresses are refused.
inline constexpr int maxAddressBytes = 8 * 1024;

// The user script: the handler shim (a web channel in the main frame, console messages
// elsewhere) followed by the sniffer. Injected at document creation, in all frames, in the
// page's world. `channelLibrary` is the web channel's client script (qwebchannel.js).
QString script(const QString &channelLibrary);

// A report's body, or nothing when it is not one: unknown kind, no frame, an address that is
// not absolute http(s), holds control characters or is too long.
std::optional<Sighting> decode(const QVariant &body);
// A console message of the shim's fallback, decoded as above.
std::optional<Sighting> decodeConsoleMessage(const QString &message);

// The videos the sightings of one page offer, in arrival order: HLS masters and DASH
// manifests when there is a master, else every playlist and manifest, else the files; one
// per address; the frame is the referer.
QList<FoundVideo> videos(const QList<Sighting> &sightings);

} // namespace MediaSniffer

template <> struct RawValues<MediaSniffer::Sighting::Kind> {
    static constexpr std::array<std::string_view, 5> texts{"hlsMaster", "hls", "dash", "file", "drm"};
};

} // namespace pelko
