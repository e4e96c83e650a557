/*
 * Puts the tool's display name into the translated text and hands its raw value to the base class,
 * while the enum itself stays readable through tool() for callers.
 */
#include "process/ToolErrors.h"

#include <QCoreApplication>

namespace pelko {

ToolMissingError::ToolMissingError(ExternalTool tool)
    : AppError(QCoreApplication::translate("Settings", "未找到 %1，请在「设置 › 组件」中安装或指定路径。").arg(toolDisplayName(tool)),
               QStringLiteral("tool_missing"), rawValue(tool)),
      m_tool(tool)
{
}

ToolInstallFailedError::ToolInstallFailedError(ExternalTool tool)
    : AppError(toolDisplayName(tool) + QCoreApplication::translate("Settings", " 安装失败"), QStringLiteral("tool_install_failed"),
               rawValue(tool)),
      m_tool(tool)
{
}

} // namespace pelko
