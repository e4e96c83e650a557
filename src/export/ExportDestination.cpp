/*
 * Decides whether a folder may take exports by climbing from it towards the root in search of a
 * library. libraryHolding() does the climb, refusal() puts its result into words and startFolder()
 * relies on refusal() to pick a folder, so the three agree on what counts as a library.
 */
#include "export/ExportDestination.h"

#include "platform/AppDirectories.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pelko::ExportDestination {
namespace {

// Symbolic links resolved where the path is there; a folder still to be made keeps its name.
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist.
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}

} // namespace

QString libraryHolding(const QString &folder, const QString &openLibrary)
{
    if (folder.isEmpty())
        return {};
    const QString open = openLibrary.isEmpty() ? QString() : resolved(openLibrary);
    QString at = resolved(folder);
    for (;;) {
        // With library.json in /a/lib, the folder /a/lib/x/y climbs two steps and gives /a/lib.
        if (at == open || QFileInfo(QDir(at).filePath(QStringLiteral("library.json"))).isFile())
            return at;
        const QString up = QFileInfo(at).path();
        // The root is its own parent, which ends the loop.
        if (up == at || up.isEmpty())
            return {};
        at = up;
    }
}

QString refusal(const QString &folder, const QString &openLibrary)
{
    const QString library = libraryHolding(folder, openLibrary);
    if (library.isEmpty())
        return {};
    return QCoreApplication::translate("Studio", "资料库「%1」里不能存放导出的文件，请选择资料库以外的文件夹。")
        .arg(QFileInfo(library).fileName());
}

QString startFolder(const QString &lastFolder, const QString &openLibrary)
{
    if (!lastFolder.isEmpty() && QFileInfo(lastFolder).isDir() && refusal(lastFolder, openLibrary).isEmpty())
        return lastFolder;
    const QString videos = AppDirectories::proposedVideosFolder();
    return refusal(videos, openLibrary).isEmpty() ? videos : QDir::homePath();
}

} // namespace pelko::ExportDestination
