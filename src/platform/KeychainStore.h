#pragma once

#include "common/AppError.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// A write or delete the Secret Service refused; the stored value is unchanged.
class KeychainError : public AppError {
public:
    using AppError::AppError;
};

// Named secret texts of the application, one item per name. Reads that fail read as absent;
// writes and deletes that fail throw KeychainError, so a key never "saves" and then vanishes.
class KeychainStore {
public:
    virtual ~KeychainStore() = default;

    static QString serviceName() { return QStringLiteral("org.brindlecap.Pelko"); }

    virtual std::optional<QString> get(const QString &name) const = 0;
    // The values of `names` that get() would read, absent ones left out; one read of the store
    // where it has one (the settings read every provider's key and headers at start).
    virtual QHash<QString, QString> getMany(const QStringList &names) const;
    // Stores a non-empty value, replacing the old one; an absent or empty value deletes
    // (deleting a missing item is no failure).
    virtual void set(const std::optional<QString> &value, const QString &name) = 0;
};

// The user's Secret Service (gnome-keyring, KWallet) through libsecret, items keyed by the
// attributes "service" and "account". Synchronous; callers stay on the main thread.
class SecretServiceKeychain final : public KeychainStore {
public:
    explicit SecretServiceKeychain(QString service = serviceName());
    std::optional<QString> get(const QString &name) const override;
    QHash<QString, QString> getMany(const QStringList &names) const override;
    void set(const std::optional<QString> &value, const QString &name) override;

private:
    QString m_service;
};

// For tests and for running without a Secret Service. Safe to use from several threads (the
// SecretWriter writes from its own).
class InMemoryKeychain final : public KeychainStore {
public:
    std::optional<QString> get(const QString &name) const override;
    void set(const std::optional<QString> &value, const QString &name) override;
    // Makes every later write and delete fail, as a locked keyring would.
    void setFailsWrites(bool fails);

private:
    mutable QMutex m_lock;
    QHash<QString, QString> m_items;
    bool m_failsWrites = false;
};

} // namespace pelko
