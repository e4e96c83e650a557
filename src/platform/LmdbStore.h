#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <optional>

struct MDB_env;
struct MDB_txn;

namespace pelko {

// A key-value store in an LMDB environment: byte values by text key, safe from any thread and
// shared with other processes that open the same file. Keys that LMDB cannot take (empty, or
// longer than its key limit) are stored under their SHA-256. A full map is grown (doubled) and
// the write retried; a map another process grew is adopted. The only user of LMDB.
class LmdbStore {
public:
    enum class Layout {
        Folder, // `path` is a folder holding "data.mdb" and "lock.mdb"
        File,   // `path` is the data file, its lock file "<path>-lock" beside it
    };
    struct Options {
        Layout layout = Layout::Folder;
        int mode = 0644;
        size_t mapSize = size_t(64) << 20;
    };

    // Makes the folder that holds the store when missing. Absent when LMDB refuses.
    static std::unique_ptr<LmdbStore> open(const QString &path, const Options &options);
    ~LmdbStore();
    LmdbStore(const LmdbStore &) = delete;
    LmdbStore &operator=(const LmdbStore &) = delete;

    std::optional<QByteArray> value(const QString &key) const;
    // False when the write failed for a reason other than a full map.
    bool setValue(const QString &key, const QByteArray &value);
    // Every pair in one transaction, so one wait for the disk.
    bool setValues(const QList<std::pair<QString, QByteArray>> &pairs);

    qint64 entryCount() const;
    // Removes every entry; false when LMDB refused.
    bool removeAll();

    // The bytes a key is stored under.
    QByteArray storedKey(const QString &key) const;
    // The data file.
    QString dataFilePath() const { return m_dataFile; }

private:
    LmdbStore(MDB_env *env, unsigned dbi, QString dataFile);
    int beginTransaction(unsigned flags, MDB_txn **txn) const;
    bool growMap();
    template <class Put>
    bool writeWithRetries(Put &&put);

    mutable std::mutex m_mutex;
    MDB_env *m_env = nullptr;
    unsigned m_dbi = 0;
    QString m_dataFile;
};

} // namespace pelko
