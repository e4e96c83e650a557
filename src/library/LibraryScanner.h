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
    // Set when the record did not read, or was gone, and was rebuilt.
    bool recordRebuilt = false;
    // Where the damaged record was kept (a copy, or what stood in its place moved aside); empty
    // when there was nothing to keep.
    QString damagedRecordCopy;
    // The rebuilt record could not be written (a read-only library): it lives in memory only.
    bool repairUnsaved = false;
};

// Reads the film folders of a library. Runs on the disk queue; touches files only.
namespace LibraryScanner {

// The folders directly inside `root` with a readable "item.json", sorted by path. Hidden
// entries are never film folders. A record that no longer reads is rebuilt (RecordRepair) and
// written once a copy of it is kept; when nothing shows a film there the folder is left out and
// its file untouched. A folder whose record is gone or is no record at all (a folder, a FIFO, a
// link, a file too large) is a film only when it holds a video: its record is rebuilt from
// what it holds, what stood in the record's place is moved aside, and the record is written.
// A repair that cannot be written (a read-only disk) is kept in memory and marked unsaved.
// Absent when `root` itself cannot be listed, so callers can tell a failed listing (a network
// volume that blinked) from a library that is empty.
std::optional<QList<ScannedFolder>> scanFolders(const QString &root);

// Renames track files of the old "subtitles." scheme to the name the track's language and
// variant give; never replaces an existing file (a track whose new name is taken keeps its
// old one). Returns whether the record changed.
bool migrateLegacySubtitleNames(MediaItemRecord &record, const QString &folder);

} // namespace LibraryScanner

} // namespace pelko
