/*
 * Looks for an image in memory, then in the store on disk, then on the network. image() asks
 * cachedImage() first and otherwise joins a running fetch() or starts one; download() fills memory
 * and store before the promise is finished. An absent image stands for every failure, and since no
 * failure is kept, a later call tries again. The fully encoded address is the key throughout.
 * Apart from the cache, videoThumbnailURL() works out a thumbnail address from a video link.
 */
#include "library/RemoteImageCache.h"

#include "async/CancelToken.h"
#include "platform/AppDirectories.h"
#include "platform/BoundedReplyBody.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>
#include <QCoroFuture>
#include <QCoroNetworkReply>

namespace pelko {
namespace {

const QString shortLinkHost = QStringLiteral("youtu.be");
const QString mainHost = QStringLiteral("youtube.com");
const QString thumbnailHost = QStringLiteral("i.ytimg.com");

// At least six characters. Slashes, question marks and percent signs are refused, so an id cannot
// change the shape of the address built from it.
bool isValidVideoID(const QString &id)
{
    if (id.size() <= 5)
        return false;
    return std::all_of(id.begin(), id.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
    });
}

} // namespace

RemoteImageCache &RemoteImageCache::shared()
{
    // Built at the first call, which must come from the main thread because the network manager
    // inside belongs to the thread that creates it.
    static RemoteImageCache cache(AppDirectories::keyValueStoreFolder() + QStringLiteral("/thumbnails"));
    return cache;
}

// Images are inserted at QCache's default cost of 1, so the limit counts images and not bytes. If
// the store does not open, m_store stays null and the cache works from memory alone.
RemoteImageCache::RemoteImageCache(const QString &storeFolder) : m_memory(memoryLimit)
{
    if (!storeFolder.isEmpty())
        m_store = ThumbnailStore::open(storeFolder);
}

QByteArray RemoteImageCache::userAgent()
{
    return QByteArrayLiteral("Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                             "Version/18.0 Safari/605.1.15");
}

std::optional<QImage> RemoteImageCache::cachedImage(const QUrl &url)
{
    const QString key = url.toString(QUrl::FullyEncoded);
    {
        // The image is copied under the lock because the cache owns the pointer and may evict it.
        // The block ends before remember(), which takes the same non-recursive mutex and would
        // deadlock.
        std::lock_guard lock(m_memoryMutex);
        if (const QImage *image = m_memory.object(key))
            return *image;
    }
    if (!m_store)
        return std::nullopt;
    const std::optional<QByteArray> bytes = m_store->value(key);
    if (!bytes)
        return std::nullopt;
    // Stored bytes that do not decode count as a miss, so image() goes on to the network.
    const QImage image = QImage::fromData(*bytes);
    if (image.isNull())
        return std::nullopt;
    remember(key, image);
    return image;
}

Task<std::optional<QImage>> RemoteImageCache::image(QUrl url)
{
    if (auto cached = cachedImage(url))
        co_return cached;
    const QString key = url.toString(QUrl::FullyEncoded);
    QFuture<std::optional<QImage>> pending;
    // A second call for an address still being fetched waits on the first call's future and sends
    // no request.
    if (const auto running = m_inFlight.constFind(key); running != m_inFlight.cend()) {
        pending = *running;
    } else {
        auto promise = std::make_shared<QPromise<std::optional<QImage>>>();
        promise->start();
        pending = promise->future();
        // Registered before fetch() starts, so a call arriving from then on finds it.
        m_inFlight.insert(key, pending);
        fetch(this, url, promise);
    }
    std::optional<QImage> result = co_await pending;
    // After a success the image is already in memory for later callers; after a failure they start
    // a new download.
    m_inFlight.remove(key);
    co_return result;
}

// Arguments are held by value because the coroutine outlives the call that starts it. `cache` is a
// bare pointer and must stay valid until the download ends.
Task<> RemoteImageCache::fetch(RemoteImageCache *cache, QUrl url, std::shared_ptr<QPromise<std::optional<QImage>>> promise)
{
    std::optional<QImage> result;
    try {
        result = co_await download(cache, url);
    } catch (const CancelledError &) {
        // Nothing cancels a shared fetch; its waiters must still hear of its end.
    } catch (...) {
        // Nothing is remembered about a failure.
    }
    // Both handlers lead here, so a failure also delivers an absent image; without a result the
    // waiters would have nothing to read.
    promise->addResult(result);
    promise->finish();
}

Task<std::optional<QImage>> RemoteImageCache::download(RemoteImageCache *cache, QUrl url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        co_return std::nullopt;
    QNetworkRequest request(url);
    // Counts time without any data arriving, so a slow but steady download may take longer than 20
    // seconds.
    request.setTransferTimeout(timeoutMs);
    request.setRawHeader("User-Agent", userAgent());
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(cache->m_network.get(request));
    const std::shared_ptr<BoundedReplyBody> body = BoundedReplyBody::follow(reply.get(), largestImageSize);
    co_await qCoro(reply.get()).waitForFinished();
    if (reply->error() != QNetworkReply::NoError || body->isTooLarge())
        co_return std::nullopt;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply that carries no status passes this check.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
        co_return std::nullopt;
    const QByteArray bytes = body->take(reply.get());
    // The first check came before take(), so the limit is asked about again before decoding.
    if (body->isTooLarge())
        co_return std::nullopt;
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        co_return std::nullopt;
    // The key is the requested address, not a redirect's target, so cachedImage() finds it again.
    const QString key = url.toString(QUrl::FullyEncoded);
    cache->remember(key, image);
    // A 3 MiB image is shown and kept in memory, but is downloaded again after a restart.
    if (cache->m_store && bytes.size() <= largestStoredSize)
        cache->m_store->setValue(key, bytes);
    co_return image;
}

void RemoteImageCache::remember(const QString &key, const QImage &image)
{
    // The cache owns the new copy; at the 301st image it deletes the least recently used one.
    std::lock_guard lock(m_memoryMutex);
    m_memory.insert(key, new QImage(image));
}

std::optional<QUrl> videoThumbnailURL(const QString &link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString host = url.host().toLower();
    // A link typed without its scheme parses as a bare path with no host and gives nothing.
    if (!url.isValid() || host.isEmpty())
        return std::nullopt;
    const QStringList parts = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString id;
    // The added dot lets subdomains match, but not a host that merely ends in the same letters.
    if (host == shortLinkHost || host.endsWith(QLatin1Char('.') + shortLinkHost)) {
        if (parts.isEmpty())
            return std::nullopt;
        id = parts.first();
    } else if (host.contains(mainHost)) {
        static const QStringList markers{QStringLiteral("shorts"), QStringLiteral("embed"), QStringLiteral("live"),
                                         QStringLiteral("v")};
        // The segment after the first marker is the id. A marker at the end of the path leaves it
        // empty, and the "v" query item is tried instead.
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (markers.contains(parts[i])) {
                if (i + 1 < parts.size())
                    id = parts[i + 1];
                break;
            }
        }
        if (id.isEmpty()) {
            const QUrlQuery query(url);
            if (!query.hasQueryItem(QStringLiteral("v")))
                return std::nullopt;
            id = query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded);
        }
    } else {
        return std::nullopt;
    }
    if (!isValidVideoID(id))
        return std::nullopt;
    return QUrl(QStringLiteral("https://%1/vi/%2/hqdefault.jpg").arg(thumbnailHost, id));
}

} // namespace pelko
