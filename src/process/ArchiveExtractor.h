#pragma once

#include "async/CancelToken.h"

#include <QString>

namespace pelko {

// Unpacks a tar or zip archive (any compression libarchive reads) into a folder. The whole
// archive is refused before anything is written when an entry is absolute, climbs with "..",
// or is a link that points outside the folder; extraction itself runs with libarchive's
// secure flags. Throws ToolInstallError ("压缩包不安全：…" or "无法解压 …"), or CancelledError
// between entries once `token` is cancelled. Blocks: call it on a worker.
class ArchiveExtractor {
public:
    static void extract(const QString &archive, const QString &destination, const CancelToken &token = {});
};

} // namespace pelko
