/*
 * Holds the in-memory store and the Secret Service store to one contract: text kept by name,
 * replaced by a second write and absent once cleared. The shared helper drives both through the
 * KeychainStore interface. The remaining tests cover what is particular to each, such as failing
 * writes, items shared with secret-tool, and undecodable bytes. Tests on the real service use
 * fresh random names and delete their items at the end, as the keyring outlives the process.
 */
#include "platform/KeychainStore.h"

#include "platform/SecretKeychain.h"

#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// The contract both stores keep.
void expectNameToTextContract(KeychainStore &store, const QString &prefix)
{
    // A fresh UUID keeps the first get() honest: nothing from an earlier run can be stored under
    // this name.
    const QString name = prefix + QUuid::createUuid().toString(QUuid::WithoutBraces);
    EXPECT_EQ(store.get(name), std::nullopt);
    store.set(std::nullopt, name); // nothing to delete: fine
    store.set(QString("first"), name);
    EXPECT_EQ(store.get(name), QString("first"));
    store.set(QString("second"), name);
    EXPECT_EQ(store.get(name), QString("second"));
    // The prefixes passed in hold lower-case letters, so the upper-case name differs whatever
    // digits the UUID has.
    EXPECT_EQ(store.get(name.toUpper()), std::nullopt) << "names are case-sensitive";

    const QString unicode = R"([{"id":"1","name":"X-Key","value":"密钥 🔑"}])";
    store.set(unicode, name);
    EXPECT_EQ(store.get(name), unicode);
    // This optional does hold a value, a null text, yet the name must read as absent afterwards,
    // just as after std::nullopt. It also leaves nothing readable behind under the test's name.
    store.set(QString(), name);
    EXPECT_EQ(store.get(name), std::nullopt);
}

// True only when the variable is set and not empty. It looks at the address alone and does not
// connect to the bus.
bool hasSecretService() { return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"); }

} // namespace

TEST(InMemoryKeychain, KeepsTheContractAndReportsFailedWrites)
{
    InMemoryKeychain store;
    expectNameToTextContract(store, "mem-");
    store.set(QString("kept"), "k");
    store.setFailsWrites(true);
    try {
        store.set(QString("new"), "k");
        FAIL() << "no error";
    } catch (const KeychainError &error) {
        EXPECT_TRUE(error.userMessage().contains("钥匙环"));
    }
    // A deletion counts as a write, so it must throw too, and the value stored before the switch
    // must survive both failed calls.
    EXPECT_THROW(store.set(std::nullopt, "k"), KeychainError);
    EXPECT_EQ(store.get("k"), QString("kept"));
}

TEST(SecretServiceKeychain, KeepsTheContractInTheRealSecretService)
{
    if (!hasSecretService())
        GTEST_SKIP() << "no D-Bus session";
    SecretServiceKeychain store;
    expectNameToTextContract(store, "pelko-test-");
}

TEST(SecretServiceKeychain, ItemsAreVisibleToSecretToolAndServicesAreApart)
{
    if (!hasSecretService())
        GTEST_SKIP() << "no D-Bus session";
    const QString name = "pelko-tool-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    SecretServiceKeychain store;
    store.set(QString("sk-123"), name);

    QProcess lookup;
    // secret-tool searches by attribute, so this pins the attribute names "service" and "account"
    // and their values. Changing them would make items that users already have unfindable.
    lookup.start("secret-tool", {"lookup", "service", "org.brindlecap.Pelko", "account", name});
    ASSERT_TRUE(lookup.waitForFinished(10000));
    EXPECT_EQ(lookup.readAllStandardOutput(), "sk-123");

    SecretServiceKeychain other("org.example.Other");
    // The same account name under another service must find nothing, which shows that the service
    // is part of the lookup.
    EXPECT_EQ(other.get(name), std::nullopt);
    store.set(std::nullopt, name);
}

