#pragma once

#include "async/Task.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include <mutex>
#include <optional>

namespace pelko {

// Decoded images of library files (covers) kept in memory; a file is read again only when its
// modification date changed. Bounded by count and by decoded bytes; the first image to enter
// is the first to leave. Safe from any thread; decoding runs on a worker.
class LocalImageCache {
public:
    static LocalImageCache &shared();

    explicit LocalImageCache(int maxEntries = 300, qint64 maxBytes = 256ll * 1024 * 1024);

    // The image held for the path, without looking at the file.
    std::optional<QImage> cachedImage(const QString &path) const;
    // The image of the file, read and decoded when it is new or changed; absent when the file
    // cannot be read as an image (its entry is then dropped).
    Task<std::optional<QImage>> image(QString path);

    int count() const;
    qint64 byteCount() const;

private:
    struct Entry {
        QImage image;
        std::optional<QDateTime> modified;
    };
    std::optional<QImage> load(const QString &path, const std::optional<Entry> &previous);
    void store(const QString &path, Entry entry);
    void remove(const QString &path);

    const int m_maxEntries;
    const qint64 m_maxBytes;
    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
    QList<QString> m_order; // in the order each path first entered
    qint64 m_bytes = 0;
};

} // namespace pelko
