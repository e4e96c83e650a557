/*
 * Checks how the list of paired phones is read from the settings file and written back. Each test
 * puts raw JSON bytes under the list's key, builds a PairedDevices on them, then opens the file
 * anew to see what was saved. The rules that matter are about damage: one unreadable record must
 * not cost the others, and text that is no array is kept under a second key before it is
 * overwritten. Changes to the list save by themselves, so a test needs save() only when it changes
 * nothing.
 */
#include "sync/PairedDevices.h"

#include "settings/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko {
namespace {

const char *goodRecord = R"({"id":"11111111-2222-3333-4444-555555555555","name":"iPhone","tokenHash":"ab","pairedAt":"2025-03-01T12:00:00Z"})";
const char *secondRecord = R"({"id":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee","name":"iPad","tokenHash":"cd","pairedAt":"2025-03-02T12:00:00Z","lastSeen":null})";
// The fractional seconds in pairedAt make this record unreadable; the other two use whole seconds.
const char *badRecord = R"({"id":"22222222-2222-3333-4444-555555555555","name":"old","tokenHash":"ef","pairedAt":"2025-03-01T12:00:00.5Z"})";

class PairedDevicesTest : public ::testing::Test {
protected:
    QString path = test::TestEnvironment::makeFolder("devices") + "/settings.json";
    std::unique_ptr<UserDefaults> defaults = std::make_unique<UserDefaults>(path);

    // Call this before building a PairedDevices, because it destroys the UserDefaults that
    // *defaults referred to. The replacement starts from the file, as a new run of the program
    // would.
    void store(const QByteArray &array)
    {
        defaults->setData(QString::fromLatin1(PairedDevices::key), array);
        defaults = std::make_unique<UserDefaults>(path);
    }
    // Reads through a fresh UserDefaults on the same path, so a test compares what reached the
    // file and not what the fixture's object holds. A missing key gives empty bytes.
    QByteArray stored() const { return UserDefaults(path).data(QString::fromLatin1(PairedDevices::key)).value_or(QByteArray()); }
};

// Loading alone must not create the key, and lastSaved() stays without a value until something is
// saved.
TEST_F(PairedDevicesTest, NothingStoredIsAnEmptyListAndNothingIsWritten)
{
    PairedDevices devices(*defaults);
    EXPECT_TRUE(devices.devices().isEmpty());
    EXPECT_FALSE(UserDefaults(path).contains(QString::fromLatin1(PairedDevices::key)));
    EXPECT_FALSE(devices.lastSaved());
}

TEST_F(PairedDevicesTest, ABadRecordKeepsTheGoodOnesAndItsOwnBytesOnSave)
{
    store(QByteArray("[") + goodRecord + "," + badRecord + "," + secondRecord + "]");
    PairedDevices devices(*defaults);
    ASSERT_EQ(devices.devices().size(), 2);
    EXPECT_EQ(devices.unreadableCount(), 1);
    EXPECT_EQ(devices.devices()[0].name, QStringLiteral("iPhone"));
    EXPECT_FALSE(devices.devices()[1].lastSeen); // null is absent
    // Removing the iPad triggers the save. Of the three stored records the good one and the
    // unreadable one are then left, so the bad record must come back at index 1 with its odd date
    // unchanged.
    devices.remove(QUuid(QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee")));
    const QJsonArray written = QJsonDocument::fromJson(stored()).array();
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[1].toObject().value("pairedAt").toString(), QStringLiteral("2025-03-01T12:00:00.5Z"));
    EXPECT_EQ(written[1].toObject().value("name").toString(), QStringLiteral("old"));
}

TEST_F(PairedDevicesTest, RecordsAreWrittenWithSortedKeysAndWithoutAnAbsentLastSeen)
{
    store(QByteArray("[") + goodRecord + "]");
    PairedDevices devices(*defaults);
    devices.save();
    const QByteArray text = stored();
    const QStringList order{"\"id\"", "\"name\"", "\"pairedAt\"", "\"tokenHash\""};
    // Starting at -1 lets the first key sit at position 0. A missing key is found at -1, which is
    // never greater than the last position, so it fails the same check as a wrong order.
    qsizetype at = -1;
    for (const QString &key : order) {
        const qsizetype found = text.indexOf(key.toUtf8());
        EXPECT_GT(found, at) << key.toStdString();
        at = found;
    }
    EXPECT_FALSE(text.contains("lastSeen"));
    EXPECT_TRUE(text.contains('\n')); // pretty-printed
    EXPECT_TRUE(text.contains("11111111-2222-3333-4444-555555555555"));
}

// Two of the three stored records share an id, and one call drops both with a single signal. The
// random id matches nothing, yet the signal count still goes from 1 to 2.
TEST_F(PairedDevicesTest, RemoveDropsEveryRecordOfTheIdNotifiesAndSavesAlways)
{
    store(QByteArray("[") + goodRecord + "," + secondRecord + "," + goodRecord + "]");
    PairedDevices devices(*defaults);
    QSignalSpy changed(&devices, &PairedDevices::devicesChanged);
    devices.remove(QUuid(QStringLiteral("11111111-2222-3333-4444-555555555555")));
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(devices.devices().size(), 1);
    EXPECT_EQ(devices.devices()[0].name, QStringLiteral("iPad"));
    devices.remove(QUuid::createUuid());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(stored()).array().size(), 1);
}

