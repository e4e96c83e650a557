#pragma once

#include "model/MediaItemRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// A film whose "item.json" no longer reads (cut short or changed while the program was closed,
// deleted, replaced by a folder or padded past a record's size) stays in the library: its
// record is rebuilt from what the file still holds and from the folder's own files, after a
// copy of the damaged file is kept beside it.
namespace RecordRepair {

// The record for `folder` from the readable part of the damaged `bytes` (empty when the record
// is gone), salvaged field by field: every member that reads as its field is kept (the id, the
// link, progress, duration), and of a list every element that reads (one bad clip loses only
// itself). What is missing is taken from the folder: the title from the folder's name, the
// video ("video.<ext>"), the cover ("cover.jpg"), the subtitle tracks
// ("video.<language>[.<variant>].srt"; a single one counts as the original when none read) and
// the date from the folder. A film whose identifier is lost gets one derived from its folder's
// path, so that a repair that cannot be saved gives the same film at every scan. None when
// nothing shows that the folder held a film: no identifier or title reads and the folder has
// no video, cover or subtitles. Touches files only by reading them.
std::optional<MediaItemRecord> rebuild(const QByteArray &bytes, const QString &folder);

// Whether `folder` holds a film's video ("video.<ext>"): a folder whose record is gone is a
// film only then.
bool holdsVideo(const QString &folder);

// What the library window says once after a rescan rebuilt these films' records; a copy of the
// damaged record is spoken of only for the films not in `withoutCopy` (records that were gone).
struct Notice {
    QString title;
    QString message;
};
Notice notice(const QStringList &titles, const QStringList &withoutCopy = {});
// What it says once when the repaired records could not be written (a library on a read-only
// disk): the films are shown as repaired for this run.
Notice unsavedNotice(const QStringList &titles);

} // namespace RecordRepair
} // namespace pelko
