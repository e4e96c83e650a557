#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "online/SegmentIndex.h"
#include "online/StreamSource.h"

#include <QMap>
#include <QString>

namespace pelko {

// The HLS presentation the player is given for an online film: a master playlist and one
// media playlist per track, addressing the remote MP4 files by byte range.
namespace StreamPlaylists {

using PlaylistSet = QMap<QString, QString>; // "master.m3u8", "video.m3u8", "audio.m3u8" → text

inline constexpr qint64 indexRequestBytes = 262144;
inline constexpr qint64 defaultVideoBandwidth = 4000000;

// The URL as written into a playlist: fully encoded; throws StreamError::unreadable when it
// would still hold a quote or a line break.
QString playlistURL(const QUrl &url);

QString mediaPlaylist(const QUrl &trackURL, const SegmentIndex &index);
QString masterPlaylist(const StreamSource &source);

// Fetches the first bytes of the track with the source's headers and reads its index.
// Throws StreamError (http, noIndex), a network AppError, or CancelledError.
Task<QString> fetchMediaPlaylist(StreamSource::Track track, QMap<QString, QString> headers, CancelToken token);

// Both tracks' indexes fetched side by side; the first failure cancels the other.
Task<PlaylistSet> write(StreamSource source, CancelToken token);

} // namespace StreamPlaylists
} // namespace pelko
