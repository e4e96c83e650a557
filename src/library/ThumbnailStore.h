#pragma once

#include "platform/LmdbStore.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace pelko {

// The "thumbnails" key-value store: downloaded image bytes by image address, in an LMDB
// environment of its own folder (long keys hashed, the map grown when full). Safe from any thread.
class ThumbnailStore {
public:
    // Absent when the environment cannot be opened.
    static std::unique_ptr<ThumbnailStore> open(const QString &folder);

    std::optional<QByteArray> value(const QString &key) const { return m_store->value(key); }
    // False when the write failed for a reason other than a full map.
    bool setValue(const QString &key, const QByteArray &value) { return m_store->setValue(key, value); }

    // The bytes a key is stored under.
    QByteArray storedKey(const QString &key) const { return m_store->storedKey(key); }

private:
    explicit ThumbnailStore(std::unique_ptr<LmdbStore> store) : m_store(std::move(store)) {}
    std::unique_ptr<LmdbStore> m_store;
};

} // namespace pelko
