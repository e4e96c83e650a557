/*
 * Renders the sync link and its popover in a real window and checks texts, colours, clicks and
 * keys. The fixture stores two phones, opens a library and builds a real device list and server;
 * the components are then bound to that server. Tests change state either through the server or by
 * clicking, let the scene settle, take a picture and read items by their object names. The clock
 * is the real one here, so stored times are set relative to now where the shown text depends on
 * them.
 */
#include "common/Darkroom.h"
#include "library/LibraryService.h"
#include "settings/UserDefaults.h"
#include "support/HandInput.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"
#include "sync/PairedDevices.h"
#include "sync/SyncServer.h"

#include <QTest>

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

// Members are destroyed from last to first: the window, then the server, then the device list and
// the library it was built on, and the settings after them. Keep that order when adding a member.
class SyncScreens : public ::testing::Test {
protected:
    QString path = TestEnvironment::makeFolder("sync") + "/settings.json";
    UserDefaults defaults{path};
    LibraryService library;
    // These two are pointers because they can be built only after pair() has stored the phones.
    std::unique_ptr<PairedDevices> devices;
    std::unique_ptr<SyncServer> server;
    ScreenshotHarness screen; // last: its window goes before the objects it binds to

    void pair(bool withPhones)
    {
        if (withPhones) {
            // Two hours before the real time, so the row reads "2小时前同步" for the whole length of
            // the test.
            const QString seen = QDateTime::currentDateTimeUtc().addSecs(-2 * 3600).toString(Qt::ISODate);
            // The second name carries markup and an invisible right-to-left override before
            // "evil". The popover must show the markup as typed and drop the override.
            defaults.setData(QString::fromLatin1(PairedDevices::key), (R"([
                {"id":"11111111-2222-3333-4444-555555555555","name":"小王的 iPhone","tokenHash":"ab","pairedAt":"2025-03-01T12:00:00Z","lastSeen":")" + seen + R"("},
                {"id":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee","name":"<b>工作机</b>‮evil","tokenHash":"cd","pairedAt":"2025-03-05T12:00:00Z"}])").toUtf8());
        }
        // As in the program, a library is open: the popover names it.
        library.open(LibraryService::create(TestEnvironment::makeFolder("sync-library") + "/家庭影院"));
        // The phones have to be in the settings by now, since the list is built from them, and the
        // server in turn needs the list.
        devices = std::make_unique<PairedDevices>(defaults);
        server = std::make_unique<SyncServer>(library, *devices, defaults);
    }

    // A missing item gives a text with its name in it instead of a crash, so the failed comparison
    // says which item was not found.
    QString textOf(const QString &name) const
    {
        QQuickItem *item = screen.find(name);
        return item ? item->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
};

TEST_F(SyncScreens, TheLinkReadsOffThenTheCountThenSyncing)
{
    pair(true);
    QQuickItem *link = screen.showComponent(QStringLiteral("SyncLink"), {{"server", QVariant::fromValue<QObject *>(server.get())},
                                                                         {"width", 200}},
                                            QSize(240, 60));
    ASSERT_TRUE(link);
    screen.grab(QStringLiteral("off"));
    EXPECT_EQ(textOf("syncLinkStatus"), QStringLiteral("关"));
    EXPECT_EQ(textOf("syncLinkTitle"), QStringLiteral("iPhone 同步"));
    // Counts painted pixels near the text colour, because a text property can be right while
    // nothing legible is drawn.
    EXPECT_GT(screen.countPixels(screen.sceneRect("syncLinkTitle"), Darkroom::text(), 60), 20);
    server->setEnabled(true);
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("connected"));
    EXPECT_EQ(textOf("syncLinkStatus"), QStringLiteral("2 台"));
    EXPECT_TRUE(screen.pixelNear(screen.centreOf("syncLinkDot"), Darkroom::green(), 30));
    // Stamped with the current time, since only a request less than ten seconds old counts as
    // syncing. The phone is one of the two stored ones.
    server->noteVideoRequest(QUuid(QStringLiteral("11111111-2222-3333-4444-555555555555")),
                             {QDateTime::currentDateTimeUtc(), true});
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("syncing"));
    EXPECT_EQ(textOf("syncLinkStatus"), QStringLiteral("同步中"));
    EXPECT_GT(screen.countPixels(screen.sceneRect("syncLinkStatus"), Darkroom::amberSoft(), 40), 10);
}

