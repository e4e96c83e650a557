#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "process/ProcessStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pelko {

// The preview of a found video: its thumbnail downloaded, or one frame grabbed by FFmpeg two
// seconds into the stream, 128 × 72, with the frame's address as Referer and the browser's
// cookies; and the duration FFmpeg prints. Only http(s) addresses, only header values without
// line breaks; a failure gives no picture. Main thread.
namespace VideoPreviewer {

struct Result {
    std::optional<QByteArray> image; // JPEG (a frame) or the thumbnail's own bytes
    std::optional<double> duration;
};

// The first duration of FFmpeg's standard error.
struct DurationLine {
    std::optional<double> found;

    void consume(ProcessStream stream, const QString &line);
    // "Duration: 00:01:02.50, start…" → 62.5; "N/A" and malformed times → nothing.
    static std::optional<double> parse(const QString &line);
};

// An address FFmpeg may open: absolute http or https.
bool isWebAddress(const QUrl &url);
// A header value that cannot add headers of its own.
bool isSafeHeaderValue(const QString &value);

// FFmpeg's arguments for one frame of `address` into `output`; nothing when the address or a
// header value is not acceptable.
std::optional<QStringList> frameArguments(const QString &address, const std::optional<QString> &referer,
                                          const std::optional<QString> &cookie, const QString &userAgent,
                                          const QString &output);

// A larger picture is none: a page names the address.
inline constexpr qint64 largestImageBytes = 8 * 1024 * 1024;
// Status 200 only; 15 s at most; `proxy` as the proxy setting reads.
Task<std::optional<QByteArray>> fetchImage(QString address, std::optional<QString> proxy);

// Runs FFmpeg in a private work folder, removed afterwards; stops it when `token` is cancelled.
Task<Result> preview(QString address, std::optional<QString> referer, std::optional<QString> cookie, QString userAgent,
                     std::optional<QString> proxy, QString ffmpeg, CancelToken token);

} // namespace VideoPreviewer
} // namespace pelko
