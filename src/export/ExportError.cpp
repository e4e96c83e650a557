/*
 * Builds the errors of a refused export, each pairing a sentence translated in the "Downloads"
 * context with a fixed code. The sentence is looked up when the function is called, so it follows
 * the translator installed at that moment.
 */
#include "export/ExportError.h"

#include <QCoreApplication>

namespace pelko {

ExportError ExportError::videoMissing()
{
    return ExportError(QCoreApplication::translate("Downloads", "视频文件不存在"), QStringLiteral("video_missing"));
}

// Shares its code with videoMissing(), so only the message tells a lost original from a missing
// video file.
ExportError ExportError::linkedVideoMissing()
{
    return ExportError(QCoreApplication::translate("Downloads", "原视频文件已被移动或删除"),
                       QStringLiteral("video_missing"));
}

ExportError ExportError::noSubtitlesToBurn()
{
    return ExportError(QCoreApplication::translate("Downloads", "没有可烧录的字幕"),
                       QStringLiteral("no_subtitles"));
}

ExportError ExportError::outputIsSource()
{
    return ExportError(QCoreApplication::translate("Downloads", "导出文件不能覆盖原视频"),
                       QStringLiteral("output_is_source"));
}

ExportError ExportError::rangeTooShort()
{
    return ExportError(QCoreApplication::translate("Downloads", "导出范围太短，不足一帧"),
                       QStringLiteral("range_too_short"));
}

ExportError ExportError::invalidRange()
{
    return ExportError(QCoreApplication::translate("Downloads", "导出范围无效"), QStringLiteral("invalid_range"));
}

ExportError ExportError::noOutput()
{
    return ExportError(QCoreApplication::translate("Downloads", "没有选择导出文件"), QStringLiteral("no_output"));
}

} // namespace pelko
