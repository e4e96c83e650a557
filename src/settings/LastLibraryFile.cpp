/*
 * Keeps one library path in a small text file next to the settings file. remember() first compares
 * with what recall() reads and writes only a difference. recall() takes the content as untrusted
 * text and returns it only if it is a single absolute path.
 */
#include "settings/LastLibraryFile.h"

#include "common/AtomicWrite.h"
#include "platform/OwnFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

namespace pelko::LastLibraryFile {

namespace {
// A path, never more; anything larger is not this file.
constexpr qint64 maximumSize = 64 * 1024;
} // namespace

QString pathBeside(const QString &settingsFilePath)
{
    return QFileInfo(settingsFilePath).absolutePath() + QStringLiteral("/last-library");
}

void remember(const QString &settingsFilePath, const QString &libraryPath)
{
    const QString file = pathBeside(settingsFilePath);
    const QString path = libraryPath.trimmed();
    if (path.isEmpty()) {
        QFile::remove(file);
        return;
    }
    if (recall(settingsFilePath) == path)
        return;
    try {
        QDir().mkpath(QFileInfo(file).absolutePath());
        // The newline ends the file as a text line; recall() trims it off again.
        writeFileAtomically(file, path.toUtf8() + '\n');
    } catch (const std::exception &error) {
        qWarning("Pelko: the last library could not be noted in %s: %s", qPrintable(file), error.what());
    }
}

QString recall(const QString &settingsFilePath)
{
    const std::optional<QByteArray> bytes = OwnFiles::readRegularFile(pathBeside(settingsFilePath), maximumSize).bytes;
    if (!bytes)
        return {};
    const QString path = QString::fromUtf8(*bytes).trimmed();
    // The outer whitespace is already gone, so a newline still found here means several lines,
    // which is not a path.
    return QDir::isAbsolutePath(path) && !path.contains(QLatin1Char('\n')) ? path : QString();
}

} // namespace pelko::LastLibraryFile