TEST(SecretServiceKeychain, BytesThatAreNotUtf8ReadAsAbsent)
{
    if (!hasSecretService())
        GTEST_SKIP() << "no D-Bus session";
    const QString name = "pelko-bytes-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The bytes go in through SecretKeychain because the store's own set() takes a QString. 0xFF
    // and 0xFE occur nowhere in valid UTF-8.
    ASSERT_TRUE(SecretKeychain::store(KeychainStore::serviceName(), name, QByteArray("\xff\xfe", 2)).ok);
    // Reading the raw bytes back first proves that the item exists, so the std::nullopt below
    // comes from the decoding and not from a missing item.
    EXPECT_EQ(SecretKeychain::lookup(KeychainStore::serviceName(), name), QByteArray("\xff\xfe", 2));
    EXPECT_EQ(SecretServiceKeychain().get(name), std::nullopt);
    EXPECT_TRUE(SecretKeychain::clear(KeychainStore::serviceName(), name).ok);
}

// One search reads what get() reads name by name: only this service's items, only the names
// asked for, items another tool stored with the same attributes, no unreadable bytes.
TEST(SecretServiceKeychain, ReadingManyNamesAtOnceMatchesReadingThemOneByOne)
{
    if (!hasSecretService())
        GTEST_SKIP() << "no D-Bus session";
    const QString prefix = "pelko-many-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "-";
    SecretServiceKeychain store;
    SecretServiceKeychain other("org.example.Other");
    store.set(QString("sk-1"), prefix + "key");
    store.set(QString(R"([{"name":"X-Key","value":"密钥"}])"), prefix + "headers");
    store.set(QString("not asked for"), prefix + "unlisted");
    other.set(QString("elsewhere"), prefix + "other");
    ASSERT_TRUE(SecretKeychain::store(KeychainStore::serviceName(), prefix + "bytes", QByteArray("\xff", 1)).ok);
    QProcess tool;
    tool.start("secret-tool", {"store", "--label=pelko test", "service", "org.brindlecap.Pelko", "account", prefix + "tool"});
    ASSERT_TRUE(tool.waitForStarted(10000));
    tool.write("from the tool");
    // Closing the channel gives secret-tool the end of its input; it reads the secret up to there,
    // and without it the wait below would run out.
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished(10000));

    // Of these six names three must come back: "key", "headers" and "tool". "other" belongs to
    // another service, "bytes" is not UTF-8 and "missing" was never stored.
    const QStringList names = {prefix + "key", prefix + "headers", prefix + "other", prefix + "bytes",
                               prefix + "tool", prefix + "missing"};
    const QHash<QString, QString> many = store.getMany(names);
    QHash<QString, QString> oneByOne;
    for (const QString &name : names) {
        if (const std::optional<QString> value = store.get(name))
            oneByOne.insert(name, *value);
    }
    EXPECT_EQ(many, oneByOne);
    EXPECT_EQ(many.keys().size(), 3);
    EXPECT_EQ(many.value(prefix + "headers"), R"([{"name":"X-Key","value":"密钥"}])");
    EXPECT_EQ(many.value(prefix + "tool"), "from the tool");
    EXPECT_FALSE(many.contains(prefix + "unlisted"));

    // The items made by secret-tool and by the raw call carry the same service and account, so the
    // store's own deletion must reach them as well.
    for (const char *name : {"key", "headers", "unlisted", "bytes", "tool"})
        store.set(std::nullopt, prefix + name);
    other.set(std::nullopt, prefix + "other");
    EXPECT_TRUE(store.getMany(names).isEmpty());
}

TEST(SecretServiceKeychain, AFailedWriteIsReported)
{
    if (!hasSecretService())
        GTEST_SKIP() << "no D-Bus session";
    // Talking to a bus with no Secret Service fails like a missing or locked keyring does.
    const QByteArray saved = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pelko-bus");
    SecretServiceKeychain store;
    // Failure shows differently by direction: a write throws, so that the caller knows the secret
    // was not kept, while both kinds of read report the name as absent.
    EXPECT_THROW(store.set(QString("v"), "pelko-unreachable"), KeychainError);
    EXPECT_EQ(store.get("pelko-unreachable"), std::nullopt);
    EXPECT_TRUE(store.getMany({"pelko-unreachable"}).isEmpty());
    // The address is put back because later tests in this process would otherwise skip nothing and
    // talk to the dead path.
    qputenv("DBUS_SESSION_BUS_ADDRESS", saved);
}
