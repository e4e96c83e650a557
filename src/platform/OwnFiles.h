#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelko {

// Reading and replacing the small files the program keeps in folders a user can reach (film
// records, the library manifest, subtitles, covers). A folder may hold anything another program
// put there: a FIFO or a device under a record's name, a huge file, or a symbolic link that
// points out of the library. None of them is ever read or written through.
namespace OwnFiles {

// Records are small; anything larger is not one of ours.
inline constexpr qint64 maximumRecordSize = 4 * 1024 * 1024;

struct ReadResult {
    bool exists = false;             // something is at the path (also a link or a FIFO)
    std::optional<QByteArray> bytes; // absent unless a regular file of at most `limit` bytes
    // A regular file larger than `limit`: its first `limit` bytes, when they were asked for.
    std::optional<QByteArray> start;
};

// Opens without following a link and without blocking on a FIFO, and reads only a regular
// file no larger than `limit`. Safe on any thread.
// With `keepStart`, a larger regular file gives its first `limit` bytes as `start`.
ReadResult readRegularFile(const QString &path, qint64 limit = maximumRecordSize, bool keepStart = false);

bool isSymbolicLink(const QString &path);

// Throws FileSystemError when `path` is a symbolic link: an atomic replace through QSaveFile
// would otherwise write the link's target.
void refuseLinkedTarget(const QString &path);

} // namespace OwnFiles

} // namespace pelko
