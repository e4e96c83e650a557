/*
 * Keeps decoded images by path and reads a file again when its modification date differs. image()
 * copies the held entry under the lock, then load() compares dates and decodes on a worker without
 * it, so a slow read does not hold up other callers. The entries, their order and the byte total
 * change together under the mutex: each held path stands once in m_order, and m_bytes is the sum
 * of the decoded sizes.
 */
#include "library/LocalImageCache.h"

#include "async/MainThread.h"

#include <QFile>
#include <QFileInfo>

namespace pelko {

LocalImageCache &LocalImageCache::shared()
{
    static LocalImageCache cache;
    return cache;
}

LocalImageCache::LocalImageCache(int maxEntries, qint64 maxBytes) : m_maxEntries(maxEntries), m_maxBytes(maxBytes) {}

std::optional<QImage> LocalImageCache::cachedImage(const QString &path) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.constFind(path);
    if (it == m_entries.cend())
        return std::nullopt;
    return it->image;
}

Task<std::optional<QImage>> LocalImageCache::image(QString path)
{
    std::optional<Entry> previous;
    {
        // The lock ends with this block, before the wait: a std::mutex must be released by the
        // thread that took it and must not be held across a suspension.
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.constFind(path);
        if (it != m_entries.cend())
            previous = *it;
    }
    co_return co_await runOnWorker([this, path, previous] { return load(path, previous); });
}

std::optional<QImage> LocalImageCache::load(const QString &path, const std::optional<Entry> &previous)
{
    const QFileInfo info(path);
    std::optional<QDateTime> modified;
    if (info.exists() && info.lastModified().isValid())
        modified = info.lastModified();
    // A deleted file has no date, so it differs from a dated entry and goes on to the failed read
    // that drops it.
    if (previous && previous->modified == modified)
        return previous->image;
    QFile file(path);
    QImage image;
    if (file.open(QIODevice::ReadOnly))
        image = QImage::fromData(file.readAll());
    if (image.isNull()) {
        remove(path);
        return std::nullopt;
    }
    store(path, Entry{image, modified});
    return image;
}

void LocalImageCache::store(const QString &path, Entry entry)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(path);
    if (it != m_entries.end()) {
        // A replaced image keeps its path's place in m_order, so a refresh does not delay its
        // eviction.
        m_bytes -= it->image.sizeInBytes();
        m_bytes += entry.image.sizeInBytes();
        *it = std::move(entry);
    } else {
        m_bytes += entry.image.sizeInBytes();
        m_entries.insert(path, std::move(entry));
        m_order.append(path);
    }
    // The newest image stays even when it alone is over the byte bound.
    while (m_order.size() > 1 && (m_order.size() > m_maxEntries || m_bytes > m_maxBytes)) {
        const QString oldest = m_order.takeFirst();
        m_bytes -= m_entries.value(oldest).image.sizeInBytes();
        m_entries.remove(oldest);
    }
}

void LocalImageCache::remove(const QString &path)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(path);
    if (it != m_entries.end()) {
        m_bytes -= it->image.sizeInBytes();
        m_entries.erase(it);
    }
    m_order.removeAll(path);
}

int LocalImageCache::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

qint64 LocalImageCache::byteCount() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

} // namespace pelko