TEST_F(PairedDevicesTest, TextThatIsNoArrayIsMovedAsideBeforeASave)
{
    store("this is not json");
    PairedDevices devices(*defaults);
    EXPECT_TRUE(devices.devices().isEmpty());
    // The id matches nothing; the call is here for the save that comes with it.
    devices.remove(QUuid::createUuid());
    EXPECT_EQ(QJsonDocument::fromJson(stored()).array().size(), 0);
    EXPECT_EQ(UserDefaults(path).data(QString::fromLatin1(PairedDevices::asideKey)), QByteArray("this is not json"));
}

// Three rounds of damage: the first text goes under the aside key, the second under the key with
// ".2", and the third equals a text already kept, so no ".3" appears.
TEST_F(PairedDevicesTest, ASecondUnreadableTextGoesBesideTheFirstNotOverIt)
{
    const QString aside = QString::fromLatin1(PairedDevices::asideKey);
    for (const char *text : {"first damage", "second damage", "second damage"}) {
        store(text);
        // The temporary ends with this statement, before the next round's store() replaces the
        // UserDefaults it was built on.
        PairedDevices(*defaults).save();
    }
    const UserDefaults read(path);
    EXPECT_EQ(read.data(aside), QByteArray("first damage"));
    EXPECT_EQ(read.data(aside + ".2"), QByteArray("second damage"));
    EXPECT_FALSE(read.contains(aside + ".3")); // the same text again is not kept twice
}

TEST_F(PairedDevicesTest, AStoredLastSeenIsWrittenInTheSortedKeyOrder)
{
    // The keys are out of order and "later" is an unknown one. The record must still be readable,
    // and its known keys must come out sorted.
    store(QByteArray("[") + R"({"name":"iPhone","tokenHash":"ab","pairedAt":"2025-03-01T12:00:00Z","lastSeen":"2025-03-02T08:30:00Z","id":"11111111-2222-3333-4444-555555555555","later":1})" + "]");
    PairedDevices devices(*defaults);
    ASSERT_EQ(devices.devices().size(), 1);
    EXPECT_EQ(devices.devices()[0].lastSeen, QDateTime(QDate(2025, 3, 2), QTime(8, 30), Qt::UTC));
    devices.save();
    const QByteArray text = stored();
    qsizetype at = -1;
    for (const char *key : {"\"id\"", "\"lastSeen\"", "\"name\"", "\"pairedAt\"", "\"tokenHash\""}) {
        const qsizetype found = text.indexOf(key);
        EXPECT_GT(found, at) << key;
        at = found;
    }
    EXPECT_TRUE(text.contains("\"2025-03-02T08:30:00Z\""));
}

} // namespace
} // namespace pelko
