#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

namespace pelko {

// The "thumbnails" key-value store: downloaded image bytes by image address, in an LMDB
// environment of its own folder. Keys longer than LMDB allows are stored under their SHA-256;
// a full map is grown and the write retried. Safe from any thread.
class ThumbnailStore {
public:
    // Absent when the environment cannot be opened.
    static std::unique_ptr<ThumbnailStore> open(const QString &folder);
    ~ThumbnailStore();
    ThumbnailStore(const ThumbnailStore &) = delete;
    ThumbnailStore &operator=(const ThumbnailStore &) = delete;

    std::optional<QByteArray> value(const QString &key) const;
    // False when the write failed for a reason other than a full map.
    bool setValue(const QString &key, const QByteArray &value);

    // The bytes a key is stored under.
    QByteArray storedKey(const QString &key) const;

private:
    struct Handles;
    explicit ThumbnailStore(std::unique_ptr<Handles> handles);
    std::unique_ptr<Handles> m_handles;
    mutable std::mutex m_mutex;
};

} // namespace pelko
