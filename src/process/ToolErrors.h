#pragma once

#include "common/AppError.h"
#include "process/ExternalTool.h"

namespace pelko {

// No usable executable of the tool was found.
// "未找到 QuickJS，请在「设置 › 组件」中安装或指定路径。"
class ToolMissingError : public AppError {
public:
    explicit ToolMissingError(ExternalTool tool);
    ExternalTool tool() const { return m_tool; }

private:
    ExternalTool m_tool;
};

// The tool could not be installed. "yt-dlp 安装失败"
class ToolInstallFailedError : public AppError {
public:
    explicit ToolInstallFailedError(ExternalTool tool);
    ExternalTool tool() const { return m_tool; }

private:
    ExternalTool m_tool;
};

// An installer's own failure; the message is shown as it stands.
class ToolInstallError : public AppError {
public:
    explicit ToolInstallError(QString message, QString detail = {})
        : AppError(std::move(message), QStringLiteral("tool_install"), std::move(detail))
    {
    }
};

} // namespace pelko
