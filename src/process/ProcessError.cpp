/*
 * Builds the errors for children that failed or never started, each with a translated message, a
 * fixed code and the raw reason as detail. The public ProcessError constructor composes its
 * message with describe(), while the private one takes a finished message. The toldBy functions
 * use the private one to return a new error and leave the original unchanged.
 */
#include "process/ProcessError.h"

#include "common/ToolOutputReason.h"

#include <QCoreApplication>

namespace pelko {

QString ProcessError::describe(const QString &command, int exitCode, const QString &errorTail, bool crashed)
{
    // The bracket stays open here because the ending depends on whether a tail follows.
    QString text = crashed ? QCoreApplication::translate("App", "%1 异常终止（信号 %2").arg(command).arg(exitCode)
                           : QCoreApplication::translate("App", "%1 执行失败（退出码 %2").arg(command).arg(exitCode);
    if (errorTail.isEmpty())
        return text + QStringLiteral("）");
    return text + QStringLiteral("）：") + errorTail;
}

// The base is initialised before the members, so describe() reads the arguments before they are
// moved from.
ProcessError::ProcessError(QString command, int exitCode, QString errorTail, bool crashed)
    : AppError(describe(command, exitCode, errorTail, crashed), QStringLiteral("process_failed"), errorTail),
      m_command(std::move(command)), m_exitCode(exitCode), m_errorTail(std::move(errorTail)), m_crashed(crashed)
{
}

ProcessError::ProcessError(QString message, QString command, int exitCode, QString errorTail, bool crashed)
    : AppError(std::move(message), QStringLiteral("process_failed"), errorTail), m_command(std::move(command)),
      m_exitCode(exitCode), m_errorTail(std::move(errorTail)), m_crashed(crashed)
{
}

ProcessError ProcessError::toldByCause() const
{
    const std::optional<QString> cause = toolOutputReason(m_errorTail);
    if (!cause)
        return *this;
    // The cause replaces the tail in the message only; errorTail() still returns the original
    // output.
    return ProcessError(describe(m_command, m_exitCode, *cause, m_crashed), m_command, m_exitCode, m_errorTail, m_crashed);
}

ProcessError ProcessError::toldByDiskCause() const
{
    // The true argument is the one difference from toldByCause().
    const std::optional<QString> cause = toolOutputReason(m_errorTail, true);
    if (!cause)
        return *this;
    return ProcessError(describe(m_command, m_exitCode, *cause, m_crashed), m_command, m_exitCode, m_errorTail, m_crashed);
}

ProcessLaunchError::ProcessLaunchError(QString command, QString reason)
    : AppError(QCoreApplication::translate("App", "无法启动 %1：%2").arg(command, reason), QStringLiteral("process_launch"), reason),
      m_command(std::move(command))
{
}

} // namespace pelko
