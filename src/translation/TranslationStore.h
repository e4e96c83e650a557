#pragma once

#include "platform/LmdbStore.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace pelko {

// An LMDB file of string values by string key, shared safely by the threads and processes
// that open it. The map grows when it fills instead of refusing a write; long keys are hashed.
class TranslationStore {
public:
    // Opens or creates `fileName` (and its "-lock" file beside it) inside `folder`, making the
    // folder when missing, readable by the user only. No value when LMDB refuses. The map
    // starts at `mapSize` bytes and doubles whenever it fills.
    static std::unique_ptr<TranslationStore> open(const QString &folder, const QString &fileName,
                                                  size_t mapSize = size_t(64) << 20);

    std::optional<QString> string(const QString &key) const;
    // False when the write failed (the disk is full).
    bool setString(const QString &key, const QString &value);
    // (key, value) pairs in one transaction, so one wait for the disk. False when it failed.
    bool setStrings(const QList<std::pair<QString, QString>> &pairs);

    qint64 entryCount() const { return m_store->entryCount(); }
    // Bytes the store's data file takes on disk.
    qint64 sizeInBytes() const;
    // Removes every entry; false when LMDB refused.
    bool removeAll() { return m_store->removeAll(); }

    QString filePath() const { return m_store->dataFilePath(); }

private:
    explicit TranslationStore(std::unique_ptr<LmdbStore> store) : m_store(std::move(store)) {}
    std::unique_ptr<LmdbStore> m_store;
};

} // namespace pelko
