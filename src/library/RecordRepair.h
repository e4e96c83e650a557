#pragma once

#include "model/MediaItemRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// A film whose "item.json" no longer reads (cut short while the program was closed) stays in
// the library: its record is rebuilt from what the file still holds and from the folder's own
// files, after a copy of the damaged file is kept beside it.
namespace RecordRepair {

// The record for `folder` from the readable part of the damaged `bytes`, with what is missing
// taken from the folder: the title from the folder's name, the video ("video.<ext>"), the
// cover ("cover.jpg"), the subtitle tracks ("video.<language>[.<variant>].srt"; a single
// one counts as the original) and the date from the folder. A film whose identifier is lost
// gets a new one. None when nothing shows that the folder held a film: no identifier or title
// reads and the folder has no video, cover or subtitles. Touches files only by reading them.
std::optional<MediaItemRecord> rebuild(const QByteArray &bytes, const QString &folder);

// What the library window says once after a rescan rebuilt these films' records.
struct Notice {
    QString title;
    QString message;
};
Notice notice(const QStringList &titles);

} // namespace RecordRepair
} // namespace pelko
