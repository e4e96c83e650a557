/*
 * Checks how the server's state becomes the words and colours the user sees. The first half feeds
 * plain values to the status rules, the popover's state choice, the device line and the name
 * clean-up. The second half puts the link and popover models over a real server and device list
 * and follows their signals. Time comes from a fixed moment or from a clock the test moves by
 * hand, so the limits of ten seconds and one minute can be hit exactly. A model notices passing
 * time only when refresh() is called.
 */
#include "sync/SyncLinkModel.h"
#include "sync/SyncPopoverModel.h"
#include "sync/SyncStatus.h"

#include "common/Darkroom.h"
#include "library/LibraryService.h"
#include "settings/UserDefaults.h"
#include "support/TestEnvironment.h"
#include "sync/PairedDevices.h"
#include "sync/SyncServer.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace pelko {
namespace {

using Kind = SyncLinkStatus::Kind;
// The fixed "now" of these tests: ages are counted back from it, and the stored times below are
// chosen to suit it.
const QDateTime tick(QDate(2025, 3, 10), QTime(12, 0), Qt::UTC);

// One row of the status table. what is printed when a check fails, so the failing row can be told
// from the others.
struct LinkCase {
    const char *what;
    bool enabled;
    bool blocked;
    // A negative age puts the request after the tick.
    QList<qint64> requestAges; // milliseconds before the tick
    int devices;
    Kind kind;
    const char *text;
};

class SyncLinkStatusTable : public ::testing::TestWithParam<LinkCase> {};

// The rules are tried in the order off, blocked, recent request, no phone, phone count. Each row
// makes a later rule true as well where the order matters.
TEST_P(SyncLinkStatusTable, TheFirstRuleThatHoldsDecides)
{
    const LinkCase &c = GetParam();
    SyncSnapshot snapshot{c.enabled, c.blocked, {}, c.devices};
    // An age of 9900 becomes 11:59:50.1, and -3000 becomes 12:00:03.
    for (qint64 age : c.requestAges)
        snapshot.videoRequests << tick.addMSecs(-age);
    const SyncLinkStatus status = SyncLinkStatus::of(snapshot, tick);
    EXPECT_EQ(status.kind, c.kind) << c.what;
    EXPECT_EQ(status.text(), QString::fromUtf8(c.text)) << c.what;
}

// The limit of ten seconds is exclusive: 9900 ms still counts as activity and 10000 ms does not. A
// stamp in the future counts too, so a small clock difference does not hide a running sync.
// Activity shows even with a phone count of 0.
INSTANTIATE_TEST_SUITE_P(States, SyncLinkStatusTable, ::testing::Values(
    LinkCase{"off wins over phones and activity", false, false, {1000}, 3, Kind::Off, "关"},
    LinkCase{"blocked wins over activity", true, true, {1000}, 1, Kind::Blocked, "被挡住"},
    LinkCase{"a request 9.9 s old is activity", true, false, {9900}, 1, Kind::Syncing, "同步中"},
    LinkCase{"one exactly 10 s old is not", true, false, {10000}, 1, Kind::Connected, "1 台"},
    LinkCase{"one stamped later than the tick counts", true, false, {-3000}, 2, Kind::Syncing, "同步中"},
    LinkCase{"activity comes before the phone count", true, false, {3000}, 0, Kind::Syncing, "同步中"},
    LinkCase{"no phone yet", true, false, {}, 0, Kind::Waiting, "等 iPhone"},
    LinkCase{"three phones", true, false, {20000}, 3, Kind::Connected, "3 台"}));

TEST(SyncLinkStatus, ColoursFollowTheStatus)
{
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ((SyncLinkStatus{Kind::Connected, 1}.dotColor()), Darkroom::green());
    EXPECT_EQ(SyncLinkStatus{Kind::Off}.dotColor(), Darkroom::textFaint());
    EXPECT_EQ(SyncLinkStatus{Kind::Syncing}.textColor(), Darkroom::amberSoft());
    EXPECT_EQ(SyncLinkStatus{Kind::Blocked}.textColor(), Darkroom::coral());
    EXPECT_EQ(SyncLinkStatus{Kind::Waiting}.dotColor(), Darkroom::amber());
    EXPECT_EQ(SyncLinkStatus{Kind::Waiting}.textColor(), Darkroom::textTertiary());
}

// An open request comes before everything, even the switched-off state. After it, off wins over
// blocked, and blocked over the number of phones.
TEST(SyncPopoverState, ARequestShowsWhateverTheSwitchSays)
{
    using S = SyncPopover::State;
    EXPECT_EQ(SyncPopover::stateOf(true, SyncSnapshot{false, false, {}, 0}), S::Request);
    EXPECT_EQ(SyncPopover::stateOf(false, SyncSnapshot{false, true, {}, 2}), S::Off);
    EXPECT_EQ(SyncPopover::stateOf(false, SyncSnapshot{true, true, {}, 2}), S::Blocked);
    EXPECT_EQ(SyncPopover::stateOf(false, SyncSnapshot{true, false, {}, 0}), S::Waiting);
    EXPECT_EQ(SyncPopover::stateOf(false, SyncSnapshot{true, false, {}, 1}), S::Devices);
}

// activity and lastSeenAge are both optional, since a phone may be idle and may never have synced.
struct LineCase {
    const char *what;
    std::optional<SyncPopover::Device::Activity> activity;
    // A negative value is a last sync later than the tick.
    std::optional<qint64> lastSeenAge; // seconds before the tick
    const char *line;
};

class DeviceStatusLine : public ::testing::TestWithParam<LineCase> {};

// Current activity replaces the last sync in the first part of the line; the pairing day always
// follows it.
TEST_P(DeviceStatusLine, NamesActivityOrLastSyncThenThePairingDay)
{
    const LineCase &c = GetParam();
    // Noon UTC falls on the same calendar day in time zones from UTC-12 to just below UTC+12,
    // which keeps the pairing day at 1 March on most machines.
    SyncPopover::Device device{QUuid::createUuid(), QStringLiteral("iPhone"),
                               QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC), std::nullopt, c.activity, tick};
    if (c.lastSeenAge)
        device.lastSeen = tick.addSecs(-*c.lastSeenAge);
    EXPECT_EQ(SyncPopover::deviceStatusLine(device, QStringLiteral("zh_CN")), QString::fromUtf8(c.line)) << c.what;
}

