/*
 * Maps each tool to its fixed texts: the name shown, the translated purpose, the program to look
 * for and its version arguments. The functions hold no state and start nothing.
 */
#include "process/ExternalTool.h"

#include <QCoreApplication>
#include <QStringList>

namespace pelko {

QString toolDisplayName(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::YtDlp: return QStringLiteral("yt-dlp");
    case ExternalTool::FFmpeg: return QStringLiteral("FFmpeg");
    case ExternalTool::QuickJS: return QStringLiteral("QuickJS");
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new tool is not handled.
    return {};
}

QString toolPurpose(ExternalTool tool)
{
    switch (tool) {
    case ExternalTool::YtDlp: return QCoreApplication::translate("Settings", "解析与下载视频");
    case ExternalTool::FFmpeg: return QCoreApplication::translate("Settings", "合并音视频、提取音轨、烧录字幕");
    case ExternalTool::QuickJS: return QCoreApplication::translate("Settings", "读取 YouTube 视频格式");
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
    // FFmpeg takes single-dash options, and -hide_banner drops the build details; a tool added
    // later gets "--version" unless handled here.
    if (tool == ExternalTool::FFmpeg)
        return {QStringLiteral("-hide_banner"), QStringLiteral("-version")};
    return {QStringLiteral("--version")};
}

} // namespace pelko
