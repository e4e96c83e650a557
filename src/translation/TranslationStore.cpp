#include "translation/TranslationStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <lmdb.h>

namespace pelko {
namespace {

MDB_val valueOf(const QByteArray &bytes)
{
    return MDB_val{size_t(bytes.size()), const_cast<char *>(bytes.constData())};
}

} // namespace

std::unique_ptr<TranslationStore> TranslationStore::open(const QString &folder, const QString &fileName,
                                                         size_t mapSize)
{
    if (!QDir().mkpath(folder))
        return nullptr;
    const QString path = QDir(folder).filePath(fileName);
    MDB_env *env = nullptr;
    if (mdb_env_create(&env) != MDB_SUCCESS)
        return nullptr;
    auto fail = [&env]() -> std::unique_ptr<TranslationStore> {
        mdb_env_close(env);
        return nullptr;
    };
    if (mdb_env_set_mapsize(env, mapSize) != MDB_SUCCESS)
        return fail();
    // Read transactions are not tied to a thread: every operation takes the mutex anyway.
    if (mdb_env_open(env, QFile::encodeName(path).constData(), MDB_NOSUBDIR | MDB_NOTLS, 0600) != MDB_SUCCESS)
        return fail();
    MDB_txn *txn = nullptr;
    int rc = mdb_txn_begin(env, nullptr, 0, &txn);
    if (rc == MDB_MAP_RESIZED) {
        mdb_env_set_mapsize(env, 0);
        rc = mdb_txn_begin(env, nullptr, 0, &txn);
    }
    if (rc != MDB_SUCCESS)
        return fail();
    MDB_dbi dbi = 0;
    if (mdb_dbi_open(txn, nullptr, 0, &dbi) != MDB_SUCCESS || mdb_txn_commit(txn) != MDB_SUCCESS) {
        if (txn)
            mdb_txn_abort(txn);
        return fail();
    }
    return std::unique_ptr<TranslationStore>(new TranslationStore(env, dbi, path));
}

TranslationStore::TranslationStore(MDB_env *env, unsigned dbi, QString path)
    : m_env(env), m_dbi(dbi), m_path(std::move(path))
{
}

TranslationStore::~TranslationStore() { mdb_env_close(m_env); }

int TranslationStore::beginTransaction(unsigned flags, MDB_txn **txn) const
{
    int rc = mdb_txn_begin(m_env, nullptr, flags, txn);
    if (rc == MDB_MAP_RESIZED) {
        // Another process grew the map: adopt its size and try again.
        mdb_env_set_mapsize(m_env, 0);
        rc = mdb_txn_begin(m_env, nullptr, flags, txn);
    }
    return rc;
}

bool TranslationStore::growMap()
{
    MDB_envinfo info;
    if (mdb_env_info(m_env, &info) != MDB_SUCCESS)
        return false;
    return mdb_env_set_mapsize(m_env, info.me_mapsize * 2) == MDB_SUCCESS;
}

std::optional<QString> TranslationStore::string(const QString &key) const
{
    QMutexLocker lock(&m_mutex);
    const QByteArray keyBytes = key.toUtf8();
    MDB_txn *txn = nullptr;
    if (beginTransaction(MDB_RDONLY, &txn) != MDB_SUCCESS)
        return std::nullopt;
    MDB_val k = valueOf(keyBytes);
    MDB_val v;
    std::optional<QString> result;
    if (mdb_get(txn, m_dbi, &k, &v) == MDB_SUCCESS)
        result = QString::fromUtf8(static_cast<const char *>(v.mv_data), qsizetype(v.mv_size));
    mdb_txn_abort(txn);
    return result;
}

bool TranslationStore::setString(const QString &key, const QString &value)
{
    QMutexLocker lock(&m_mutex);
    const QByteArray keyBytes = key.toUtf8();
    const QByteArray valueBytes = value.toUtf8();
    if (keyBytes.isEmpty() || keyBytes.size() > mdb_env_get_maxkeysize(m_env))
        return false;
    for (int attempt = 0; attempt < 8; ++attempt) {
        MDB_txn *txn = nullptr;
        if (beginTransaction(0, &txn) != MDB_SUCCESS)
            return false;
        MDB_val k = valueOf(keyBytes);
        MDB_val v = valueOf(valueBytes);
        int rc = mdb_put(txn, m_dbi, &k, &v, 0);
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

bool TranslationStore::setStrings(const QList<std::pair<QString, QString>> &pairs)
{
    QMutexLocker lock(&m_mutex);
    QList<std::pair<QByteArray, QByteArray>> encoded;
    encoded.reserve(pairs.size());
    for (const auto &[key, value] : pairs) {
        QByteArray keyBytes = key.toUtf8();
        if (!keyBytes.isEmpty() && keyBytes.size() <= mdb_env_get_maxkeysize(m_env))
            encoded.append({std::move(keyBytes), value.toUtf8()});
    }
    const bool allTaken = encoded.size() == pairs.size();
    if (encoded.isEmpty())
        return allTaken;
    for (int attempt = 0; attempt < 8; ++attempt) {
        MDB_txn *txn = nullptr;
        if (beginTransaction(0, &txn) != MDB_SUCCESS)
            return false;
        int rc = MDB_SUCCESS;
        for (const auto &[keyBytes, valueBytes] : std::as_const(encoded)) {
            MDB_val k = valueOf(keyBytes);
            MDB_val v = valueOf(valueBytes);
            rc = mdb_put(txn, m_dbi, &k, &v, 0);
            if (rc != MDB_SUCCESS)
                break;
        }
        if (rc == MDB_SUCCESS)
            rc = mdb_txn_commit(txn);
        else
            mdb_txn_abort(txn);
        if (rc == MDB_SUCCESS)
            return allTaken;
        if (rc != MDB_MAP_FULL || !growMap())
            return false;
    }
    return false;
}

qint64 TranslationStore::entryCount() const
{
    QMutexLocker lock(&m_mutex);
    MDB_txn *txn = nullptr;
    if (beginTransaction(MDB_RDONLY, &txn) != MDB_SUCCESS)
        return 0;
    MDB_stat stat;
    const qint64 count = mdb_stat(txn, m_dbi, &stat) == MDB_SUCCESS ? qint64(stat.ms_entries) : 0;
    mdb_txn_abort(txn);
    return count;
}

qint64 TranslationStore::sizeInBytes() const
{
    return QFileInfo(m_path).size();
}

bool TranslationStore::removeAll()
{
    QMutexLocker lock(&m_mutex);
    MDB_txn *txn = nullptr;
    if (beginTransaction(0, &txn) != MDB_SUCCESS)
        return false;
    if (mdb_drop(txn, m_dbi, 0) != MDB_SUCCESS) {
        mdb_txn_abort(txn);
        return false;
    }
    return mdb_txn_commit(txn) == MDB_SUCCESS;
}

} // namespace pelko