// The steps are exact: 59 s is still "just now", 60 s is one minute, 7200 s is two hours and 86400
// s is yesterday. A time in the future also reads "just now" and not a negative age. The first row
// has both an activity and a last sync, and the activity is shown.
INSTANTIATE_TEST_SUITE_P(Lines, DeviceStatusLine, ::testing::Values(
    LineCase{"playing", SyncPopover::Device::Activity::Playing, 5, "正在播放 · 3月1日配对"},
    LineCase{"downloading", SyncPopover::Device::Activity::Downloading, std::nullopt, "正在下载 · 3月1日配对"},
    LineCase{"never synced", std::nullopt, std::nullopt, "还没同步过 · 3月1日配对"},
    LineCase{"59 s ago", std::nullopt, 59, "刚刚同步 · 3月1日配对"},
    LineCase{"a last sync later than the tick", std::nullopt, -30, "刚刚同步 · 3月1日配对"},
    LineCase{"60 s ago", std::nullopt, 60, "1分钟前同步 · 3月1日配对"},
    LineCase{"two hours ago", std::nullopt, 2 * 3600, "2小时前同步 · 3月1日配对"},
    LineCase{"a day ago", std::nullopt, 86400, "昨天同步 · 3月1日配对"}));

TEST(SyncPopoverNames, AreShownAsPlainTextWithoutControlsOrOverridesAndCapped)
{
    EXPECT_EQ(SyncPopover::displayName(QStringLiteral("小王的 iPhone")), QStringLiteral("小王的 iPhone"));
    // The two direction characters vanish, and the bell and line break together leave a single
    // blank.
    EXPECT_EQ(SyncPopover::displayName(QString::fromUtf8("evil\u202Eenohp\u2066x\u0007\nname")), QStringLiteral("evilenohpx name"));
    // The cap is 40 characters and the ellipsis comes on top, so the result has 41.
    EXPECT_EQ(SyncPopover::displayName(QString(60, QLatin1Char('a'))), QString(40, QLatin1Char('a')) + QStringLiteral("…"));
    EXPECT_EQ(SyncPopover::displayName(QStringLiteral("<b>x</b>")), QStringLiteral("<b>x</b>"));
    // The joiners of an emoji sequence stay; a cut never splits a letter from its accent.
    const QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467 的 iPhone");
    // Three emoji and two joiners take 8 UTF-16 units and the rest takes 9, so the name is well
    // below the cap and must come back unchanged.
    EXPECT_EQ(SyncPopover::displayName(family), family);
    // A plain cut after 40 units would keep the e, which is the 40th, and lose the accent after
    // it. The cut moves back to 39 instead.
    EXPECT_EQ(SyncPopover::displayName(QString(39, QLatin1Char('a')) + QString::fromUtf8("e\u0301z")),
              QString(39, QLatin1Char('a')) + QStringLiteral("…"));
    // The emoji is a surrogate pair in units 40 and 41. The cap counts UTF-16 units, so the pair
    // does not fit and is dropped whole rather than halved.
    EXPECT_EQ(SyncPopover::displayName(QString(39, QLatin1Char('a')) + QString::fromUtf8("\U0001F600z")),
              QString(39, QLatin1Char('a')) + QStringLiteral("…"));
}

