/*
 * Keeps translated texts by key in a store on disk, with one instance shared by the program. Each
 * operation first checks that there is a store; without one, lookups miss, writes do nothing and
 * the sizes are 0, so translation can go on uncached.
 */
#include "translation/StoredTranslationCache.h"

#include "platform/AppDirectories.h"

#include <mutex>

namespace pelko {

StoredTranslationCache::StoredTranslationCache(const QString &folder)
    : m_store(TranslationStore::open(folder, QStringLiteral("translations.mdb")))
{
}

std::shared_ptr<StoredTranslationCache> StoredTranslationCache::shared()
{
    static std::once_flag once;
    static std::shared_ptr<StoredTranslationCache> cache;
    // Concurrent first callers wait here until the one instance exists, so the store is opened
    // once.
    std::call_once(once, [] {
        cache = std::make_shared<StoredTranslationCache>(AppDirectories::keyValueStoreFolder());
    });
    return cache;
}

std::optional<QString> StoredTranslationCache::cachedText(const QString &key)
{
    return m_store ? m_store->string(key) : std::nullopt;
}

void StoredTranslationCache::store(const QString &text, const QString &key)
{
    if (m_store)
        m_store->setString(key, text);
}

void StoredTranslationCache::storeAll(const QList<Entry> &entries)
{
    if (!m_store)
        return;
    // The pairs are key first, then text, the reverse of store()'s parameters; they go to the
    // store in a single call.
    QList<std::pair<QString, QString>> pairs;
    pairs.reserve(entries.size());
    for (const Entry &entry : entries)
        pairs.append({entry.key, entry.text});
    m_store->setStrings(pairs);
}

qint64 StoredTranslationCache::entryCount() const { return m_store ? m_store->entryCount() : 0; }

qint64 StoredTranslationCache::sizeInBytes() const { return m_store ? m_store->sizeInBytes() : 0; }

// Without a store this is false, as nothing was removed.
bool StoredTranslationCache::removeAll() { return m_store && m_store->removeAll(); }

} // namespace pelko
