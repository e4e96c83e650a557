#include "shell/MediaFileFilter.h"

#include <QDir>
#include <QMimeDatabase>
#include <QSet>

namespace pelko {

bool isSupportedMediaURL(const QUrl &url)
{
    if (!url.isLocalFile())
        return false;
    const QString name = url.fileName();
    if (name.isEmpty() || !name.contains(QLatin1Char('.')))
        return false;
    // An extension can name several types (".ts" is both MPEG-TS and a Qt translation), so
    // every match counts.
    const QMimeDatabase database;
    for (const QMimeType &type : database.mimeTypesForFileName(name)) {
        const QString mime = type.name();
        if (mime.startsWith(QLatin1String("video/")) || mime.startsWith(QLatin1String("audio/")))
            return true;
        for (const QString &parent : type.allAncestors()) {
            if (parent.startsWith(QLatin1String("video/")) || parent.startsWith(QLatin1String("audio/")))
                return true;
        }
    }
    return false;
}

QList<QUrl> supportedMediaURLs(const QList<QUrl> &urls)
{
    // One file named twice (also with "." or ".." in its path) is kept once, as first given.
    QList<QUrl> kept;
    QSet<QString> seen;
    for (const QUrl &url : urls) {
        if (!isSupportedMediaURL(url))
            continue;
        const QString file = QDir::cleanPath(url.toLocalFile());
        if (seen.contains(file))
            continue;
        seen.insert(file);
        kept.append(url);
    }
    return kept;
}

} // namespace pelko
