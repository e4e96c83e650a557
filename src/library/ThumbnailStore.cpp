#include "library/ThumbnailStore.h"

#include <QCryptographicHash>
#include <QDir>

#include <lmdb.h>

namespace pelko {

struct ThumbnailStore::Handles {
    MDB_env *env = nullptr;
    MDB_dbi dbi = 0;
    size_t mapSize = 0;
    ~Handles()
    {
        if (env)
            mdb_env_close(env);
    }
};

namespace {
constexpr size_t initialMapSize = 64ull * 1024 * 1024;
}

std::unique_ptr<ThumbnailStore> ThumbnailStore::open(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return nullptr;
    auto handles = std::make_unique<Handles>();
    if (mdb_env_create(&handles->env) != MDB_SUCCESS)
        return nullptr;
    handles->mapSize = initialMapSize;
    mdb_env_set_mapsize(handles->env, handles->mapSize);
    if (mdb_env_open(handles->env, QFile::encodeName(folder).constData(), MDB_NOTLS, 0644) != MDB_SUCCESS)
        return nullptr;
    MDB_envinfo info;
    if (mdb_env_info(handles->env, &info) == MDB_SUCCESS && info.me_mapsize > handles->mapSize)
        handles->mapSize = info.me_mapsize; // a store that grew in an earlier run
    MDB_txn *txn = nullptr;
    if (mdb_txn_begin(handles->env, nullptr, 0, &txn) != MDB_SUCCESS)
        return nullptr;
    if (mdb_dbi_open(txn, nullptr, 0, &handles->dbi) != MDB_SUCCESS || mdb_txn_commit(txn) != MDB_SUCCESS) {
        mdb_txn_abort(txn);
        return nullptr;
    }
    return std::unique_ptr<ThumbnailStore>(new ThumbnailStore(std::move(handles)));
}

ThumbnailStore::ThumbnailStore(std::unique_ptr<Handles> handles) : m_handles(std::move(handles)) {}

ThumbnailStore::~ThumbnailStore() = default;

QByteArray ThumbnailStore::storedKey(const QString &key) const
{
    const QByteArray bytes = key.toUtf8();
    if (bytes.size() <= mdb_env_get_maxkeysize(m_handles->env) && !bytes.isEmpty())
        return bytes;
    return QByteArrayLiteral("sha256:") + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

std::optional<QByteArray> ThumbnailStore::value(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    QByteArray stored = storedKey(key);
    MDB_txn *txn = nullptr;
    if (mdb_txn_begin(m_handles->env, nullptr, MDB_RDONLY, &txn) != MDB_SUCCESS)
        return std::nullopt;
    MDB_val k{size_t(stored.size()), stored.data()};
    MDB_val v{};
    std::optional<QByteArray> result;
    if (mdb_get(txn, m_handles->dbi, &k, &v) == MDB_SUCCESS)
        result = QByteArray(static_cast<const char *>(v.mv_data), qsizetype(v.mv_size));
    mdb_txn_abort(txn);
    return result;
}

bool ThumbnailStore::setValue(const QString &key, const QByteArray &value)
{
    std::lock_guard lock(m_mutex);
    QByteArray stored = storedKey(key);
    QByteArray data = value;
    for (int attempt = 0; attempt < 8; ++attempt) {
        MDB_txn *txn = nullptr;
        int rc = mdb_txn_begin(m_handles->env, nullptr, 0, &txn);
        if (rc == MDB_MAP_RESIZED) {
            mdb_env_set_mapsize(m_handles->env, 0);
            continue;
        }
        if (rc != MDB_SUCCESS)
            return false;
        MDB_val k{size_t(stored.size()), stored.data()};
        MDB_val v{size_t(data.size()), data.data()};
        rc = mdb_put(txn, m_handles->dbi, &k, &v, 0);
        if (rc == MDB_SUCCESS)
            rc = mdb_txn_commit(txn);
        else
            mdb_txn_abort(txn);
        if (rc == MDB_SUCCESS)
            return true;
        if (rc != MDB_MAP_FULL)
            return false;
        // Grow while no transaction is open (we hold the only writer lock of this process).
        m_handles->mapSize *= 2;
        if (mdb_env_set_mapsize(m_handles->env, m_handles->mapSize) != MDB_SUCCESS)
            return false;
    }
    return false;
}

} // namespace pelko
