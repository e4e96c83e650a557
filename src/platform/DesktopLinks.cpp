/*
 * Queries and drives the desktop through the xdg-mime and xdg-open commands. openWithDesktop()
 * looks for a handler first only for mailto links; other schemes go straight to xdg-open, and true
 * then means that the opener started, not that the link opened.
 */
#include "platform/DesktopLinks.h"

#include <QProcess>
#include <QStandardPaths>

namespace pelko::platform {

bool hasLinkHandler(const QString &scheme)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme});
    if (!query.waitForFinished(1000)) {
        query.kill();
        query.waitForFinished(200);
        return false;
    }
    // Empty output with exit code 0 still means no handler.
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
}

bool openWithDesktop(const QUrl &url)
{
    if (url.scheme() == QLatin1String("mailto") && !hasLinkHandler(url.scheme()))
        return false;
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return !opener.isEmpty() && QProcess::startDetached(opener, {url.toString(QUrl::FullyEncoded)});
}

} // namespace pelko::platform
