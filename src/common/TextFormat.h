#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace pelko {

// "m:ss" below an hour, "h:mm:ss" from one hour on; "--:--" for negative or non-finite times.
QString formatPlaybackTime(double seconds);

// A size in decimal units (1 kB = 1,000 bytes), as file sizes are shown: "0 字节", "1.5 MB".
QString formatByteCount(std::int64_t bytes);

// Replaces a leading home folder by "~". Only the home folder itself or paths below it count:
// with home "/home/ann", "/home/anna/x" is returned unchanged.
QString abbreviateHomePath(const QString &path);
QString abbreviateHomePath(const QString &path, const QString &home);

// The text without white space at both ends, or nothing when nothing is left.
std::optional<QString> trimmedOrNil(const QString &text);

} // namespace pelko
