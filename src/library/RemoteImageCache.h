#pragma once

#include "async/Task.h"
#include "library/ThumbnailStore.h"

#include <QCache>
#include <QFuture>
#include <QPromise>
#include <QHash>
#include <QImage>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include <memory>
#include <mutex>
#include <optional>

namespace pelko {

// Thumbnails of online videos: fetched once over http or https, kept decoded in memory (300
// images) and, when no larger than 2 MiB, as downloaded bytes in the "thumbnails" store so a
// restart shows them without a request. Concurrent requests for one address share one
// download. Main thread.
class RemoteImageCache {
public:
    static RemoteImageCache &shared(); // store in the program's key-value folder

    // `storeFolder` empty: memory only.
    explicit RemoteImageCache(const QString &storeFolder);

    std::optional<QImage> cachedImage(const QUrl &url);
    Task<std::optional<QImage>> image(QUrl url);

    static constexpr qint64 largestStoredSize = 2097152;
    static constexpr qint64 largestImageSize = 32 * 1024 * 1024; // a larger download is dropped
    static constexpr int memoryLimit = 300;
    static constexpr int timeoutMs = 20000;
    static QByteArray userAgent();

private:
    static Task<std::optional<QImage>> download(RemoteImageCache *cache, QUrl url);
    static Task<> fetch(RemoteImageCache *cache, QUrl url, std::shared_ptr<QPromise<std::optional<QImage>>> promise);
    void remember(const QString &key, const QImage &image);

    std::unique_ptr<ThumbnailStore> m_store;
    std::mutex m_memoryMutex;
    QCache<QString, QImage> m_memory;
    QHash<QString, QFuture<std::optional<QImage>>> m_inFlight;
    QNetworkAccessManager m_network;
};

// The thumbnail address of a YouTube link, derived without asking the site; absent for any
// other link or a malformed video identifier.
std::optional<QUrl> videoThumbnailURL(const QString &link);

} // namespace pelko
