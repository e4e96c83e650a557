#pragma once

#include <QString>
#include <QStringList>

namespace pelko {

// The shell program that waits for process `pid` to end and then starts the program given to
// it as "$0". The path is never part of the script text.
QString relaunchScript(qint64 pid);
// The arguments of /bin/sh for the relaunch: "-c", the script, the program's path.
QStringList relaunchArguments(qint64 pid, const QString &programPath);

// Starts the waiting shell and, when it started, asks the application to quit; the new
// instance starts once this process has ended. A failed start is dropped and this instance
// keeps running.
bool relaunchApplication();

} // namespace pelko