// The link and popover models over a real server and device list.
class SyncViews : public ::testing::Test {
protected:
    QString path = test::TestEnvironment::makeFolder("views") + "/settings.json";
    UserDefaults defaults{path};
    LibraryService library;
    std::unique_ptr<PairedDevices> devices;
    std::unique_ptr<SyncServer> server;

    void SetUp() override
    {
        // The older pairing is stored first, so a list with the newest on top has to be sorted and
        // cannot just follow the file. Its last sync is 30 s before the tick; the other phone has
        // never synced.
        defaults.setData(QString::fromLatin1(PairedDevices::key), R"([
            {"id":"11111111-2222-3333-4444-555555555555","name":"旧手机","tokenHash":"ab","pairedAt":"2025-03-01T12:00:00Z","lastSeen":"2025-03-10T11:59:30Z"},
            {"id":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee","name":"新手机","tokenHash":"cd","pairedAt":"2025-03-05T12:00:00Z"}])");
        devices = std::make_unique<PairedDevices>(defaults);
        server = std::make_unique<SyncServer>(library, *devices, defaults);
    }
};

TEST_F(SyncViews, TheLinkFollowsTheSwitchAndAPairingRequestOpensIt)
{
    SyncLinkModel link;
    // The clock is set before the server, so the first status is already worked out against the
    // fixed time.
    link.setClock([] { return tick; });
    link.setServer(server.get());
    EXPECT_EQ(link.statusText(), QStringLiteral("关"));
    QSignalSpy status(&link, &SyncLinkModel::statusChanged);
    server->setEnabled(true);
    EXPECT_EQ(link.statusText(), QStringLiteral("2 台"));
    // No refresh() is needed here, because the link follows the server's signals. The request is 3
    // s old, well inside the ten seconds.
    server->noteVideoRequest(QUuid(QStringLiteral("11111111-2222-3333-4444-555555555555")), {tick.addSecs(-3), false});
    EXPECT_EQ(link.statusText(), QStringLiteral("同步中"));
    // Two changes of the text, off to "2 台" and then to "同步中", give two signals.
    EXPECT_EQ(status.count(), 2);
    EXPECT_FALSE(link.isOpen());
    server->presentPairingRequest({QUuid::createUuid(), QStringLiteral("iPhone"), QStringLiteral("0042")}, [](bool) {});
    // The request opens the link by itself, so the user sees the prompt without clicking.
    EXPECT_TRUE(link.isOpen());
    EXPECT_TRUE(link.isHighlighted());
    server->answerPairing(false);
    EXPECT_TRUE(link.isOpen()); // a request that goes does not close it
    link.setHovering(true);
    // The link is open at this point, so toggling closes it. It stays highlighted only because the
    // pointer is over it, and loses the highlight when the pointer leaves.
    link.toggle();
    EXPECT_TRUE(link.isHighlighted());
    link.setHovering(false);
    EXPECT_FALSE(link.isHighlighted());
}

TEST_F(SyncViews, ThePopoverListsTheLatestPairingFirstAndConfirmsARemoval)
{
    SyncPopoverModel popover;
    popover.setClock([] { return tick; });
    popover.setLocale(QStringLiteral("zh_CN"));
    popover.setServer(server.get());
    EXPECT_EQ(popover.state(), QStringLiteral("off"));
    EXPECT_FALSE(popover.switchOn());
    // The popover's switch acts on the server. With two phones stored the state goes straight to
    // the list and skips the waiting screen.
    popover.setEnabled(true);
    EXPECT_EQ(popover.state(), QStringLiteral("devices"));
    EXPECT_EQ(popover.subtitle(), QStringLiteral("同步这台电脑上的「」")); // no library open
    // A copy of the rows at this moment. The calls to popover.devices() further down fetch them
    // again to see later changes.
    QVariantList rows = popover.devices();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value("name"), QStringLiteral("新手机"));
    EXPECT_EQ(rows[0].toMap().value("statusLine"), QStringLiteral("还没同步过 · 3月5日配对"));
    EXPECT_EQ(rows[1].toMap().value("statusLine"), QStringLiteral("刚刚同步 · 3月1日配对"));

