#pragma once

#include "translation/TranslationCache.h"
#include "translation/TranslationStore.h"

#include <memory>

namespace pelko {

// Translated lines kept on disk across launches, in the LMDB store "translations" of the
// key-value folder, until the user empties it. When the store cannot be opened the cache
// finds nothing and keeps nothing, and translation works on without it.
class StoredTranslationCache final : public TranslationCache {
public:
    // Opens the store in `folder`; a failure leaves the cache without a store.
    explicit StoredTranslationCache(const QString &folder);

    // The one stored cache of the process, "translations.mdb" in the key-value folder; made on
    // first use.
    static std::shared_ptr<StoredTranslationCache> shared();

    std::optional<QString> cachedText(const QString &key) override;
    void store(const QString &text, const QString &key) override;
    // One disk transaction for all of them.
    void storeAll(const QList<Entry> &entries) override;

    // For the settings page's summary and its "empty the cache" action; 0 without a store.
    bool hasStore() const { return m_store != nullptr; }
    qint64 entryCount() const;
    qint64 sizeInBytes() const;
    bool removeAll();

private:
    std::unique_ptr<TranslationStore> m_store;
};

} // namespace pelko
