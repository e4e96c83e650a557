#pragma once

#include "common/RawValue.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The external command-line tools the program runs, in detection order.
enum class ExternalTool { YtDlp, FFmpeg, QuickJS };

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

template <>
struct RawValues<ExternalTool> {
    static constexpr std::array<std::string_view, 3> texts{"ytDlp", "ffmpeg", "quickJS"};
};

} // namespace pelko
