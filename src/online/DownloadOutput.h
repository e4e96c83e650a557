#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// Finds the media file a download left in its destination folder.
namespace DownloadOutput {

// The announced path counts only when it names an existing regular file directly inside
// `destination` whose name begins with "video."; a path pointing elsewhere is ignored.
std::optional<QString> acceptAnnouncedFile(const QString &announced, const QString &destination);

// The finished media files among folder entries: exactly "video.EXT", never an intermediate
// (".part", ".ytdl", ".temp", ".tmp", a format-suffixed piece such as "video.f137.mp4").
// Sorted by name, with `preferredExtension` (the merged or extracted format) first.
QStringList finishedCandidates(const QStringList &entries, const QString &preferredExtension);

// The announced file when acceptable, else the first finished candidate of a listing of
// `destination`; throws FileSystemError when the folder cannot be listed and the
// "下载完成但没有找到输出文件" ProcessError when nothing qualifies.
QString locate(const std::optional<QString> &announced, const QString &destination, const QString &preferredExtension);

} // namespace DownloadOutput
} // namespace pelko
