#pragma once

#include <QList>
#include <QMutex>
#include <QString>

#include <memory>
#include <optional>

struct MDB_env;
struct MDB_txn;

namespace pelko {

// An LMDB file of string values by string key, shared safely by the threads and processes
// that open it. The map grows when it fills instead of refusing a write.
class TranslationStore {
public:
    // Opens or creates `fileName` (and its "-lock" file beside it) inside `folder`, making the
    // folder when missing. No value when LMDB refuses. The map starts at `mapSize` bytes and
    // doubles whenever it fills.
    static std::unique_ptr<TranslationStore> open(const QString &folder, const QString &fileName,
                                                  size_t mapSize = size_t(64) << 20);
    ~TranslationStore();
    TranslationStore(const TranslationStore &) = delete;
    TranslationStore &operator=(const TranslationStore &) = delete;

    std::optional<QString> string(const QString &key) const;
    // False when the write failed (the key was too long, the disk is full).
    bool setString(const QString &key, const QString &value);
    // (key, value) pairs in one transaction, so one wait for the disk; a pair whose key LMDB
    // cannot take is left out. False when the transaction failed or a pair was left out.
    bool setStrings(const QList<std::pair<QString, QString>> &pairs);

    qint64 entryCount() const;
    // Bytes the store's data file takes on disk.
    qint64 sizeInBytes() const;
    // Removes every entry; false when LMDB refused.
    bool removeAll();

    QString filePath() const { return m_path; }

private:
    TranslationStore(MDB_env *env, unsigned dbi, QString path);
    bool growMap();
    int beginTransaction(unsigned flags, MDB_txn **txn) const;

    mutable QMutex m_mutex;
    MDB_env *m_env = nullptr;
    unsigned m_dbi = 0;
    QString m_path;
};

} // namespace pelko
