/*
 * Starts one bulk read of the given names on another thread and serves each name from its result
 * once. m_unread decides who answers: a name still in it comes from the prefetch, any other from
 * the store. The mutex guards m_unread, m_values and the future. The store is held by reference
 * and must outlive this object.
 */
#include "platform/PrefetchedKeychain.h"

namespace pelko {

PrefetchedKeychain::PrefetchedKeychain(KeychainStore &store, const QStringList &names)
    : m_store(store), m_unread(names.cbegin(), names.cend())
{
    m_pending = std::async(std::launch::async, [&store, names] { return store.getMany(names); });
}

PrefetchedKeychain::~PrefetchedKeychain()
{
    if (m_pending.valid())
        m_pending.wait();
}

QHash<QString, QString> PrefetchedKeychain::take(const QStringList &names, QStringList &rest) const
{
    QMutexLocker guard(&m_lock);
    QHash<QString, QString> found;
    for (const QString &name : names) {
        // A name listed twice is found the first time and goes to `rest` the second.
        if (!m_unread.remove(name)) {
            rest << name;
            continue;
        }
        // The first taker waits here with the lock held, so other callers wait too; get() then
        // leaves the future invalid.
        if (m_pending.valid())
            m_values = m_pending.get(); // the store reads absent on a failure; nothing throws
        if (const auto value = m_values.constFind(name); value != m_values.cend())
            found.insert(name, *value);
        m_values.remove(name);
    }
    return found;
}

std::optional<QString> PrefetchedKeychain::get(const QString &name) const
{
    QStringList rest;
    const QHash<QString, QString> found = take({name}, rest);
    if (!rest.isEmpty())
        return m_store.get(name);
    return found.contains(name) ? std::optional<QString>(found.value(name)) : std::nullopt;
}

QHash<QString, QString> PrefetchedKeychain::getMany(const QStringList &names) const
{
    QStringList rest;
    QHash<QString, QString> found = take(names, rest);
    if (!rest.isEmpty())
        found.insert(m_store.getMany(rest));
    return found;
}

void PrefetchedKeychain::set(const std::optional<QString> &value, const QString &name)
{
    {
        QMutexLocker guard(&m_lock);
        // Removed before the store is written. Even if the prefetch is still running, its old
        // value can no longer be returned.
        m_unread.remove(name);
        m_values.remove(name);
    }
    m_store.set(value, name);
}

} // namespace pelko
