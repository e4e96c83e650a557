#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The external command-line tools the program runs, in detection order.
enum class ExternalTool { YtDlp, FFmpeg, QuickJS };

const QList<ExternalTool> &allExternalTools();

// "ytDlp", "ffmpeg", "quickJS"; exact text, case-sensitive.
QString toolRawValue(ExternalTool tool);
std::optional<ExternalTool> toolFromRawValue(const QString &raw);

// "yt-dlp", "FFmpeg", "QuickJS": product names, never translated.
QString toolDisplayName(ExternalTool tool);
// The one-line purpose shown beside the tool in the components settings.
QString toolPurpose(ExternalTool tool);

// The executable looked for ("yt-dlp", "ffmpeg", "qjs") and the arguments that print its version.
QString toolExecutableName(ExternalTool tool);
QStringList toolVersionArguments(ExternalTool tool);

inline size_t qHash(ExternalTool tool, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(tool), seed);
}

} // namespace pelko
