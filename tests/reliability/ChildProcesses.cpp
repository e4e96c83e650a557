#include "ChildProcesses.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <sys/prctl.h>
#include <unistd.h>

namespace pelko::test {

void becomeChildSubreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

QList<pid_t> livingChildren()
{
    QList<pid_t> children;
    const pid_t self = ::getpid();
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const pid_t pid = entry.toInt(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid …"; the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] != "Z" && fields[0] != "X" && fields[1].toInt() == self)
            children << pid;
    }
    return children;
}

QList<pid_t> childrenLeftAfter(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    QList<pid_t> children = livingChildren();
    // A killed process needs a moment to be gone; there is no signal to wait for a grandchild.
    while (!children.isEmpty() && timer.elapsed() < timeoutMs) {
        QThread::msleep(20);
        children = livingChildren();
    }
    return children;
}

} // namespace pelko::test
