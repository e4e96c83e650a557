/*
 * Works out the switcher's texts and its list of libraries from plain values, asking the caller's
 * function whether a folder exists. Folders go through one textual clean-up before they are
 * compared, so "/Films/" and "/Films" count as the same library.
 */
#include "LibrarySwitcherState.h"

#include "common/TextFormat.h"

#include <QCoreApplication>
#include <QDir>

namespace pelko {

namespace {

QUrl standardizedFolder(const QString &path)
{
    return QUrl::fromLocalFile(QDir::cleanPath(path));
}

} // namespace

QString switcherLibraryName(const QUrl &folder)
{
    const QString name = QDir::cleanPath(folder.toLocalFile()).section(QLatin1Char('/'), -1);
    // The size test keeps a folder named just ".pelko" from ending up with an empty name;
    // "Films.pelko" becomes "Films".
    if (name.endsWith(QLatin1String(".pelko")) && name.size() > 6)
        return name.chopped(6);
    return name;
}

QList<SwitcherLibrary> switcherLibraries(const QUrl &openRoot, const QStringList &recentPaths,
                                         const std::function<bool(const QString &)> &exists)
{
    QList<SwitcherLibrary> libraries;
    QUrl open;
    if (!openRoot.isEmpty()) {
        open = standardizedFolder(openRoot.toLocalFile());
        libraries.append({open, switcherLibraryName(open), true});
    }
    for (const QString &path : recentPaths) {
        const QUrl folder = standardizedFolder(path);
        // With no library open, `open` is an empty URL, so this comparison then drops only an
        // empty path.
        if (folder == open || !exists(folder.toLocalFile()))
            continue;
        libraries.append({folder, switcherLibraryName(folder), false});
    }
    return libraries;
}

QString filmCountText(int count)
{
    // The placeholder is replaced as plain text, so a translation has to keep "%lld" for the
    // number to appear.
    return QCoreApplication::translate("Library", "%lld 部影片").replace(QLatin1String("%lld"), QString::number(count));
}

QString switcherTooltip(const QUrl &openRoot)
{
    if (openRoot.isEmpty())
        return {};
    return abbreviateHomePath(QDir::cleanPath(openRoot.toLocalFile()));
}

} // namespace pelko
