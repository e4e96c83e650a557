/*
 * Finds the picture for a thumbnail: the local file first, then the remote URL, with a placeholder
 * colour derived from the seed. Setting either URL calls restart, which queues one pass on the
 * event loop; that pass shows what the caches hold and then starts load, which falls through to
 * loadRemote when the local file gives no image. A load checks its token and the loader's
 * existence after waiting for an image, before it touches any member. The four source functions
 * are passed in, so the loading logic does not depend on the shared caches.
 */
#include "ThumbnailLoader.h"

#include "RisoArt.h"
#include "common/Darkroom.h"
#include "library/LocalImageCache.h"
#include "library/RemoteImageCache.h"

#include <QPointer>
#include <QTimer>

#include <array>

namespace pelko {

ThumbnailLoader::Sources ThumbnailLoader::sharedSources()
{
    return {
        [](const QString &path) { return LocalImageCache::shared().cachedImage(path); },
        [](QString path) { return LocalImageCache::shared().image(std::move(path)); },
        [](const QUrl &url) { return RemoteImageCache::shared().cachedImage(url); },
        [](QUrl url) { return RemoteImageCache::shared().image(std::move(url)); },
    };
}

ThumbnailLoader::ThumbnailLoader(QObject *parent) : ThumbnailLoader(sharedSources(), parent) {}

ThumbnailLoader::ThumbnailLoader(Sources sources, QObject *parent)
    : QObject(parent), m_sources(std::move(sources))
{
}

int ThumbnailLoader::placeholderIndex(const QString &seed)
{
    // The magnitude as an unsigned value: the most negative hash has one too.
    const std::int64_t hash = RisoArt::seedHash(seed);
    // Subtracting in unsigned arithmetic avoids negating the lowest 64-bit value, which would
    // overflow: a hash of -7 gives 7 and index 1, and the lowest hash gives 2^63 and index 2.
    const std::uint64_t magnitude = hash < 0 ? std::uint64_t(0) - std::uint64_t(hash) : std::uint64_t(hash);
    return int(magnitude % 6);
}

QColor ThumbnailLoader::placeholderColor(const QString &seed)
{
    // The number of colours must match the modulus in placeholderIndex, as the index is not
    // checked here.
    static const std::array<QColor, 6> palette = {
        Darkroom::makeColor(0.23, 0.18, 0.13), Darkroom::makeColor(0.13, 0.19, 0.18),
        Darkroom::makeColor(0.18, 0.14, 0.20), Darkroom::makeColor(0.20, 0.16, 0.11),
        Darkroom::makeColor(0.12, 0.17, 0.21), Darkroom::makeColor(0.21, 0.14, 0.13),
    };
    return palette[placeholderIndex(seed)];
}

bool ThumbnailLoader::isFetchable(const QUrl &remote)
{
    const QString scheme = remote.scheme().toLower();
    return remote.isValid() && !remote.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void ThumbnailLoader::setLocalURL(const QUrl &url)
{
    if (m_localURL == url)
        return;
    m_localURL = url;
    emit localURLChanged();
    restart();
}

void ThumbnailLoader::setRemoteURL(const QUrl &url)
{
    if (m_remoteURL == url)
        return;
    m_remoteURL = url;
    emit remoteURLChanged();
    restart();
}

void ThumbnailLoader::setSeed(const QString &seed)
{
    if (m_seed == seed)
        return;
    m_seed = seed;
    // The seed plays no part in loading, so no restart is needed.
    emit seedChanged();
}

void ThumbnailLoader::setIsAudio(bool isAudio)
{
    if (m_isAudio == isAudio)
        return;
    m_isAudio = isAudio;
    emit isAudioChanged();
    // Nothing is loaded again, but layer() falls back on this flag when there is no picture.
    emit imagesChanged();
}

ThumbnailLoader::Layer ThumbnailLoader::layer() const
{
    if (m_localImage)
        return Layer::Local;
    // Covers the time between setting the URL and the queued pass, when m_localImage is not yet
    // filled though the cache already has the picture.
    if (m_localURL.isLocalFile() && m_sources.cachedLocal(m_localURL.toLocalFile()))
        return Layer::Local;
    if (m_remoteImage)
        return Layer::Remote;
    return m_isAudio ? Layer::AudioCover : Layer::None;
}

// Both URLs are usually set one after the other when a view is made: one load serves both.
void ThumbnailLoader::restart()
{
    // Replaced on every call, even with a pass already queued: the pass reads the token and both
    // URLs when it runs, so it uses the latest of each.
    m_load = CancelSource{};
    if (m_restartQueued)
        return;
    m_restartQueued = true;
    m_loading = true;
    // What the caches hold shows at once, before any read or download.
    QTimer::singleShot(0, this, [this] {
        m_restartQueued = false;
        m_localImage.reset();
        if (m_localURL.isLocalFile())
            m_localImage = m_sources.cachedLocal(m_localURL.toLocalFile());
        if (!m_localImage && isFetchable(m_remoteURL)) {
            if (std::optional<QImage> cached = m_sources.cachedRemote(m_remoteURL)) {
                m_remoteImage = cached;
                m_remoteFades = false;
            }
        }
        emit imagesChanged();
        load(m_localURL, m_remoteURL, m_load.token());
    });
}

// The parameters are taken by value because they must outlive the caller's arguments while the
// coroutine is suspended.
Task<> ThumbnailLoader::load(QUrl local, QUrl remote, CancelToken token)
{
    QPointer self(this);
    if (local.isLocalFile()) {
        std::optional<QImage> image = co_await m_sources.loadLocal(local.toLocalFile());
        // `self` is tested first, as the loader may be destroyed during the wait. A cancelled load
        // leaves m_loading set and emits nothing; ending the loading state is left to the load
        // that replaced it.
        if (!self || token.isCancelled())
            co_return;
        // A missing or null image is no error here: the remote URL is tried next.
        if (image && !image->isNull()) {
            m_localImage = std::move(image);
            m_loading = false;
            emit imagesChanged();
            emit loadFinished();
            co_return;
        }
    }
    co_await loadRemote(remote, token);
}

Task<> ThumbnailLoader::loadRemote(QUrl remote, CancelToken token)
{
    QPointer self(this);
    if (isFetchable(remote)) {
        // A picture already shown from the cache stays; a fresh download fades in.
        const bool wasCached = m_remoteImage && m_sources.cachedRemote(remote);
        std::optional<QImage> image = co_await m_sources.loadRemote(remote);
        if (!self || token.isCancelled())
            co_return;
        // The cache was asked before the wait, since the download itself may fill it. A failed
        // download clears the picture, and then there is nothing to fade in.
        if (!wasCached) {
            m_remoteImage = image && !image->isNull() ? image : std::nullopt;
            m_remoteFades = m_remoteImage.has_value();
        }
    }
    // Reached without a fetchable URL too, so a loader with nothing to load still reports that it
    // has finished.
    m_loading = false;
    emit imagesChanged();
    emit loadFinished();
}

} // namespace pelko