TEST_F(SyncScreens, AClickOpensThePopoverBesideTheLinkAndEscapeClosesIt)
{
    pair(true);
    QQuickItem *placed = screen.showQml(R"(
        Item {
            id: page
            required property SyncServer server
            width: 600; height: 460
            SyncLink { objectName: "link"; x: 16; y: 200; width: 200; server: page.server }
        })", {{"server", QVariant::fromValue<QObject *>(server.get())}}, QSize(600, 460));
    ASSERT_TRUE(placed);
    QQuickItem *link = screen.find("link");
    ASSERT_TRUE(link);
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("closed"));
    // With the link at 16, 200 this is the point 136, 204: inside the link but clear of its text,
    // so its colour shows the background. It matches the page while the link is closed and must
    // differ once the popover is open.
    const QPointF gap = screen.sceneRect(link).topLeft() + QPointF(120, 4); // between title and dot
    EXPECT_TRUE(screen.pixelNear(gap, Darkroom::base(), 3));

    handClick(screen.window(), screen.sceneRect(link).center().toPoint());
    // The popover may not exist before it is first opened, so the condition looks for the item
    // before asking whether it is visible.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("syncPopover") && screen.find("syncPopover")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("open"));
    // To the right of the link, and the link stays highlighted while it is open.
    EXPECT_GE(screen.sceneRect("syncPopover").left(), screen.sceneRect(link).right());
    EXPECT_FALSE(screen.pixelNear(gap, Darkroom::base(), 3));

    // Qt Quick gives an item active focus only in an active window, so the window is activated
    // before Escape is sent.
    ASSERT_TRUE(screen.activate());
    QTest::keyClick(screen.window(), Qt::Key_Escape);
    // Both a destroyed and a hidden popover count as closed.
    ASSERT_TRUE(screen.waitUntil([&] { return !screen.find("syncPopover") || !screen.find("syncPopover")->isVisible(); }));
    // The link's model has to agree that it is closed; otherwise the next click would toggle the
    // wrong way.
    EXPECT_FALSE(link->property("model").value<QObject *>()->property("isOpen").toBool());
}

// One walk through the popover's states: off, devices, confirm, request, waiting. Each step starts
// from what the one before it left, so steps cannot be reordered or dropped alone.
TEST_F(SyncScreens, ThePopoversScreens)
{
    pair(true);
    QQuickItem *popover = screen.showComponent(QStringLiteral("SyncPopover"),
                                               {{"server", QVariant::fromValue<QObject *>(server.get())}, {"locale", "zh_CN"}},
                                               QSize(360, 480));
    ASSERT_TRUE(popover);
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("off"));
    EXPECT_EQ(screen.sceneRect(popover).width(), 300);
    EXPECT_TRUE(textOf("syncSubtitle").startsWith(QStringLiteral("打开后")));

    // The switch turns sharing on: the list, the later pairing first, names as plain text.
    handClick(screen.window(), screen.centreOf("syncSwitch").toPoint());
    ASSERT_TRUE(server->isEnabled());
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("devices"));
    // Row 0 is the phone paired on 5 March although it is stored second, and row 1 is the one
    // paired on 1 March.
    EXPECT_EQ(textOf("syncDeviceName0"), QStringLiteral("<b>工作机</b>evil"));
    EXPECT_EQ(textOf("syncDeviceStatus0"), QStringLiteral("还没同步过 · 3月5日配对"));
    EXPECT_EQ(textOf("syncDeviceStatus1"), QStringLiteral("2小时前同步 · 3月1日配对"));

    // "移除" asks first; the second "移除" forgets the phone.
    handClick(screen.window(), screen.centreOf("syncRemove1").toPoint());
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("syncConfirmRemove1") && screen.find("syncConfirmRemove1")->isVisible(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("confirm"));
    // The confirmation's tint keeps inside the list's rounded corner.
    const QRectF list = screen.sceneRect("syncDeviceList");
    // Row 1 is the last row, so its confirmation reaches the bottom of the list. The pixel half a
    // step inside the corner must still have the colour of the surface behind the list.
    EXPECT_TRUE(screen.pixelNear(list.bottomLeft() + QPointF(0.5, -0.5), Darkroom::raised(), 5));
    handClick(screen.window(), screen.centreOf("syncConfirmRemove1").toPoint());
    // The removal is awaited in the device list itself, not only on the screen.
    ASSERT_TRUE(screen.waitUntil([&] { return devices->count() == 1; }));

    // The request is shown in place of the list. The code is passed as "0042" and displayed with
    // blanks between the digits.
    server->presentPairingRequest({QUuid::createUuid(), QStringLiteral("小李的 iPhone"), QStringLiteral("0042")}, [](bool) {});
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("request"));
    EXPECT_EQ(textOf("syncRequestCode"), QStringLiteral("0 0 4 2"));
    EXPECT_EQ(textOf("syncRequestTitle"), QStringLiteral("「小李的 iPhone」想同步这个影视库"));
    handClick(screen.window(), screen.centreOf("syncRefuse").toPoint());
    EXPECT_FALSE(server->hasPairingRequest());

    // One phone is left after the removal above, so first() is valid here and forgetting it
    // empties the list. Sharing stays on, which leads to the waiting screen.
    server->forgetDevice(devices->devices().first().id);
    ASSERT_TRUE(screen.settle());
    screen.grab(QStringLiteral("waiting"));
    EXPECT_EQ(screen.find("syncDeviceList")->isVisible(), false);
}

} // namespace
} // namespace pelko::test
