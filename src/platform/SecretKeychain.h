#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <optional>

namespace pelko::SecretKeychain {

// Generic secrets in the Secret Service under a schema keyed by "service" and "account".
// The only user of libsecret. Synchronous.

// The stored bytes, or absent when there is no item or it cannot be read.
std::optional<QByteArray> lookup(const QString &service, const QString &account);

// Every readable item of `service` by account, with one search of the keyring (the start reads
// some forty names, and one look-up each cost a round trip to the keyring apiece). Of two items
// with one account, the first found counts, as lookup() takes it.
QHash<QString, QByteArray> lookupAll(const QString &service);

struct Outcome {
    bool ok = true;
    QString error; // the Secret Service's own message when not ok
};

// Creates or replaces the item.
Outcome store(const QString &service, const QString &account, const QByteArray &secret);
// Removes the item; a missing item is success.
Outcome clear(const QString &service, const QString &account);

} // namespace pelko::SecretKeychain
