#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The site a film came from; worked out from its source address each time, never stored.
enum class MediaSource { YouTube, Bilibili, X, Web, Local };

namespace MediaSources {

const QList<MediaSource> &all();
QString rawValue(MediaSource source);
std::optional<MediaSource> fromRawValue(const QString &text);
// "YouTube", "Bilibili", "X", or the "App" table's "其他网站" / "本地导入".
QString displayName(MediaSource source);

// Absent, unparsable or host-less addresses are `Local`. Hosts are matched on whole labels:
// the site's domain itself or any subdomain of it.
MediaSource detect(const std::optional<QString> &address);

} // namespace MediaSources

// Why an online-only film cannot play. The only reason is that the site removed the video.
enum class OnlineIssue { Removed };

namespace OnlineIssues {
QString rawValue(OnlineIssue issue);
// Exact, case-sensitive: only "removed".
std::optional<OnlineIssue> fromRawValue(const QString &text);
} // namespace OnlineIssues

} // namespace pelko
