/*
 * Restarts the program through a detached shell that outlives this process.
 */
#include "shell/Relaunch.h"

#include <QCoreApplication>
#include <QProcess>

namespace pelko {

QString relaunchScript(qint64 pid)
{
    // "kill -0" sends no signal, it only tests for the process; the quotes around $0 keep a path
    // with spaces whole.
    return QStringLiteral("while kill -0 ") + QString::number(pid)
        + QStringLiteral(" 2>/dev/null; do sleep 0.1; done; exec \"$0\"");
}

QStringList relaunchArguments(qint64 pid, const QString &programPath)
{
    return {QStringLiteral("-c"), relaunchScript(pid), programPath};
}

bool relaunchApplication()
{
    const QStringList arguments =
        relaunchArguments(QCoreApplication::applicationPid(), QCoreApplication::applicationFilePath());
    if (!QProcess::startDetached(QStringLiteral("/bin/sh"), arguments))
        return false;
    // Comes after the start has succeeded, since the shell waits for this process to end.
    QCoreApplication::quit();
    return true;
}

} // namespace pelko
