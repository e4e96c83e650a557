#pragma once

#include "platform/KeychainStore.h"

#include <QMutex>
#include <QSet>

#include <future>

namespace pelko {

// A keychain whose first reads of some names were made ahead, on a thread of its own: the
// program starts reading the settings' secrets from the keyring (a round trip to it) before
// the application object is made, and the settings find them read when they load. Each
// prefetched name is answered from the prefetch once; later reads, names outside it and every
// write go to the store itself, and a write through this object drops that name from the
// prefetch. Reads and writes may come from any thread (the SecretWriter writes from its own).
class PrefetchedKeychain final : public KeychainStore {
public:
    PrefetchedKeychain(KeychainStore &store, const QStringList &names);
    ~PrefetchedKeychain() override; // waits for the prefetch

    std::optional<QString> get(const QString &name) const override;
    QHash<QString, QString> getMany(const QStringList &names) const override;
    void set(const std::optional<QString> &value, const QString &name) override;

private:
    // The prefetched values of those of `names` that are still to be answered from it, taken
    // out of it; the others are left in `rest`.
    QHash<QString, QString> take(const QStringList &names, QStringList &rest) const;

    KeychainStore &m_store;
    mutable QMutex m_lock;
    mutable std::future<QHash<QString, QString>> m_pending;
    mutable QHash<QString, QString> m_values;
    mutable QSet<QString> m_unread; // prefetched names not answered yet
};

} // namespace pelko
