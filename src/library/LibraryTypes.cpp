/*
 * Turns the import mode and the export format into short texts and back. Both directions must
 * agree with each other and with the RawValues tables in the header. Matching is exact, so "Copy"
 * gives nullopt and the caller has to choose a fallback.
 */
#include "library/LibraryTypes.h"

namespace pelko::LibraryTypes {

QString rawValue(VideoImportMode mode)
{
    return mode == VideoImportMode::Copy ? QStringLiteral("copy") : QStringLiteral("link");
}

std::optional<VideoImportMode> importModeFromRawValue(const QString &text)
{
    if (text == QLatin1String("copy"))
        return VideoImportMode::Copy;
    if (text == QLatin1String("link"))
        return VideoImportMode::Link;
    return std::nullopt;
}

QString rawValue(SubtitleFileFormat format)
{
    return format == SubtitleFileFormat::Srt ? QStringLiteral("srt") : QStringLiteral("ass");
}

std::optional<SubtitleFileFormat> fileFormatFromRawValue(const QString &text)
{
    if (text == QLatin1String("srt"))
        return SubtitleFileFormat::Srt;
    if (text == QLatin1String("ass"))
        return SubtitleFileFormat::Ass;
    return std::nullopt;
}

} // namespace pelko::LibraryTypes
