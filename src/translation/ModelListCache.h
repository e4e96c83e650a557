#pragma once

#include "translation/LLMEndpoint.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <optional>

namespace pelko {

// The last model list of each provider, kept in the user defaults under "modelList." + the
// provider's raw value, tagged with a signature of the settings that produced it. The key
// holds the API key in clear, so the signature is an HMAC-SHA256 under a secret that lives in
// the keychain: the defaults file gives no way to test guesses of the key. The store is any
// object with `std::optional<QByteArray> data(key)` and `setData(key, bytes)`, such as
// UserDefaults.
namespace ModelListCache {

struct Entry {
    QString signature; // signature() of the list key
    QDateTime fetchedAt;
    QStringList ids;
};

struct Cached {
    QStringList ids;
    bool isStale = false; // fetched more than a day ago
};

QString defaultsKey(LLMProviderID provider);

// Stale after this many seconds; exactly one day old is still fresh.
inline constexpr qint64 staleAfterSeconds = 86400;

// HMAC-SHA256 of the key's UTF-8 bytes under `secret`, as 64 lower-case hex digits.
QString signature(const QString &key, const QByteArray &secret);

// The provider, its resolved base address, its key and its headers ("name=value" joined by
// "&"), joined by U+001F: a change of any of them makes the stored list foreign.
QString listKey(LLMProviderID provider, const QString &baseURL, const QString &apiKey,
                const QList<CustomHeader> &headers);

// {"signature", "fetchedAt" (seconds since 1 January 2001 UTC), "ids"}, all required.
QByteArray encode(const Entry &entry);
std::optional<Entry> decode(const QByteArray &data);

// The cached ids when `data` holds an entry for `key`; never fails.
std::optional<Cached> read(const std::optional<QByteArray> &data, const QString &key, const QByteArray &secret,
                           const QDateTime &now = QDateTime::currentDateTimeUtc());
QByteArray entryFor(const QString &key, const QByteArray &secret, const QStringList &ids,
                    const QDateTime &now = QDateTime::currentDateTimeUtc());

template <typename Defaults>
std::optional<Cached> load(LLMProviderID provider, const QString &key, const QByteArray &secret,
                           const Defaults &defaults, const QDateTime &now = QDateTime::currentDateTimeUtc())
{
    return read(defaults.data(defaultsKey(provider)), key, secret, now);
}

template <typename Defaults>
void store(LLMProviderID provider, const QString &key, const QByteArray &secret, const QStringList &ids,
           Defaults &defaults, const QDateTime &now = QDateTime::currentDateTimeUtc())
{
    defaults.setData(defaultsKey(provider), entryFor(key, secret, ids, now));
}

} // namespace ModelListCache
} // namespace pelko
