/*
 * Checks a keychain that reads a given list of names ahead, on another thread, and answers the
 * first read of each from that result. A counting store underneath shows which calls still reach
 * it. Later reads, writes and names outside the list must go through to the store, so that a
 * prefetched value is never served once it may be out of date.
 */
#include "platform/PrefetchedKeychain.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace pelko {
namespace {

// A store that counts its reads and notes the thread of the last one.
class CountingKeychain final : public KeychainStore {
public:
    std::optional<QString> get(const QString &name) const override
    {
        ++gets;
        return items.get(name);
    }
    QHash<QString, QString> getMany(const QStringList &names) const override
    {
        ++manyReads;
        readOn = QThread::currentThread();
        return items.getMany(names);
    }
    void set(const std::optional<QString> &value, const QString &name) override { items.set(value, name); }

    InMemoryKeychain items;
    // Mutable because the reads that count are const; atomic because the prefetch calls getMany()
    // from another thread than the test's.
    mutable std::atomic<int> gets{0};
    mutable std::atomic<int> manyReads{0};
    mutable std::atomic<QThread *> readOn{nullptr};
};

const QString key = QStringLiteral("translation-key.deepseek");
const QString proxy = QStringLiteral("proxy-credentials");
const QString other = QStringLiteral("elsewhere");

TEST(PrefetchedKeychain, TheSettingsFirstReadsAreAnsweredByOneReadMadeAheadOnAnotherThread)
{
    CountingKeychain store;
    store.set(QStringLiteral("sk-1"), key);
    store.set(QStringLiteral("user:pw"), proxy);
    PrefetchedKeychain keychain(store, {key, proxy});

    const QHash<QString, QString> many = keychain.getMany({key});
    EXPECT_EQ(many.value(key), QStringLiteral("sk-1"));
    EXPECT_EQ(keychain.get(proxy), QStringLiteral("user:pw"));
    // Both names were asked for in separate calls, yet the store saw one getMany() and no get():
    // the single prefetch served them both.
    EXPECT_EQ(store.manyReads, 1);
    EXPECT_EQ(store.gets, 0);
    EXPECT_NE(store.readOn.load(), QThread::currentThread());
}

TEST(PrefetchedKeychain, LaterReadsOtherNamesAndWritesGoToTheStore)
{
    CountingKeychain store;
    store.set(QStringLiteral("sk-1"), key);
    PrefetchedKeychain keychain(store, {key, proxy});
    // This first read uses up the prefetched value of key. It has to come before the store is
    // changed below, or the prefetch might pick up either value.
    EXPECT_EQ(keychain.get(key), QStringLiteral("sk-1"));

    // Changed elsewhere since: a second read sees it.
    store.set(QStringLiteral("sk-2"), key);
    EXPECT_EQ(keychain.get(key), QStringLiteral("sk-2"));
    EXPECT_EQ(keychain.get(other), std::nullopt);
    // Two reads reached the store: the second one of key and the one of other. The first read of
    // key is not among them.
    EXPECT_EQ(store.gets, 2);

    // A prefetched name written before it is read reads what was written.
    keychain.set(QStringLiteral("new:pw"), proxy);
    EXPECT_EQ(keychain.get(proxy), QStringLiteral("new:pw"));
    keychain.set(std::nullopt, key);
    // The deleted key is left out of the map rather than present with an empty text.
    EXPECT_EQ(keychain.getMany({key, proxy}), (QHash<QString, QString>{{proxy, QStringLiteral("new:pw")}}));
}

TEST(PrefetchedKeychain, AnAbsentItemReadsAbsent)
{
    CountingKeychain store;
    PrefetchedKeychain keychain(store, {key});
    EXPECT_EQ(keychain.get(key), std::nullopt);
    EXPECT_TRUE(keychain.getMany({key}).isEmpty());
}

} // namespace
} // namespace pelko
