/*
 * Keeps byte values by text key in the unnamed database of an LMDB environment. open() prepares
 * the environment and one database handle, which later transactions share. The public operations
 * that start a transaction take m_mutex first, and the private helpers count on it being held.
 * Reads go through beginTransaction() and end with an abort; writes pass a callable to
 * writeWithRetries(), which commits it or grows the map and runs it again.
 */
#include "platform/LmdbStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <lmdb.h>

namespace pelko {
namespace {

// The result only points at the bytes, so the array must outlive the LMDB call it is passed to.
// The const_cast is there because MDB_val has no const form; mdb_put only reads from it here.
MDB_val valueOf(const QByteArray &bytes)
{
    return MDB_val{size_t(bytes.size()), const_cast<char *>(bytes.constData())};
}

// Each full map doubles the size before the next attempt, so the eighth runs with 128 times the
// starting map: 64 MiB becomes 8 GiB.
constexpr int writeAttempts = 8;

} // namespace

std::unique_ptr<LmdbStore> LmdbStore::open(const QString &path, const Options &options)
{
    const bool folder = options.layout == Layout::Folder;
    if (!QDir().mkpath(folder ? path : QFileInfo(path).path()))
        return nullptr;
    MDB_env *env = nullptr;
    if (mdb_env_create(&env) != MDB_SUCCESS)
        return nullptr;
    // LMDB wants the environment closed even when mdb_env_open() failed, so each failure after
    // mdb_env_create() leaves through here.
    auto fail = [&env]() -> std::unique_ptr<LmdbStore> {
        mdb_env_close(env);
        return nullptr;
    };
    if (mdb_env_set_mapsize(env, options.mapSize) != MDB_SUCCESS)
        return fail();
    // Read transactions are not tied to a thread: every operation takes the mutex anyway.
    const unsigned flags = MDB_NOTLS | (folder ? 0 : MDB_NOSUBDIR);
    if (mdb_env_open(env, QFile::encodeName(path).constData(), flags, mdb_mode_t(options.mode)) != MDB_SUCCESS)
        return fail();
    MDB_txn *txn = nullptr;
    int rc = mdb_txn_begin(env, nullptr, 0, &txn);
    // Another process may have grown the map beyond the size set above; size 0 adopts the one in
    // the file. beginTransaction() does the same once the object exists.
    if (rc == MDB_MAP_RESIZED) {
        mdb_env_set_mapsize(env, 0);
        rc = mdb_txn_begin(env, nullptr, 0, &txn);
    }
    if (rc != MDB_SUCCESS)
        return fail();
    MDB_dbi dbi = 0;
    if (mdb_dbi_open(txn, nullptr, 0, &dbi) != MDB_SUCCESS || mdb_txn_commit(txn) != MDB_SUCCESS) {
        mdb_txn_abort(txn);
        return fail();
    }
    const QString dataFile = folder ? QDir(path).filePath(QStringLiteral("data.mdb")) : path;
    return std::unique_ptr<LmdbStore>(new LmdbStore(env, dbi, dataFile));
}

LmdbStore::LmdbStore(MDB_env *env, unsigned dbi, QString dataFile)
    : m_env(env), m_dbi(dbi), m_dataFile(std::move(dataFile))
{
}

LmdbStore::~LmdbStore() { mdb_env_close(m_env); }

// Takes no lock, so methods already holding the non-recursive m_mutex can call it. The limit
// counts UTF-8 bytes, not characters: with a limit of 511, 300 letters "é" make 600 bytes and are
// stored as "sha256:" plus 64 hex digits, 71 bytes.
QByteArray LmdbStore::storedKey(const QString &key) const
{
    const QByteArray bytes = key.toUtf8();
    if (!bytes.isEmpty() && bytes.size() <= mdb_env_get_maxkeysize(m_env))
        return bytes;
    return QByteArrayLiteral("sha256:") + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// The caller must hold m_mutex: the map size may only change while this process has no open
// transaction. A second failure is returned as it is.
int LmdbStore::beginTransaction(unsigned flags, MDB_txn **txn) const
{
    int rc = mdb_txn_begin(m_env, nullptr, flags, txn);
    if (rc == MDB_MAP_RESIZED) {
        // Another process grew the map: adopt its size and try again.
        mdb_env_set_mapsize(m_env, 0);
        rc = mdb_txn_begin(m_env, nullptr, flags, txn);
    }
    return rc;
}

bool LmdbStore::growMap()
{
    // No transaction of this process is open: the mutex is held and every write has ended.
    MDB_envinfo info;
    if (mdb_env_info(m_env, &info) != MDB_SUCCESS)
        return false;
    return mdb_env_set_mapsize(m_env, info.me_mapsize * 2) == MDB_SUCCESS;
}

// `put` may run several times, each time in a fresh transaction, so it must give the same result
// when repeated.
template <class Put>
bool LmdbStore::writeWithRetries(Put &&put)
{
    for (int attempt = 0; attempt < writeAttempts; ++attempt) {
        MDB_txn *txn = nullptr;
        if (beginTransaction(0, &txn) != MDB_SUCCESS)
            return false;
        int rc = put(txn);
        // A commit frees the transaction whether or not it succeeds, so only a failed put needs
        // the abort. Either way it has ended before growMap() runs.
        if (rc == MDB_SUCCESS)
            rc = mdb_txn_commit(txn);
        else
            mdb_txn_abort(txn);
        if (rc == MDB_SUCCESS)
            return true;
        if (rc != MDB_MAP_FULL || !growMap())
            return false;
    }
    return false;
}

std::optional<QByteArray> LmdbStore::value(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    const QByteArray stored = storedKey(key);
    MDB_txn *txn = nullptr;
    if (beginTransaction(MDB_RDONLY, &txn) != MDB_SUCCESS)
        return std::nullopt;
    MDB_val k = valueOf(stored);
    MDB_val v{};
    std::optional<QByteArray> result;
    // LMDB's pointer is valid only until the transaction ends, so the bytes are copied before the
    // abort. A missing key and a failed read both give nullopt.
    if (mdb_get(txn, m_dbi, &k, &v) == MDB_SUCCESS)
        result = QByteArray(static_cast<const char *>(v.mv_data), qsizetype(v.mv_size));
    mdb_txn_abort(txn);
    return result;
}

bool LmdbStore::setValue(const QString &key, const QByteArray &value)
{
    std::lock_guard lock(m_mutex);
    const QByteArray stored = storedKey(key);
    return writeWithRetries([&](MDB_txn *txn) {
        MDB_val k = valueOf(stored);
        MDB_val v = valueOf(value);
        return mdb_put(txn, m_dbi, &k, &v, 0);
    });
}

bool LmdbStore::setValues(const QList<std::pair<QString, QByteArray>> &pairs)
{
    std::lock_guard lock(m_mutex);
    if (pairs.isEmpty())
        return true;
    // The converted keys are kept here because the MDB_val entries point into them, and so that a
    // retry need not convert them again.
    QList<QByteArray> keys;
    keys.reserve(pairs.size());
    for (const auto &pair : pairs)
        keys.append(storedKey(pair.first));
    return writeWithRetries([&](MDB_txn *txn) {
        for (qsizetype i = 0; i < pairs.size(); ++i) {
            MDB_val k = valueOf(keys[i]);
            MDB_val v = valueOf(pairs[i].second);
            // An error part way aborts the whole transaction, so no pair of the list is kept. A
            // key listed twice ends with its later value.
            if (const int rc = mdb_put(txn, m_dbi, &k, &v, 0); rc != MDB_SUCCESS)
                return rc;
        }
        return int(MDB_SUCCESS);
    });
}

// 0 stands for an empty store and also for a failed read.
qint64 LmdbStore::entryCount() const
{
    std::lock_guard lock(m_mutex);
    MDB_txn *txn = nullptr;
    if (beginTransaction(MDB_RDONLY, &txn) != MDB_SUCCESS)
        return 0;
    MDB_stat stat;
    const qint64 count = mdb_stat(txn, m_dbi, &stat) == MDB_SUCCESS ? qint64(stat.ms_entries) : 0;
    mdb_txn_abort(txn);
    return count;
}

bool LmdbStore::removeAll()
{
    std::lock_guard lock(m_mutex);
    // The last argument 0 empties the database but keeps it and its handle, so m_dbi stays valid
    // for later calls.
    return writeWithRetries([&](MDB_txn *txn) { return mdb_drop(txn, m_dbi, 0); });
}

} // namespace pelko
