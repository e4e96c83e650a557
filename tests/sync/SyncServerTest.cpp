/*
 * Checks the sync server's own state: the on/off switch, the open pairing request and the latest
 * video request of each phone. The server is built on stored settings that already say "on" and on
 * a list with a duplicated phone. The tests then call it directly and count its signals and the
 * answers it gives to a waiting callback. The central rule is that a pairing request is answered
 * exactly once, by the user or by switching off.
 */
#include "sync/SyncServer.h"

#include "library/LibraryService.h"
#include "settings/UserDefaults.h"
#include "support/TestEnvironment.h"
#include "sync/PairedDevices.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko {
namespace {

// The first two records share an id, so forgetting that phone must remove both.
const QByteArray twoPhones = R"([{"id":"11111111-2222-3333-4444-555555555555","name":"iPhone","tokenHash":"ab","pairedAt":"2025-03-01T12:00:00Z"},
{"id":"11111111-2222-3333-4444-555555555555","name":"iPhone again","tokenHash":"ab","pairedAt":"2025-03-01T12:00:00Z"},
{"id":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee","name":"iPad","tokenHash":"cd","pairedAt":"2025-03-02T12:00:00Z"}])";

class SyncServerTest : public ::testing::Test {
protected:
    QString path = test::TestEnvironment::makeFolder("sync") + "/settings.json";
    UserDefaults defaults{path};
    LibraryService library;
    // Built in SetUp after the settings are filled; being declared in this order, the server goes
    // before the list and the library it was given.
    std::unique_ptr<PairedDevices> devices;
    std::unique_ptr<SyncServer> server;

    void SetUp() override
    {
        defaults.setValue(QString::fromLatin1(SyncServer::enabledKey), true); // a previous run's choice
        defaults.setData(QString::fromLatin1(PairedDevices::key), twoPhones);
        devices = std::make_unique<PairedDevices>(defaults);
        server = std::make_unique<SyncServer>(library, *devices, defaults);
    }
};

// Sharing is a choice for one run: the stored true from SetUp must not switch it on, and no port,
// request or activity exists yet.
TEST_F(SyncServerTest, StartsOffWhateverThePreviousRunStored)
{
    EXPECT_FALSE(server->isEnabled());
    EXPECT_FALSE(server->isBlocked());
    EXPECT_FALSE(server->port());
    EXPECT_FALSE(server->pairingRequest());
    EXPECT_TRUE(server->lastVideoRequest().isEmpty());
}

// Four calls make two real changes, so two signals. The file is read anew after each pair of calls
// to see the stored choice.
TEST_F(SyncServerTest, ARepeatedSwitchNotifiesOnceAndWritesEachTime)
{
    QSignalSpy changed(server.get(), &SyncServer::isEnabledChanged);
    server->setEnabled(true);
    server->setEnabled(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(UserDefaults(path).boolean(SyncServer::enabledKey), true);
    server->setEnabled(false);
    server->setEnabled(false);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(UserDefaults(path).boolean(SyncServer::enabledKey), false);
}

TEST_F(SyncServerTest, StoppingRefusesAnOpenPromptOnce)
{
    // The callback refers to this local list while the server outlives the test body, so the
    // request has to be answered before the test ends.
    QList<bool> answers;
    server->setEnabled(true);
    server->presentPairingRequest({QUuid::createUuid(), QStringLiteral("小王的 iPhone"), QStringLiteral("0042")},
                                  [&answers](bool accept) { answers << accept; });
    ASSERT_TRUE(server->hasPairingRequest());
    // Created after the request was presented, so it counts only the signal of the request going
    // away.
    QSignalSpy prompt(server.get(), &SyncServer::pairingRequestChanged);
    server->setEnabled(false);
    EXPECT_FALSE(server->hasPairingRequest());
    EXPECT_EQ(prompt.count(), 1);
    server->answerPairing(true); // nothing left to answer
    // Switching off answered false; the later true found no request and neither reached the
    // callback nor raised a signal.
    EXPECT_EQ(answers, QList<bool>({false}));
    EXPECT_EQ(prompt.count(), 1);
}

// The first answer wins, and the second finds nothing to answer. The switch is still off here:
// presenting a request does not depend on it.
TEST_F(SyncServerTest, AnAnswerReachesTheWaiterExactlyOnce)
{
    QList<bool> answers;
    server->presentPairingRequest({QUuid::createUuid(), QStringLiteral("iPhone"), QStringLiteral("1234")},
                                  [&answers](bool accept) { answers << accept; });
    server->answerPairing(true);
    server->answerPairing(false);
    EXPECT_EQ(answers, QList<bool>({true}));
}

TEST_F(SyncServerTest, ForgettingAPhoneDropsItsRecordsAndActivityAndNotifies)
{
    const QUuid phone(QStringLiteral("11111111-2222-3333-4444-555555555555"));
    server->noteVideoRequest(phone, {QDateTime::currentDateTimeUtc(), true});
    // Placed after noteVideoRequest, so that only the signals of forgetting are counted.
    QSignalSpy activity(server.get(), &SyncServer::lastVideoRequestChanged);
    server->forgetDevice(phone);
    // Three records were stored and two had this id, which leaves the iPad alone.
    EXPECT_EQ(devices->devices().size(), 1);
    EXPECT_TRUE(server->lastVideoRequest().isEmpty());
    EXPECT_EQ(activity.count(), 1);
    // A phone without activity: the map is unchanged, its observers hear of it anyway.
    server->forgetDevice(QUuid(QStringLiteral("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee")));
    EXPECT_EQ(activity.count(), 2);
    EXPECT_TRUE(devices->devices().isEmpty());
}

} // namespace
} // namespace pelko
