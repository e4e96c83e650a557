#pragma once

#include "translation/LLMEndpoint.h"

#include <QByteArray>
#include <QDateTime>
#include <QStringList>

#include <optional>

namespace pelko {

// The last model list of each provider, kept in the user defaults under "modelList." + the
// provider's raw value, tagged with a signature of the settings that produced it. The store
// is any object with `std::optional<QByteArray> data(key)` and `setData(key, bytes)`, such as
// UserDefaults.
namespace ModelListCache {

struct Entry {
    QString signature; // sha256Hex of the list key
    QDateTime fetchedAt;
    QStringList ids;
};

struct Cached {
    QStringList ids;
    bool isStale = false; // fetched more than a day ago
};

QString defaultsKey(LLMProviderID provider);

// The provider, its resolved base address, its key and its headers ("name=value" joined by
// "&"), joined by U+001F: a change of any of them makes the stored list foreign.
QString listKey(LLMProviderID provider, const QString &baseURL, const QString &apiKey,
                const QList<CustomHeader> &headers);

// {"signature", "fetchedAt" (seconds since 1 January 2001 UTC), "ids"}, all required.
QByteArray encode(const Entry &entry);
std::optional<Entry> decode(const QByteArray &data);

// The cached ids when `data` holds an entry for `key`; never fails.
std::optional<Cached> read(const std::optional<QByteArray> &data, const QString &key,
                           const QDateTime &now = QDateTime::currentDateTimeUtc());
QByteArray entryFor(const QString &key, const QStringList &ids,
                    const QDateTime &now = QDateTime::currentDateTimeUtc());

template <typename Defaults>
std::optional<Cached> load(LLMProviderID provider, const QString &key, const Defaults &defaults)
{
    return read(defaults.data(defaultsKey(provider)), key);
}

template <typename Defaults>
void store(LLMProviderID provider, const QString &key, const QStringList &ids, Defaults &defaults)
{
    defaults.setData(defaultsKey(provider), entryFor(key, ids));
}

} // namespace ModelListCache
} // namespace pelko
