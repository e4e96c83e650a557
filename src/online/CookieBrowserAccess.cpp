/*
 * Maps a browser to one profile folder under the home folder and draws the other answers from that
 * folder. Presence on disk decides whether a browser is installed, and an attempt to open the
 * folder decides whether access is refused. An empty folder path means that the browser has no
 * place here.
 */
#include "online/CookieBrowserAccess.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>

namespace pelko::CookieBrowserAccess {
namespace {

QString home()
{
    return QDir::homePath();
}

bool existsAt(const QString &path)
{
    // QFileInfo::exists() follows links and is false for a dangling one, so the link itself is
    // tested too: a profile folder linked to a disk that is not mounted still counts.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

} // namespace

QString profileFolder(CookieBrowser browser, const QString &homeFolder)
{
    const auto under = [&](const char *relative) { return homeFolder + QLatin1Char('/') + QLatin1String(relative); };
    switch (browser) {
    case CookieBrowser::None:
    case CookieBrowser::Safari:
        return {};
    case CookieBrowser::Chrome:
        return under(".config/google-chrome");
    case CookieBrowser::Chromium:
        return under(".config/chromium");
    case CookieBrowser::Firefox:
        return under(".mozilla/firefox");
    case CookieBrowser::Edge:
        return under(".config/microsoft-edge");
    case CookieBrowser::Brave:
        return under(".config/BraveSoftware/Brave-Browser");
    case CookieBrowser::Vivaldi:
        return under(".config/vivaldi");
    case CookieBrowser::Opera:
        return under(".config/opera");
    }
    return {};
}

bool isInstalled(CookieBrowser browser)
{
    if (browser == CookieBrowser::None)
        return true;
    const QString folder = profileFolder(browser, home());
    return !folder.isEmpty() && existsAt(folder);
}

QList<CookieBrowser> installed()
{
    QList<CookieBrowser> browsers{CookieBrowser::None};
    for (CookieBrowser browser : allCases<CookieBrowser>()) {
        // `None` already heads the list, so it is skipped here to keep it from appearing twice.
        if (browser != CookieBrowser::None && isInstalled(browser))
            browsers.append(browser);
    }
    return browsers;
}

bool needsFullDiskAccess(CookieBrowser browser)
{
    // `None` counts as installed but has no folder to open, so it is answered before the path is
    // built.
    if (browser == CookieBrowser::None || !isInstalled(browser))
        return false;
    const QByteArray path = QFile::encodeName(profileFolder(browser, home()));
    DIR *dir = ::opendir(path.constData());
    if (dir) {
        ::closedir(dir);
        return false;
    }
    // Only a refusal counts; a vanished folder or a disk error is not the user's to grant.
    return errno == EACCES || errno == EPERM;
}

} // namespace pelko::CookieBrowserAccess
