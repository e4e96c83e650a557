/*
 * Stores secret texts by name, either in the Secret Service through SecretKeychain or in a hash
 * guarded by a mutex. Both treat an absent or empty value as a deletion and report refused writes
 * through failWrite(), which throws KeychainError. Reads report a missing value as nullopt.
 */
#include "platform/KeychainStore.h"

#include "platform/SecretKeychain.h"

#include <QStringDecoder>

namespace pelko {
namespace {

std::optional<QString> utf8Text(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end count as an error. The decoding happens on
    // conversion to QString, so hasError() has to be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

[[noreturn]] void failWrite(const QString &name, bool deleting, const QString &detail)
{
    throw KeychainError(deleting ? QStringLiteral("无法从系统钥匙环删除“%1”，请确认钥匙环已解锁。").arg(name)
                                 : QStringLiteral("无法把“%1”保存到系统钥匙环，请确认钥匙环已解锁。").arg(name),
                        QStringLiteral("keychain"), detail);
}

} // namespace

// Calls get() once per name. For the in-memory store the lock is taken anew each time, so a write
// on another thread may fall between two names.
QHash<QString, QString> KeychainStore::getMany(const QStringList &names) const
{
    QHash<QString, QString> values;
    for (const QString &name : names) {
        if (std::optional<QString> value = get(name))
            values.insert(name, std::move(*value));
    }
    return values;
}

SecretServiceKeychain::SecretServiceKeychain(QString service) : m_service(std::move(service)) {}

std::optional<QString> SecretServiceKeychain::get(const QString &name) const
{
    const auto bytes = SecretKeychain::lookup(m_service, name);
    if (!bytes)
        return std::nullopt;
    return utf8Text(*bytes);
}

QHash<QString, QString> SecretServiceKeychain::getMany(const QStringList &names) const
{
    // Fetches the service's items in one call and then picks out the wanted names, instead of one
    // lookup per name.
    const QHash<QString, QByteArray> stored = SecretKeychain::lookupAll(m_service);
    QHash<QString, QString> values;
    for (const QString &name : names) {
        const auto it = stored.constFind(name);
        if (it == stored.cend())
            continue;
        // Bytes that are not valid UTF-8 are left out, just as get() reports them absent.
        if (std::optional<QString> text = utf8Text(*it))
            values.insert(name, std::move(*text));
    }
    return values;
}

void SecretServiceKeychain::set(const std::optional<QString> &value, const QString &name)
{
    if (!value || value->isEmpty()) {
        const auto outcome = SecretKeychain::clear(m_service, name);
        if (!outcome.ok)
            failWrite(name, true, outcome.error);
        return;
    }
    const auto outcome = SecretKeychain::store(m_service, name, value->toUtf8());
    if (!outcome.ok)
        failWrite(name, false, outcome.error);
}

std::optional<QString> InMemoryKeychain::get(const QString &name) const
{
    QMutexLocker guard(&m_lock);
    const auto it = m_items.constFind(name);
    if (it == m_items.cend())
        return std::nullopt;
    return *it;
}

void InMemoryKeychain::set(const std::optional<QString> &value, const QString &name)
{
    const bool deleting = !value || value->isEmpty();
    QMutexLocker guard(&m_lock);
    // Checked before the hash is touched, so a failed write or delete leaves the old value in
    // place.
    if (m_failsWrites)
        failWrite(name, deleting, QStringLiteral("writes are set to fail"));
    if (deleting)
        m_items.remove(name);
    else
        m_items.insert(name, *value);
}

void InMemoryKeychain::setFailsWrites(bool fails)
{
    QMutexLocker guard(&m_lock);
    m_failsWrites = fails;
}

} // namespace pelko
