/*
 * Checks the cache that keeps a provider's model list between runs. A list key is made from the
 * provider, base URL, API key and headers; the entry holds a signature of that key made with a
 * secret, the ids and the time of fetching. Loading serves the ids only when the signature
 * matches, and marks them stale by age. The clock is passed in where age matters, so those results
 * do not depend on when the test runs.
 */
#include "translation/ModelListCache.h"

#include "common/Sha256Hex.h"

#include <QMap>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace pelko;

namespace {

// The two members of the user-defaults store the cache uses.
struct FakeDefaults {
    // Open to the tests, so they can inspect the stored bytes or replace them with damaged ones.
    QMap<QString, QByteArray> values;
    std::optional<QByteArray> data(const QString &key) const
    {
        // A missing key must give nullopt, which differs from an entry that is stored but empty.
        return values.contains(key) ? std::optional<QByteArray>(values.value(key)) : std::nullopt;
    }
    void setData(const QString &key, const QByteArray &data) { values.insert(key, data); }
};

TEST(ModelListCache, StoresUnderTheProviderKeyAndReadsBackWithItsSignature)
{
    FakeDefaults defaults;
    const QString key = ModelListCache::listKey(LLMProviderID::DeepSeek, QStringLiteral("https://x/v1"), QStringLiteral("k"),
                                                {CustomHeader{QUuid::createUuid(), QStringLiteral("A"), QStringLiteral("1")}});
    const QByteArray secret("s3cret-from-the-keyring");
    ModelListCache::store(LLMProviderID::DeepSeek, key, secret, {QStringLiteral("a"), QStringLiteral("b")}, defaults);
    // The entry is named after the provider alone, so a provider has one entry, and the signature
    // decides whether it fits the current settings.
    ASSERT_TRUE(defaults.values.contains(QStringLiteral("modelList.deepseek")));

    const auto cached = ModelListCache::load(LLMProviderID::DeepSeek, key, secret, defaults);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->ids, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_FALSE(cached->isStale);

    // A different API key and no headers: the entry is found but its signature no longer matches.
    const QString otherKey = ModelListCache::listKey(LLMProviderID::DeepSeek, QStringLiteral("https://x/v1"), QStringLiteral("k2"), {});
    EXPECT_FALSE(ModelListCache::load(LLMProviderID::DeepSeek, otherKey, secret, defaults));
    EXPECT_FALSE(ModelListCache::load(LLMProviderID::OpenAI, key, secret, defaults));
    // Another secret (a new keyring) or a plain digest of the key serves nothing.
    EXPECT_FALSE(ModelListCache::load(LLMProviderID::DeepSeek, key, QByteArray("other"), defaults));
    const QByteArray stored = defaults.values.value(QStringLiteral("modelList.deepseek"));
    // A plain digest could be recomputed by anyone who guesses the API key; the signature also
    // needs the secret. The key's text must not appear in the entry either.
    EXPECT_FALSE(stored.contains(sha256Hex(key).toLatin1()));
    EXPECT_FALSE(stored.contains("k\u001f") || stored.contains(key.toUtf8()));
    // Unreadable data counts as a miss and does not throw.
    defaults.setData(QStringLiteral("modelList.deepseek"), "not json");
    EXPECT_FALSE(ModelListCache::load(LLMProviderID::DeepSeek, key, secret, defaults));
}

TEST(ModelListCache, ADayOldListIsFreshOneSecondMoreIsStale)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // 86400 seconds is one day, and the bound is inclusive: at 86400 the list is fresh, at 86401
    // it is stale.
    const QByteArray data = ModelListCache::entryFor(QStringLiteral("key"), "x", {QStringLiteral("m")}, now.addSecs(-86400));
    EXPECT_FALSE(ModelListCache::read(data, QStringLiteral("key"), "x", now)->isStale);
    EXPECT_TRUE(ModelListCache::read(data, QStringLiteral("key"), "x", now.addSecs(1))->isStale);
    // Stale ids are still returned; the flag leaves it to the caller whether to fetch again.
    EXPECT_EQ(ModelListCache::read(data, QStringLiteral("key"), "x", now.addSecs(1))->ids, QStringList{QStringLiteral("m")});
}

TEST(ModelListCache, DatesCountSecondsFrom2001)
{
    // One day and 1.5 seconds after the start of 2001: 86400 + 1.5 = 86401.5. The fraction must
    // survive the round trip.
    const QDateTime at(QDate(2001, 1, 2), QTime(0, 0, 1, 500), QTimeZone::utc());
    const QByteArray data = ModelListCache::encode({QStringLiteral("s"), at, {}});
    EXPECT_EQ(data, R"({"fetchedAt":86401.5,"ids":[],"signature":"s"})");
    EXPECT_EQ(ModelListCache::decode(data)->fetchedAt, at);
    // An id that is not text fails the entry, as does a missing time below.
    EXPECT_FALSE(ModelListCache::decode(R"({"fetchedAt":1,"ids":[3],"signature":"s"})"));
    EXPECT_FALSE(ModelListCache::decode(R"({"ids":[],"signature":"s"})"));
    // The standard digest of "abc", in lower-case hex.
    EXPECT_EQ(sha256Hex(QStringLiteral("abc")), QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // RFC 4231, test case 2.
    EXPECT_EQ(ModelListCache::signature(QStringLiteral("what do ya want for nothing?"), "Jefe"),
              QStringLiteral("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"));
}

} // namespace
