/*
 * Writes the user's own desktop entry and icon for a build run in place and makes it the handler
 * of pelko: links. registerBuild() drives this: entryFor() rewrites the template around the value
 * from execValue(), writeIfChanged() stores both files, and the desktop tools run only when a file
 * was written or the handler is not yet listed. registerBuild() does not call isInstalled(), so
 * that check is up to the caller.
 */
#include "platform/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSaveFile>
#include <QStandardPaths>

namespace pelko::DesktopEntry {

namespace {

QString dataHome()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QStringList systemDataFolders()
{
    QString folders = QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_DATA_DIRS"));
    if (folders.isEmpty())
        folders = QStringLiteral("/usr/local/share:/usr/share");
    return folders.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

// False means either that the file already holds these bytes or that writing failed. QSaveFile
// writes to a temporary file and renames it on commit(), so a failed write leaves the old file
// whole.
bool writeIfChanged(const QString &path, const QByteArray &bytes)
{
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

void runQuietly(const QString &program, const QStringList &arguments)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return;
    QProcess process;
    process.setProgram(found);
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
    }
}

// A missing or unreadable list counts as not the default. The entry must come right after the
// equals sign, so a line naming another program first does not match.
bool isDefaultHandler()
{
    QFile list(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list"));
    return list.open(QIODevice::ReadOnly) && list.readAll().contains("x-scheme-handler/pelko=pelko.desktop");
}

} // namespace

QString execValue(const QString &executable)
{
    // Inside double quotes, '"', '`', '$' and '\' are escaped with '\'; the string value then
    // escapes each '\' once more.
    QString quoted;
    for (const QChar c : executable) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Runs after the loop so that the backslashes added there are doubled too: /opt/a$b becomes
    // /opt/a\$b, then /opt/a\\$b. The %U is appended after the percent signs are doubled, so it
    // stays a field code.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return QLatin1Char('"') + quoted + QStringLiteral("\" %U");
}

QByteArray entryFor(const QByteArray &entryTemplate, const QString &executable, const QString &iconPath)
{
    QByteArray entry;
    bool inMainGroup = false;
    for (const QByteArray &line : entryTemplate.split('\n')) {
        if (line.startsWith('['))
            inMainGroup = line.trimmed() == "[Desktop Entry]";
        // Only the main group loses these keys; action groups keep their own Exec lines. TryExec
        // gets no replacement.
        if (inMainGroup && (line.startsWith("Exec=") || line.startsWith("Icon=") || line.startsWith("TryExec=")))
            continue;
        entry += line + '\n';
        if (line.trimmed() == "[Desktop Entry]") {
            entry += "Exec=" + execValue(executable).toUtf8() + '\n';
            entry += "Icon=" + iconPath.toUtf8() + '\n';
        }
    }
    // A template ending in a newline splits into a last empty piece, which adds a second newline;
    // this leaves one.
    while (entry.endsWith("\n\n"))
        entry.chop(1);
    return entry;
}

bool isInstalled()
{
    const QString own = QDir::cleanPath(dataHome());
    for (const QString &folder : systemDataFolders()) {
        // XDG_DATA_DIRS may list the user's own folder too, and the entry registerBuild() writes
        // there must not pass for an installation.
        if (QDir::cleanPath(folder) != own && QFileInfo::exists(folder + QStringLiteral("/applications/") + QLatin1String(fileName)))
            return true;
    }
    return false;
}

bool registerBuild(const QString &executable, const QByteArray &entryTemplate, const QByteArray &iconSvg)
{
    const QString applications = dataHome() + QStringLiteral("/applications");
    const QString icon = dataHome() + QStringLiteral("/icons/hicolor/scalable/apps/pelko.svg");
    const bool iconWritten = writeIfChanged(icon, iconSvg);
    const bool entryWritten = writeIfChanged(applications + QLatin1Char('/') + QLatin1String(fileName),
                                             entryFor(entryTemplate, QFileInfo(executable).absoluteFilePath(), icon));
    if (!entryWritten && !iconWritten && isDefaultHandler())
        return false;
    runQuietly(QStringLiteral("update-desktop-database"), {QStringLiteral("-q"), applications});
    runQuietly(QStringLiteral("xdg-mime"), {QStringLiteral("default"), QLatin1String(fileName),
                                            QStringLiteral("x-scheme-handler/pelko")});
    return true;
}

} // namespace pelko::DesktopEntry
