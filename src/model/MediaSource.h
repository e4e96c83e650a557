#pragma once

#include "common/RawValue.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The site a film came from; worked out from its source address each time, never stored.
enum class MediaSource { YouTube, Bilibili, X, Web, Local };

namespace MediaSources {

// "YouTube", "Bilibili", "X", or the "App" table's "其他网站" / "本地导入".
QString displayName(MediaSource source);

// Absent, unparsable or host-less addresses are `Local`. Hosts are matched on whole labels:
// the site's domain itself or any subdomain of it.
MediaSource detect(const std::optional<QString> &address);

} // namespace MediaSources

// Why an online-only film cannot play. The only reason is that the site removed the video.
enum class OnlineIssue { Removed };

template <>
struct RawValues<MediaSource> {
    static constexpr std::array<std::string_view, 5> texts{"youtube", "bilibili", "x", "web", "local"};
};

template <>
struct RawValues<OnlineIssue> {
    static constexpr std::array<std::string_view, 1> texts{"removed"};
};

} // namespace pelko
