#pragma once

#include <QString>

#include <optional>

namespace pelko {

// One progress report of a yt-dlp download; byte counts and seconds are of the current part.
struct YtDlpProgress {
    QString status; // "downloading", "finished", …
    std::optional<qint64> downloadedBytes;
    std::optional<qint64> totalBytes; // exact, else estimated
    std::optional<double> speed;      // bytes per second
    std::optional<qint64> eta;        // seconds left

    bool operator==(const YtDlpProgress &) const = default;
};

// What one output line of a download means.
struct YtDlpEvent {
    enum class Kind { Progress, FinalFile, Formats, Error, Other };

    Kind kind = Kind::Other;
    YtDlpProgress progress; // Progress only
    QString text;           // the path, the format identifiers, the message or the whole line

    bool operator==(const YtDlpEvent &) const = default;
};

// Reads the lines marked by the download's templates: "[pelko] " + progress JSON,
// "[pelko-format] " + format identifiers, "[pelko-file] " + final path, and yt-dlp's own
// "ERROR:" lines. Markers count only at the very start of a line. Pure; any thread.
namespace YtDlpOutputParser {

inline constexpr QLatin1String progressMarker{"[pelko] "};
inline constexpr QLatin1String formatMarker{"[pelko-format] "};
inline constexpr QLatin1String fileMarker{"[pelko-file] "};

YtDlpEvent parse(const QString &line);

// "progress", "finalFile", "formats", "error", "other".
QString kindName(YtDlpEvent::Kind kind);

} // namespace YtDlpOutputParser
} // namespace pelko
