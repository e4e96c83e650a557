#pragma once

#include "model/MediaItemRecord.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// One film folder found by a scan.
struct ScannedFolder {
    QString folder;          // absolute path as listed
    MediaItemRecord record;  // after the subtitle name migration
    bool isVideoMissing = false;
    // Set when the record did not read and was rebuilt: where the damaged file's copy is.
    QString damagedRecordCopy;
};

// Reads the film folders of a library. Runs on the disk queue; touches files only.
namespace LibraryScanner {

// The folders directly inside `root` with a readable "item.json", sorted by path. Hidden
// entries are never film folders; a folder whose record is missing is left out. A record that
// no longer reads is rebuilt (RecordRepair) and written once a copy of it is kept; when nothing
// shows a film there, or no copy can be kept, the folder is left out and its file untouched.
// Absent when `root` itself cannot be listed, so callers can tell a failed listing (a network
// volume that blinked) from a library that is empty.
std::optional<QList<ScannedFolder>> scanFolders(const QString &root);

// Renames track files of the old "subtitles." scheme to the name the track's language and
// variant give; never replaces an existing file (a track whose new name is taken keeps its
// old one). Returns whether the record changed.
bool migrateLegacySubtitleNames(MediaItemRecord &record, const QString &folder);

} // namespace LibraryScanner

} // namespace pelko
