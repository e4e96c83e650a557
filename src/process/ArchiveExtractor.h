#pragma once

#include "async/CancelToken.h"

#include <QString>

#include <cstdint>
#include <limits>

namespace pelko {

// Caps on what one archive may unpack to; an archive over either is refused before anything is
// written, and a body longer than its header announced stops the extraction.
struct ArchiveLimits {
    std::int64_t maximumEntries = std::numeric_limits<std::int64_t>::max();
    std::int64_t maximumBytes = std::numeric_limits<std::int64_t>::max();
};

// Unpacks a tar or zip archive (any compression libarchive reads) into a folder. The whole
// archive is refused before anything is written when an entry is absolute, climbs with "..",
// or is a link that points outside the folder; extraction itself runs with libarchive's
// secure flags. Throws ToolInstallError ("压缩包不安全：…" or "无法解压 …"), or CancelledError
// between entries once `token` is cancelled. Blocks: call it on a worker.
class ArchiveExtractor {
public:
    static void extract(const QString &archive, const QString &destination, ArchiveLimits limits = {},
                        const CancelToken &token = {});
};

} // namespace pelko
