#include "process/ExternalTool.h"

#include <QStringList>

namespace pelko {

const QList<ExternalTool> &allExternalTools()
{
    static const QList<ExternalTool> tools{ExternalTool::YtDlp, ExternalTool::FFmpeg, ExternalTool::QuickJS};
    return tools;
}

QString toolRawValue(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::YtDlp: return QStringLiteral("ytDlp");
    case ExternalTool::FFmpeg: return QStringLiteral("ffmpeg");
    case ExternalTool::QuickJS: return QStringLiteral("quickJS");
    }
    return {};
}

std::optional<ExternalTool> toolFromRawValue(const QString &raw)
{
    for (ExternalTool tool : allExternalTools()) {
        if (toolRawValue(tool) == raw)
            return tool;
    }
    return std::nullopt;
}

QString toolDisplayName(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::YtDlp: return QStringLiteral("yt-dlp");
    case ExternalTool::FFmpeg: return QStringLiteral("FFmpeg");
    case ExternalTool::QuickJS: return QStringLiteral("QuickJS");
    }
    return {};
}

QString toolPurpose(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::YtDlp: return QStringLiteral("解析与下载视频");
    case ExternalTool::FFmpeg: return QStringLiteral("合并音视频、提取音轨、烧录字幕");
    case ExternalTool::QuickJS: return QStringLiteral("读取 YouTube 视频格式");
    }
    return {};
}

QString toolExecutableName(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::YtDlp: return QStringLiteral("yt-dlp");
    case ExternalTool::FFmpeg: return QStringLiteral("ffmpeg");
    case ExternalTool::QuickJS: return QStringLiteral("qjs");
    }
    return {};
}

QStringList toolVersionArguments(ExternalTool tool)
{
    if (tool == ExternalTool::FFmpeg)
        return {QStringLiteral("-hide_banner"), QStringLiteral("-version")};
    return {QStringLiteral("--version")};
}

} // namespace pelko