    // Rows hand out ids as text, and the remove calls take the same text back.
    const QString old = rows[1].toMap().value("id").toString();
    popover.askRemove(old);
    EXPECT_TRUE(popover.devices()[1].toMap().value("confirming").toBool());
    EXPECT_EQ(popover.devices()[1].toMap().value("confirmTitle"), QStringLiteral("移除「旧手机」？"));
    popover.askRemove(rows[0].toMap().value("id").toString()); // the confirmation moves
    EXPECT_FALSE(popover.devices()[1].toMap().value("confirming").toBool());
    popover.cancelRemove();
    // Moving the confirmation and cancelling it remove nothing; only confirmRemove does.
    EXPECT_EQ(devices->devices().size(), 2);
    popover.askRemove(old);
    popover.confirmRemove(old);
    ASSERT_EQ(popover.devices().size(), 1);
    EXPECT_EQ(popover.devices()[0].toMap().value("name"), QStringLiteral("新手机"));
    popover.confirmRemove(old); // gone already: nothing happens
    EXPECT_EQ(devices->devices().size(), 1);

    server->presentPairingRequest({QUuid::createUuid(), QStringLiteral("小王的 iPhone"), QStringLiteral("0042")}, [](bool) {});
    // The request takes the place of the list while it is open, and answering it brings the list
    // back.
    EXPECT_EQ(popover.state(), QStringLiteral("request"));
    EXPECT_EQ(popover.requestTitle(), QStringLiteral("「小王的 iPhone」想同步这个影视库"));
    EXPECT_EQ(popover.requestCode(), QStringLiteral("0 0 4 2"));
    popover.answer(true);
    EXPECT_EQ(popover.state(), QStringLiteral("devices"));
}

