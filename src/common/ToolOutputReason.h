#pragma once

#include <QString>

#include <optional>

namespace pelko {

// The cause that a media tool's error output (ffmpeg's standard error, mpv's error messages)
// names, told in Chinese: the causes a user meets often and can act on, worded as the
// file-system errors are ("磁盘空间不足"). None when the output names none of them; the
// tool's own words then stand, and the log keeps them in every case.
// With `disksOnly`, only the causes of the disk written to (full, read-only, file too large):
// for tools whose other failures the program reads in their own words.
std::optional<QString> toolOutputReason(const QString &output, bool disksOnly = false);

// The line of the output that names its cause, trimmed, else its last non-empty line: the
// tool's own words that reports keep beside the Chinese reason.
QString toolOutputLine(const QString &output);

} // namespace pelko
