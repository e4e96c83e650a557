/*
 * Builds a shell script from chained settings and reads back how it was called. The setters only
 * collect state; write() turns it into a file, so a later setting has no effect until write() runs
 * again. Each run of the script appends its arguments to a ".calls" file beside it, which calls()
 * parses.
 */
#include "support/FakeExecutable.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QUuid>

namespace pelko::test {
namespace {

// Single quotes keep the shell from expanding the text. A quote inside it closes the string, adds
// an escaped quote and opens it again: it's becomes 'it'\''s'.
QString shellQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace

FakeExecutable::FakeExecutable(const QString &name) : m_name(name)
{
    m_folder = TestEnvironment::makeFolder(QStringLiteral("fake-%1-%2").arg(name, QUuid::createUuid().toString(QUuid::Id128)));
    m_path = m_folder + QLatin1Char('/') + name;
}

FakeExecutable &FakeExecutable::printsOut(const QStringList &lines)
{
    m_out += lines;
    return *this;
}

FakeExecutable &FakeExecutable::printsErr(const QStringList &lines)
{
    m_err += lines;
    return *this;
}

FakeExecutable &FakeExecutable::exitsWith(int code)
{
    m_exitCode = code;
    return *this;
}

FakeExecutable &FakeExecutable::runs(const QString &shell)
{
    m_shell = shell;
    return *this;
}

QString FakeExecutable::write()
{
    QString script = QStringLiteral("#!/bin/sh\n");
    // One call a record: arguments separated by NUL, calls by a line of "\036".
    script += QStringLiteral("for a in \"$@\"; do printf '%s\\0' \"$a\" >> %1; done; printf '\\036\\n' >> %1\n")
                  .arg(shellQuote(m_path + QStringLiteral(".calls")));
    // All lines for standard output come before the first one for standard error, whatever the
    // order of the setters.
    for (const QString &line : m_out)
        script += QStringLiteral("printf '%s\\n' %1\n").arg(shellQuote(line));
    for (const QString &line : m_err)
        script += QStringLiteral("printf '%s\\n' %1 >&2\n").arg(shellQuote(line));
    // Goes in unquoted, so it runs as shell code, and an exit of its own skips the exit line
    // below.
    if (!m_shell.isEmpty())
        script += m_shell + QLatin1Char('\n');
    script += QStringLiteral("exit %1\n").arg(m_exitCode);
    QFile file(m_path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(script.toUtf8());
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                        QFileDevice::ReadGroup | QFileDevice::ExeGroup);
    return m_path;
}

QList<QStringList> FakeExecutable::calls() const
{
    QFile file(m_path + QStringLiteral(".calls"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> calls;
    QList<QByteArray> records = file.readAll().split('\036');
    records.removeLast(); // what follows the last call's end mark
    for (QByteArray record : records) {
        if (record.startsWith('\n'))
            record.remove(0, 1);
        // A call without arguments leaves an empty record, which splits into one empty piece;
        // dropping that piece gives an empty list.
        QList<QByteArray> pieces = record.split('\0');
        pieces.removeLast(); // each argument ends in NUL
        QStringList arguments;
        for (const QByteArray &piece : pieces)
            arguments << QString::fromUtf8(piece);
        calls << arguments;
    }
    return calls;
}

} // namespace pelko::test
