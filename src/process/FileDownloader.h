#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"

#include <QString>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace pelko {

// Bytes received so far and bytes expected in total (0 when unknown). Called on the thread
// that runs the download, at most five times a second plus once at the end.
using DownloadProgress = std::function<void(std::int64_t received, std::int64_t expected)>;

struct DownloadOptions {
    int maxAttempts = 4;
    // Waits after attempt n are retryDelayUnit × min(2^n, 16): 2, 4, 8, 16 seconds.
    std::chrono::milliseconds retryDelayUnit{1000};
    std::chrono::milliseconds requestTimeout{60000};
};

// Downloads one HTTP(S) resource to a file through the staging file destination + ".part".
// An interrupted download resumes from the staging file with "Range: bytes=N-" and If-Range
// carrying the ETag or Last-Modified stored with it, so a changed resource restarts from
// zero. Transient failures (HTTP 429 and 5xx, broken or timed-out connections) are retried
// with back-off. The destination is replaced only by a complete body: one whose length was not
// announced ends where its connection ends, where a reset reads as a clean end, so it is
// confirmed by asking for what would follow it (416 says it was whole, 206 continues it, a
// server that does not resume answers 200 and the staged body is taken as it is). The staging
// file survives failures and cancellation.
class FileDownloader {
public:
    // Throws CancelledError, HttpStatusError, NetworkError, DownloadRestartError or
    // FileSystemError. On return the destination exists and is complete.
    static Task<> download(QUrl url, QString destination, DownloadProgress progress = {},
                           CancelToken token = {}, DownloadOptions options = {});

    static QString partialPath(const QString &destination);
    // Size of the staging file; absent when it is missing, unreadable or empty.
    static std::optional<std::int64_t> partialSize(const QString &destination);
    // Deletes the staging file and what is stored with it; failures are ignored.
    static void removePartialFile(const QString &destination);

    // The wait after attempt `attempt` (1-based).
    static std::chrono::milliseconds retryDelay(int attempt, std::chrono::milliseconds unit);
};

} // namespace pelko