TEST_F(SyncViews, TheFirstTickTenSecondsAfterARequestEndsSyncing)
{
    // Declared before the model whose clock refers to it, so it outlives the model.
    QDateTime now = tick;
    SyncLinkModel link;
    link.setClock([&now] { return now; });
    link.setServer(server.get());
    server->setEnabled(true);
    server->noteVideoRequest(QUuid(QStringLiteral("11111111-2222-3333-4444-555555555555")), {tick.addSecs(-3), true});
    EXPECT_EQ(link.statusText(), QStringLiteral("同步中"));
    // The request was made 3 s before the tick, so it is 9.9 s old now. At 7 s after the tick it
    // is exactly 10 s old and no longer counts.
    now = tick.addMSecs(6900);
    link.refresh();
    EXPECT_EQ(link.statusText(), QStringLiteral("同步中"));
    now = tick.addSecs(7);
    // Moving the variable alone changes nothing in the link; this call makes it read the clock and
    // work out the status again.
    link.refresh();
    EXPECT_EQ(link.statusText(), QStringLiteral("2 台"));
}

// streaming chooses between playing and downloading, and active is the flag the row carries for
// its look.
struct ActivityCase {
    qint64 ageMs;
    bool streaming;
    const char *line;
    bool active;
};

// SyncViews already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class PopoverRowActivity : public SyncViews, public ::testing::WithParamInterface<ActivityCase> {};

TEST_P(PopoverRowActivity, LastsTenSecondsAfterTheRequest)
{
    const ActivityCase &c = GetParam();
    // Noted before the popover gets the server, so the rows must pick up activity that already
    // exists and not only later signals. The switch is off in this test; the rows do not depend on
    // it.
    server->noteVideoRequest(QUuid(QStringLiteral("11111111-2222-3333-4444-555555555555")), {tick.addMSecs(-c.ageMs), c.streaming});
    SyncPopoverModel popover;
    popover.setClock([] { return tick; });
    popover.setLocale(QStringLiteral("zh_CN"));
    popover.setServer(server.get());
    const QVariantMap row = popover.devices()[1].toMap(); // the older pairing
    EXPECT_EQ(row.value("statusLine"), QString::fromUtf8(c.line)) << c.ageMs;
    EXPECT_EQ(row.value("active").toBool(), c.active) << c.ageMs;
    EXPECT_FALSE(popover.devices()[0].toMap().value("active").toBool()); // the other phone asked for nothing
}

// The same exclusive ten-second limit as for the link. At exactly 10000 ms the row falls back to
// its last sync, which is less than a minute old and so reads "just now".
INSTANTIATE_TEST_SUITE_P(Ages, PopoverRowActivity, ::testing::Values(
    ActivityCase{9900, true, "正在播放 · 3月1日配对", true},
    ActivityCase{9900, false, "正在下载 · 3月1日配对", true},
    ActivityCase{-2000, false, "正在下载 · 3月1日配对", true}, // stamped after the tick
    ActivityCase{10000, true, "刚刚同步 · 3月1日配对", false}));

// Rebuilding the rows on each tick would replace the buttons in them, so contentChanged must come
// only with a visible difference.
TEST_F(SyncViews, ThePopoverAnnouncesATickOnlyWhenWhatItShowsChanged)
{
    QDateTime now = tick;
    SyncPopoverModel popover;
    popover.setClock([&now] { return now; });
    popover.setLocale(QStringLiteral("zh_CN"));
    popover.setServer(server.get());
    popover.setEnabled(true);
    QSignalSpy changed(&popover, &SyncPopoverModel::contentChanged);
    // The old phone's last sync is now 35 s old and still reads "just now", so the refresh stays
    // silent. At 30 s after the tick it is exactly 60 s old, and the line changes.
    now = tick.addSecs(5);
    popover.refresh();
    EXPECT_EQ(changed.count(), 0); // the rows stay, and a button held down keeps its press
    now = tick.addSecs(30); // the old phone's last sync turns a minute old
    popover.refresh();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(popover.devices()[1].toMap().value("statusLine"), QStringLiteral("1分钟前同步 · 3月1日配对"));
    // Asking for a confirmation changes a row as well, so it is announced without any refresh().
    popover.askRemove(popover.devices()[0].toMap().value("id").toString());
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
} // namespace pelko
