#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pelko::SecretKeychain {

// Generic secrets in the Secret Service under a schema keyed by "service" and "account".
// The only user of libsecret. Synchronous.

// The stored bytes, or absent when there is no item or it cannot be read.
std::optional<QByteArray> lookup(const QString &service, const QString &account);

struct Outcome {
    bool ok = true;
    QString error; // the Secret Service's own message when not ok
};

// Creates or replaces the item.
Outcome store(const QString &service, const QString &account, const QByteArray &secret);
// Removes the item; a missing item is success.
Outcome clear(const QString &service, const QString &account);

} // namespace pelko::SecretKeychain
