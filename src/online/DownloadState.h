#pragma once

#include "online/YtDlpOutputParser.h"
#include "process/ProcessStream.h"

#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace pelko {

// The bookkeeping of one download run: which part is downloading, how many the chosen format
// combines, and the final file yt-dlp announced. Lines may come from two reading threads; a
// lock guards every field and the progress callback runs outside it.
class DownloadState {
public:
    using ProgressCallback = std::function<void(const YtDlpProgress &, int part, int parts)>;

    // Only standard output carries the markers; standard-error lines are yt-dlp's own
    // messages and are never read as progress, formats or files.
    void handleLine(ProcessStream stream, const QString &line, const ProgressCallback &onProgress);

    // A "downloading" right after a "finished" starts the next part; gives the part number.
    int noteProgress(const YtDlpProgress &progress);

    int part() const;
    int parts() const;
    std::optional<QString> file() const;

private:
    mutable std::mutex m_lock;
    int m_part = 1;
    QString m_lastStatus;
    std::optional<QString> m_file;
    int m_parts = 1;
};

} // namespace pelko
