/*
 * Stores a provider's model list as compact JSON and gives it back only to the settings that
 * fetched it. listKey() flattens those settings into one string and signature() turns that into a
 * keyed hash. entryFor() writes the hash beside the ids, and read() compares it with a fresh one.
 * Reading needs the same key and secret as writing, otherwise the entry counts as absent.
 */
#include "translation/ModelListCache.h"


#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QTimeZone>

#include <cmath>

namespace pelko::ModelListCache {
namespace {

// The reference date of the stored numbers.
const QDateTime referenceDate(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());

} // namespace

QString defaultsKey(LLMProviderID provider) { return QStringLiteral("modelList.") + rawValue(provider); }

QString signature(const QString &key, const QByteArray &secret)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(key.toUtf8(), secret, QCryptographicHash::Sha256).toHex());
}

QString listKey(LLMProviderID provider, const QString &baseURL, const QString &apiKey,
                const QList<CustomHeader> &headers)
{
    QStringList pairs;
    for (const CustomHeader &header : headers)
        pairs.append(header.name + QLatin1Char('=') + header.value);
    // The separator keeps neighbouring fields apart, so "ab" + "c" and "a" + "bc" give different
    // keys. Header order counts too: swapping two headers makes a new key.
    return QStringList{rawValue(provider), baseURL, apiKey, pairs.join(QLatin1Char('&'))}.join(QChar(0x1F));
}

QByteArray encode(const Entry &entry)
{
    // Dividing as a double keeps the milliseconds: an entry fetched on 2 January 2001 at
    // 00:00:01.500 UTC is stored as 86401.5.
    const double seconds = double(referenceDate.msecsTo(entry.fetchedAt)) / 1000.0;
    const QJsonObject object{
        {QStringLiteral("signature"), entry.signature},
        {QStringLiteral("fetchedAt"), seconds},
        {QStringLiteral("ids"), QJsonArray::fromStringList(entry.ids)},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<Entry> decode(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue signature = object.value(QLatin1String("signature"));
    const QJsonValue fetchedAt = object.value(QLatin1String("fetchedAt"));
    const QJsonValue ids = object.value(QLatin1String("ids"));
    if (!signature.isString() || !fetchedAt.isDouble() || !std::isfinite(fetchedAt.toDouble()) || !ids.isArray())
        return std::nullopt;
    // Rounding, not truncating, restores the exact millisecond when the stored fraction has no
    // exact binary form.
    Entry entry{signature.toString(), referenceDate.addMSecs(qint64(std::llround(fetchedAt.toDouble() * 1000.0))), {}};
    for (const QJsonValue &id : ids.toArray()) {
        // One id that is not a string voids the whole entry, so a partial list is never returned.
        if (!id.isString())
            return std::nullopt;
        entry.ids.append(id.toString());
    }
    return entry;
}

std::optional<Cached> read(const std::optional<QByteArray> &data, const QString &key, const QByteArray &secret,
                           const QDateTime &now)
{
    if (!data)
        return std::nullopt;
    std::optional<Entry> entry = decode(*data);
    // An unreadable entry and one made under other settings look the same to the caller: nothing
    // is cached.
    if (!entry || entry->signature != signature(key, secret))
        return std::nullopt;
    // Exactly one day old is still fresh.
    const bool stale = entry->fetchedAt.msecsTo(now) > staleAfterSeconds * 1000;
    // A stale list is still handed out, with its flag set, and the caller decides whether to fetch
    // again.
    return Cached{entry->ids, stale};
}

QByteArray entryFor(const QString &key, const QByteArray &secret, const QStringList &ids, const QDateTime &now)
{
    return encode(Entry{signature(key, secret), now, ids});
}

} // namespace pelko::ModelListCache
