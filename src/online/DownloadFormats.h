#pragma once

#include "online/DownloadChoices.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// How a quality becomes yt-dlp's format arguments. The qualities themselves are the stored
// choices DownloadQuality and DownloadPlayback of the settings.
namespace DownloadFormats {

// "1080p", "720p", "最高画质" / "仅音频" (table "Downloads").
QString title(DownloadQuality quality);

// The codec prefixes the best quality prefers: "avc1", "hvc1", "hev1", "dvh1", then "vp09"
// and "av01" when a VA-API device decodes them. Worked out once per process, thread-safe.
const QStringList &hardwareDecodableCodecs();

// The selector of `best` for a given codec list.
QString bestSelector(const QStringList &codecs);

// The "-f …" (and "-S …", "--merge-output-format …") arguments of a quality. Merging is
// possible when FFmpeg is known. Audio-only extraction ("-x") needs FFmpeg too: without it
// only the best audio file is fetched as it is.
QStringList formatArguments(bool canMerge, DownloadQuality quality);
QStringList formatArguments(bool canMerge, DownloadQuality quality, const QStringList &codecs);

// True for links of the sites whose picture can be played online (YouTube, bilibili).
bool supportsOnlinePlayback(const std::optional<QString> &link);

} // namespace DownloadFormats
} // namespace pelko
