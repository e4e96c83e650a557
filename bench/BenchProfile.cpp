/*
 * Builds the profile and library folders that benchmark children start from. The environment is
 * redirected first, then film folders and their records are written, and the settings are made to
 * point at the library.
 */
#include "BenchProfile.h"

#include "settings/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <cstdlib>
#include <stdexcept>

namespace pelko::bench {

// Changes this process's own environment, replacing earlier values, and children inherit it.
void pointProfileAt(const QString &home)
{
    ::setenv("XDG_CONFIG_HOME", qPrintable(home + QStringLiteral("/config")), 1);
    ::setenv("XDG_DATA_HOME", qPrintable(home + QStringLiteral("/data")), 1);
    ::setenv("XDG_RUNTIME_DIR", qPrintable(home), 1);
}

QByteArray runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    // The wait also fails when the tool could not be started. Killing and waiting again leaves no
    // process behind before the throw.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        throw std::runtime_error(qPrintable(program + QStringLiteral(" failed: ") + arguments.join(QLatin1Char(' '))));
    }
    return process.readAllStandardOutput();
}

// The name is the title and the first eight characters of the id, as in "Title [1a2b3c4d]". A
// folder that already exists is accepted.
QString makeFilmFolder(const QString &root, const MediaItemRecord &record)
{
    const QString folder = root + QStringLiteral("/%1 [%2]").arg(record.title, record.id.toString(QUuid::WithoutBraces).left(8));
    if (!QDir().mkpath(folder))
        throw std::runtime_error("cannot make a bench film folder");
    return folder;
}

// The folder must already exist; an older record in it is overwritten.
void writeFilmRecord(const QString &folder, const MediaItemRecord &record)
{
    QFile file(folder + QLatin1Char('/') + MediaItemRecord::fileName());
    if (!file.open(QIODevice::WriteOnly) || file.write(record.encode()) < 0)
        throw std::runtime_error("cannot write a bench film record");
}

void markReturningUser(const QString &root)
{
    UserDefaults settings(UserDefaults::standardFilePath());
    settings.setValue(QStringLiteral("hasCompletedOnboarding"), true);
    settings.setValue(QStringLiteral("currentLibraryPath"), root);
}

} // namespace pelko::bench
