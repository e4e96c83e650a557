// The browser page of the library window as the program makes it: the whole environment with
// its web profile, the router's window, the real web engine drawing loopback "sites" (every
// host name resolves to 127.0.0.1 inside the engine). Driven by hand and keys.
#include "AppMenuCommands.h"
#include "QuickWebView.h"
#include "WindowRouter.h"
#include "browser/BrowserModel.h"
#include "common/Darkroom.h"
#include "library/ExportActions.h"
#include "library/LibraryService.h"
#include "library/LibraryTestSupport.h"
#include "online/WebProfile.h"
#include "pipeline/PipelineCoordinator.h"
#include "pipeline/PipelineJob.h"
#include "platform/KeychainStore.h"
#include "process/ToolManager.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "shell/AppNavigation.h"
#include "support/FakeExecutable.h"
#include "support/FocusWalk.h"
#include "support/HandInput.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/ScreenshotHarness.h"
#include "support/TabWalk.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <signal.h>

#include <string_view>

namespace pelko::test {
namespace {

// Read by the web engine when it starts, after main() begins.
const bool resolverMapped = [] {
    // This has to be in the environment before the engine starts, so it runs as the initialiser of
    // a namespace-scope constant, ahead of main(). It lets one loopback server play many sites:
    // shop.test and next.test are different hosts to the engine, though both reach the same port.
    // The mapping holds inside the engine alone; other programs resolve names as usual.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * 127.0.0.1\"");
    return true;
}();

// Keys as a person types them, one after another.
void typeText(QWindow *window, const QString &text)
{
    // Each character is sent as Latin-1, where anything outside that range turns into zero.
    // Addresses and plain answers can be typed this way, Chinese text cannot.
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The charset stands both in the markup and in the header, so Chinese text in a body or script is
// read as UTF-8. The body goes in unescaped, which lets tests pass scripts and forms.
HttpResponse html(const QByteArray &body, int status = 200)
{
    return HttpResponse::text(status, "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>",
                              "text/html; charset=utf-8");
}

// Runs the real program environment against one loopback server. SetUp builds from the ground up:
// settings, environment, router, menu commands, and last the factory for web views. Members are
// destroyed in reverse order of declaration, so the window goes first, then commands and router,
// then the environment, and after it the settings and keychain it was built with. Moving a member
// changes that order. A test sets its routes on `site`, calls showBrowser and then acts through
// keys, clicks and named items.
class BrowserWindow : public ::testing::Test {
protected:
    LoopbackServer site;
    std::unique_ptr<UserDefaults> defaults;
    InMemoryKeychain keychain;
    std::unique_ptr<AppEnvironment> environment;
    std::unique_ptr<WindowRouter> router;
    std::unique_ptr<AppMenuCommands> commands;
    ScreenshotHarness screen; // last: its window goes before the objects it binds to

    void SetUp() override
    {
        ASSERT_TRUE(resolverMapped);
        // Tool installs and filter lists meet a closed port, as an unreachable site.
        for (const char *name : {"PELKO_RELEASE_HOST", "PELKO_RELEASE_API_HOST", "PELKO_FILTER_LISTS_BASE"})
            qputenv(name, "http://127.0.0.1:9");
        // The library and the settings file that names it are made before the settings are opened,
        // so the environment starts with onboarding done and this library as the current one.
        const QString root = LibraryService::create(TestEnvironment::makeFolder("shelf") + "/影片");
        const QString settingsPath = TestEnvironment::makeFolder("config") + "/settings.json";
        writeFile(settingsPath, QJsonDocument(QJsonObject{{"currentLibraryPath", root}, {"hasCompletedOnboarding", true},
                                                          {"recentLibraryPaths", QJsonArray{root}}})
                                    .toJson());
        defaults = std::make_unique<UserDefaults>(settingsPath);
        environment = std::make_unique<AppEnvironment>(*defaults, keychain);
        ASSERT_NE(environment->webProfile(), nullptr) << "the program's web profile";
        // The library's first load is waited for, so that tests do not begin while its items are
        // still being read.
        await(environment->library().waitForReload());
        router = std::make_unique<WindowRouter>(screen.engine());
        commands = std::make_unique<AppMenuCommands>(environment->navigation(), environment->library(),
                                                     environment->updater(), *router);
        WebProfile *profile = environment->webProfile();
        // Replaces the browser's view factory before any page is opened, so that its views are
        // made with the harness's QML engine, the one that also runs the window. The profile
        // object is asked for through a callback rather than fetched here.
        browser().setViewFactory(QuickWebView::factory(screen.engine(), [profile] { return profile->profileObject(); }));
    }

    BrowserModel &browser() const { return environment->browser(); }

    QString address(const char *host, const char *path) const
    {
        return QStringLiteral("http://%1:%2%3").arg(QLatin1String(host)).arg(site.port()).arg(QLatin1String(path));
    }

    // The library window at `size`, on its browser page.
    bool showBrowser(QSize size)
    {
        // The window gets the environment's own objects plus the two made in SetUp, as QML finds
        // them by these names. Failures are returned as false instead of asserted, so the calling
        // test stops at its own line.
        QVariantMap objects = environment->viewObjects();
        objects.insert("commands", QVariant::fromValue<QObject *>(commands.get()));
        objects.insert("router", QVariant::fromValue<QObject *>(router.get()));
        if (!screen.showWindow(QUrl("qrc:/Pelko/Ui/Main.qml"), objects, size) || !screen.activate())
            return false;
        // The environment outlives a closed window, so a later window in the same test may come up
        // with the browser page already there; the sidebar is used only when it is not.
        if (!screen.find("browserPage")) {
            QQuickItem *row = nullptr;
            screen.waitUntil([&] {
                // The row is found by its title, not by a fixed number, so a change in the
                // sidebar's order does not matter as long as the row is among the first twelve.
                // Rows may appear late, so the search is repeated until one matches.
                for (int i = 0; i < 12 && !row; ++i) {
                    QQuickItem *candidate = screen.find(QString("sidebarRow%1").arg(i));
                    if (candidate && candidate->property("title").toString() == QString::fromUtf8("浏览"))
                        row = candidate;
                }
                return row != nullptr;
            });
            if (!row || !handClick(row))
                return false;
        }
        return screen.waitUntil([&] { return screen.find("browserAddress") != nullptr; });
    }

    // Ctrl+L, the address typed key by key, Return; true once the page has loaded.
    bool typeAddress(const QString &text)
    {
        // The keys go to whatever has the focus, so the shortcut has to put it in the address
        // field first. The result needs the browser to end on exactly the typed address. Pages
        // that stay loading, or that ask something before they go, are therefore typed without
        // this helper.
        QTest::keyClick(screen.window(), Qt::Key_L, Qt::ControlModifier);
        typeText(screen.window(), text);
        QTest::keyClick(screen.window(), Qt::Key_Return);
        return loaded(text);
    }

    // Both halves are needed: the address can be set while the page is still coming, and a browser
    // at rest may simply not have started yet. When the expected page is already shown, the
    // condition holds at once, so this does not prove that a page was loaded again.
    bool loaded(const QString &page)
    {
        return screen.waitUntil([&] { return browser().url() == QUrl(page) && !browser().isLoading(); }, 30000)
            && screen.settle();
    }

    // The field is used without a check for null, so call this only after showBrowser has
    // succeeded.
    QString fieldText() const { return screen.find("browserAddress")->property("text").toString(); }

    // A point of the page's content area well away from its text.
    QPointF pageGround() const
    {
        // The middle of the width, 40 pixels above the lower edge: a host from (200, 50) with size
        // 1000 × 800 gives the point (700, 810). The test pages keep their text at the top.
        const QRectF host = screen.sceneRect("browserWebHost");
        return {host.center().x(), host.bottom() - 40};
    }
};

TEST_F(BrowserWindow, TypingInTheAddressFieldIsNotUndoneByAPageThatChangesItsAddress)
{
    // replaceState changes the address without loading anything, so the browser reports a new
    // address about every 700 ms while the page itself stays the same.
    site.route("/ticking", html("<p>ticking</p><script>let n = 0;"
                                "setInterval(() => history.replaceState(null, '', '/ticking?t=' + (++n)), 700);</script>"));
    site.route("/next", html("<p>next</p>"));
    ASSERT_TRUE(showBrowser(QSize(1600, 1000)));
    ASSERT_TRUE(typeAddress(address("clock.test", "/ticking")));

    QTest::keyClick(screen.window(), Qt::Key_L, Qt::ControlModifier);
    const QString typed = address("next.test", "/next");
    typeText(screen.window(), typed.left(12));
    // The page changes its address twice while the field has the focus.
    QSignalSpy changes(&browser(), &BrowserModel::urlChanged);
    // The spy is made after the typing, so earlier changes do not count, and each wait needs a
    // change of its own.
    ASSERT_TRUE(changes.wait(5000) && changes.wait(5000));
    EXPECT_EQ(fieldText(), typed.left(12));
    typeText(screen.window(), typed.mid(12));
    // One more change is let through with the whole address typed, before Return, as a field
    // overwritten at that moment would send the wrong address.
    ASSERT_TRUE(changes.wait(5000));
    EXPECT_EQ(fieldText(), typed);
    QTest::keyClick(screen.window(), Qt::Key_Return);
    ASSERT_TRUE(loaded(typed));
    // Out of the field, it follows the page again, in its short form.
    EXPECT_EQ(fieldText(), QStringLiteral("next.test:%1/next").arg(site.port()));
}

// Like every browser, the page's ground is white where a page sets no colours of its own.
TEST_F(BrowserWindow, PagesWithoutColoursOfTheirOwnAreDrawnOnWhite)
{
    site.route("/plain", HttpResponse::text(200, "<html><body><h1>Plain page</h1><p>No style at all.</p></body></html>",
                                            "text/html"));
    site.route("/files/", HttpResponse::text(200, "<html><head><title>Directory listing for /files/</title></head><body>"
                                                  "<h1>Directory listing for /files/</h1><hr><ul><li><a href=\"a.mp4\">a.mp4</a></li>"
                                                  "</ul><hr></body></html>", "text/html"));
    // Any path without a route gets this error page, which also has no colours; /dead-link below
    // reaches it.
    site.setFallback([](const HttpRequest &) {
        return HttpResponse::text(404, "<!DOCTYPE HTML><html><head><title>Error response</title></head><body>"
                                       "<h1>Error response</h1><p>Error code: 404</p><p>Message: File not found.</p></body></html>",
                                  "text/html;charset=utf-8");
    });
    struct Case {
        const char *name;
        const char *path;
    };
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ASSERT_TRUE(showBrowser(size));
        for (const Case &c : {Case{"plain", "/plain"}, Case{"listing", "/files/"}, Case{"404", "/dead-link"}}) {
            ASSERT_TRUE(typeAddress(address("plain.test", c.path))) << c.name;
            // A page can finish loading before it is painted, so every round takes a new picture
            // and then looks at the ground. The test goes on as soon as the ground is within 8 of
            // white.
            ASSERT_TRUE(screen.waitUntil([&] {
                screen.grab(QString("%1_%2x%3").arg(c.name).arg(size.width()).arg(size.height()));
                return screen.pixelNear(pageGround(), Qt::white, 8);
            })) << c.name << " at " << size.width() << "x" << size.height() << ": " << screen.pixel(pageGround()).name().toStdString();
            // The text is there, dark on the light ground.
            EXPECT_GT(screen.countPixels(screen.sceneRect("browserWebHost"), Qt::black, 60), 50) << c.name;
        }
    }
}

TEST_F(BrowserWindow, APopUpOpenedIntoTheViewCarriesItsOpenerAsRefererAndBackReturnsToIt)
{
    // The button is fixed to the page's top left corner at 400 × 200, so a click 100 pixels in
    // from that corner hits it at any window size and without knowing the page's layout.
    site.route("/shop", html("<button id=b style=\"position:fixed;left:0;top:0;width:400px;height:200px\" "
                             "onclick=\"window.open('/item?x=1')\">open</button>"));
    site.route("/item", html("<p>item</p>"));
    ASSERT_TRUE(showBrowser(QSize(1600, 1000)));
    const QString shop = address("shop.test", "/shop");
    ASSERT_TRUE(typeAddress(shop));
    const QRectF page = screen.sceneRect("browserWebHost");
    handClick(screen.window(), page.topLeft() + QPointF(100, 100));
    const QString item = address("shop.test", "/item?x=1");
    ASSERT_TRUE(loaded(item));
    const QList<HttpRequest> asked = site.requestsTo("/item");
    // Exactly one request: a pop-up loaded once to find its address and again to show it would
    // come to two.
    ASSERT_EQ(asked.size(), 1);
    // Opener and pop-up share host and port, so the engine sends the opener's whole address and
    // not just its origin.
    EXPECT_EQ(asked.first().header("referer"), shop.toUtf8());
    // The pop-up is the next page of the one view: back returns to its opener.
    ASSERT_TRUE(handClick(screen.find("browserBack")));
    EXPECT_TRUE(loaded(shop));
}

TEST_F(BrowserWindow, TheDownloadMenuOffersEachVideoOnceAndTheKeysReachDownloadAll)
{
    // The same film is served under three addresses, so the videos differ by address alone, and
    // each must still appear in the menu once.
    const QByteArray film = readFile(MediaFixtures::path(MediaFixtures::Kind::SilentVideo));
    for (const char *name : {"/a.mp4", "/b.mp4", "/c.mp4"})
        site.route(name, HttpResponse::file(film, "video/mp4"));
    site.route("/three", html("<h1>Three videos</h1><video src=\"a.mp4\"></video><video src=\"b.mp4\"></video>"
                              "<video src=\"c.mp4\"></video>"));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ASSERT_TRUE(showBrowser(size));
        const QString page = address("videos.test", "/three");
        ASSERT_TRUE(typeAddress(page));
        ASSERT_TRUE(screen.waitUntil([&] { return browser().foundCount() == 3; }, 30000)) << browser().foundCount();
        QQuickItem *pill = screen.find("browserDownloadSeveral");
        ASSERT_TRUE(screen.waitUntil([&] { return pill->isVisible(); }));
        ASSERT_TRUE(handClick(pill));
        ASSERT_TRUE(screen.waitUntil([&] {
            QQuickItem *menu = screen.find("downloadMenuAll");
            return menu && menu->isVisible();
        }));
        ASSERT_TRUE(screen.settle());
        screen.grab(QString("menu_%1x%2").arg(size.width()).arg(size.height()));
        // The spy is made before the keys are sent, because the hand-over may happen while Return
        // is still being handled.
        QSignalSpy handed(&environment->navigation(), &AppNavigation::pendingDownloadChanged);
        // Down through the three rows to "全部下载", and Return takes it.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(screen.window(), Qt::Key_Down);
        QTest::keyClick(screen.window(), Qt::Key_Return);
        // If the signal has already come, waiting for another would run into the timeout; hence
        // the count is looked at first.
        ASSERT_TRUE(handed.count() > 0 || handed.wait(5000));
        EXPECT_EQ(environment->navigation().pendingDownload(),
                  (QStringList{address("videos.test", "/a.mp4"), address("videos.test", "/b.mp4"), address("videos.test", "/c.mp4")}));
        // The navigation is shared by both window sizes. Clearing the list makes the next round
        // start empty, so its signal and addresses are its own.
        environment->navigation().setPendingDownload({});
        screen.window()->close();
    }
}

TEST_F(BrowserWindow, AStartedDownloadHasItsGreenCheckAndTheStopCrossIsInTheSecondaryTextColour)
{
    // A page that keeps loading while its reload button is the stop button.
    HttpResponse slow = html("<p>slow</p>");
    // The answer is held back for 20 seconds, which leaves time to photograph the stop button and
    // press it. The address is typed step by step here because typeAddress would wait for the page
    // to finish.
    slow.delayMs = 20000;
    site.route("/slow", slow);
    site.route("/watch", html("<p>watch</p>"));
    ASSERT_TRUE(showBrowser(QSize(1600, 1000)));
    QTest::keyClick(screen.window(), Qt::Key_L, Qt::ControlModifier);
    typeText(screen.window(), address("slow.test", "/slow"));
    QTest::keyClick(screen.window(), Qt::Key_Return);
    ASSERT_TRUE(screen.waitUntil([&] { return browser().isLoading(); }));
    ASSERT_TRUE(screen.settle());
    screen.grab("stop");
    const QRectF stop = screen.sceneRect("browserReload");
    // Two checks belong together: no pixel near the red, and more than four near the secondary
    // text colour. The first alone would also pass with no cross drawn at all.
    EXPECT_EQ(screen.countPixels(stop, QColor("#da4453"), 40), 0) << "no red cross";
    EXPECT_GT(screen.countPixels(stop, Darkroom::textSecondary(), 40), 4);
    ASSERT_TRUE(handClick(screen.find("browserReload")));
    ASSERT_TRUE(screen.waitUntil([&] { return !browser().isLoading(); }));

    // A video page whose one video already has a job, which stays on its way: the real yt-dlp
    // would fail at once here, and a failed download of a link leaves the list for the browser.
    FakeExecutable ytDlp(QStringLiteral("yt-dlp"));
    // The script answers --version at once, so the tool counts as usable, and any other call
    // sleeps for a minute, which keeps the job active during the test. With exec the sleep takes
    // the shell's place, so ending the process leaves no child behind.
    ytDlp.runs(QStringLiteral("case \"$1\" in --version) echo 2023.03.04; exit 0;; esac\nexec sleep 60"));
    environment->settings().setCustomYtDlpPath(ytDlp.write());
    // The host name makes this a known video page, while the engine's mapping brings it to the
    // loopback server. The job is given exactly the same address, port included, as the offer must
    // recognise the page's video as the one on its way.
    const QString watch = QStringLiteral("http://www.youtube.com:%1/watch?v=abc").arg(site.port());
    DownloadRequest request;
    request.url = watch;
    environment->pipeline().add(std::make_shared<PipelineJob>(watch, QList<PipelineStep>{steps::Download{request}}));
    ASSERT_TRUE(typeAddress(watch));
    QQuickItem *check = nullptr;
    ASSERT_TRUE(screen.waitUntil([&] {
        check = screen.find("browserNoticeCheck");
        return check && check->isVisible();
    }));
    ASSERT_TRUE(screen.settle());
    screen.grab("started");
    // Its thin strokes blend with the ground: green stands out from red and blue.
    int green = 0;
    // The mark's rectangle is widened to whole pixels. QRect's right and bottom are the last
    // pixels inside it, so the loops include them, and the added 0.5 aims at a pixel's middle.
    const QRect mark = screen.sceneRect(check).toAlignedRect();
    for (int x = mark.left(); x <= mark.right(); ++x) {
        for (int y = mark.top(); y <= mark.bottom(); ++y) {
            const QColor c = screen.pixel(QPointF(x + 0.5, y + 0.5));
            // A pixel counts when its green is more than 25 above both other channels: (60, 140,
            // 80) leads by 60 and counts, while a greyish (120, 130, 125) leads by 5 and does not.
            // The comparison adds 1 or 0.
            green += c.green() - std::max(c.red(), c.blue()) > 25;
        }
    }
    EXPECT_GT(green, 4) << "the green check mark";
}


// Kills the web engine's render processes of this test (descendants of it, by their ids), as
// the system does to one that runs out of memory. The number killed.
int killRenderProcesses()
{
    // First the parent of every process is read from /proc, then each process is followed upwards
    // through that map. Gathering all of them first is needed because the render processes may be
    // grandchildren of this program.
    QHash<qint64, qint64> parents;
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        QFile stat("/proc/" + entry + "/stat");
        // Entries that are not process numbers are passed over, and so is a process that ended
        // between the listing and the opening.
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // In a stat line the process name stands in brackets and may itself hold blanks or
        // brackets, so the split starts after the last one. "412 (web (x)) S 97 …" leaves "S 97
        // …", where field 1 is the parent, 97.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            parents.insert(pid, fields[1].toLongLong());
    }
    const auto descends = [&](qint64 pid) {
        // An unknown process has the parent 0 in the map, so the climb ends there or at process 1.
        // Only a chain that passes through this program counts, which spares browsers and other
        // test runs on the same machine.
        for (qint64 up = parents.value(pid); up > 1; up = parents.value(up)) {
            if (up == QCoreApplication::applicationPid())
                return true;
        }
        return false;
    };
    int killed = 0;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        QFile cmdline(QString("/proc/%1/cmdline").arg(it.key()));
        // The engine starts its helpers with their kind on the command line; the check picks the
        // page renderers and leaves the others running. A process already gone cannot be opened
        // and is skipped.
        if (descends(it.key()) && cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("--type=renderer"))
            killed += ::kill(pid_t(it.key()), SIGKILL) == 0;
    }
    return killed;
}

// An item that does not exist counts as not visible, so this can be polled before the QML has
// created it. A hidden parent also makes the answer false.
bool visibleItem(const ScreenshotHarness &screen, const char *name)
{
    QQuickItem *item = screen.find(QString::fromLatin1(name));
    return item && item->isVisible();
}

// A missing item gives an empty text. A comparison with a real text then fails with a message
// instead of crashing, but an empty result does not show that the item exists.
QString itemText(const ScreenshotHarness &screen, const char *name)
{
    QQuickItem *item = screen.find(QString::fromLatin1(name));
    return item ? item->property("text").toString() : QString();
}

// A page that opens windows by itself as it loads stays the page the user typed; the last of
// its pop-ups waits behind a quiet notice, from which it still opens.
TEST_F(BrowserWindow, PopUpsAPageOpensByItselfAreHeldBackBehindANotice)
{
    // The script runs while the page loads, with no click before it, and asks for twenty windows,
    // each with its own number so that the one kept can be told from the rest.
    site.route("/pushy", html("<p>pushy</p><script>for (let n = 1; n <= 20; ++n) window.open('/pop?n=' + n);</script>"));
    site.route("/pop", html("<p>pop</p>"));
    ASSERT_TRUE(showBrowser(QSize(1600, 1000)));
    const QString pushy = address("pushy.test", "/pushy");
    // Typed without typeAddress: if a pop-up took the page's place, its wait would run to the full
    // 30 seconds. The condition below ends on either outcome, and the checks after it tell which
    // one came.
    QTest::keyClick(screen.window(), Qt::Key_L, Qt::ControlModifier);
    typeText(screen.window(), pushy);
    QTest::keyClick(screen.window(), Qt::Key_Return);
    // Either the notice comes, or (as it was) the page gives way to its pop-ups.
    ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "browserPopupNotice") || !site.requestsTo("/pop").isEmpty(); },
                                 30000));
    ASSERT_TRUE(loaded(pushy));
    EXPECT_TRUE(site.requestsTo("/pop").isEmpty()) << "no pop-up loaded";
    EXPECT_EQ(browser().url(), QUrl(pushy));
    // The address alone would not show a pop-up that was loaded and left again; a history with
    // nothing to go back to does.
    EXPECT_FALSE(browser().existingWebView()->canGoBack()) << "nothing came in front of the typed page";
    ASSERT_TRUE(visibleItem(screen, "browserPopupNotice"));
    EXPECT_EQ(itemText(screen, "browserPopupNotice"), QString::fromUtf8("已阻止弹出窗口"));
    screen.grab("popup_blocked");

    // The notice sits beside the download offer, which changes width while the page is
    // searched: the hand clicks once the offer has settled, as a person aims at a still link.
    ASSERT_TRUE(screen.waitUntil([&] { return browser().detectionKind() != QLatin1String("searching"); }, 30000));
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen.find("browserOpenPopup")));
    // The twentieth and last window asked for is the one the notice keeps.
    const QString last = address("pushy.test", "/pop?n=20");
    ASSERT_TRUE(loaded(last));
    // One request in all: opening the kept pop-up does not release the other nineteen.
    EXPECT_EQ(site.requestsTo("/pop").size(), 1);
    EXPECT_FALSE(visibleItem(screen, "browserPopupNotice"));
    ASSERT_TRUE(handClick(screen.find("browserBack")));
    EXPECT_TRUE(loaded(pushy));
}

// The address typed into the field by a hand: a click on it, all selected, the keys, Return.
void typeIntoAddress(ScreenshotHarness &screen, const QString &text)
{
    // Unlike typeAddress this reaches the field by mouse and does not wait for the page, so it
    // suits pages that put up a sheet. Ctrl+A makes the new text replace the old one.
    handClick(screen.find("browserAddress"));
    QTest::keyClick(screen.window(), Qt::Key_A, Qt::ControlModifier);
    typeText(screen.window(), text);
    QTest::keyClick(screen.window(), Qt::Key_Return);
}

// All three have to hold, since one sheet serves several questions: the item exists, it is
// visible, and its title is the expected one. A sheet left from an earlier question is not taken
// for the new one.
bool sheetShows(const ScreenshotHarness &screen, const QString &title)
{
    QQuickItem *sheet = screen.find("pageDialog");
    return sheet && sheet->isVisible() && itemText(screen, "pageDialogTitle") == title;
}

// The script's answer comes later through a callback, so the harness keeps the event loop running
// until it has arrived. A script without a result gives an empty title. There must be a web view
// already.
QString pageTitle(BrowserModel &browser, ScreenshotHarness &screen)
{
    std::optional<QVariant> title;
    bool done = false;
    browser.existingWebView()->runScript("document.title", [&](std::optional<QVariant> value) {
        title = std::move(value);
        done = true;
    });
    screen.waitUntil([&] { return done; });
    return title ? title->toString() : QString();
}

// A page that asks before it is left: the sheet asks "离开此网页？"; 留下 keeps the page with
// the toolbar at rest, 离开 goes to the typed address.
TEST_F(BrowserWindow, APageThatAsksBeforeItIsLeftCanAlwaysBeLeft)
{
    // The handler asks for confirmation on every attempt to leave. The large text area gives the
    // click below something to land on.
    site.route("/draft", html("<textarea style=\"width:600px;height:300px\"></textarea>"
                              "<script>addEventListener('beforeunload', (e) => { e.preventDefault(); e.returnValue = ''; })</script>"));
    site.route("/next", html("<p>next</p>"));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(showBrowser(size));
        const QString draft = address("draft.test", "/draft");
        ASSERT_TRUE(typeAddress(draft));
        // A click on the page: the page may now ask before it goes.
        handClick(screen.window(), screen.sceneRect("browserWebHost").topLeft() + QPointF(100, 100));
        const QString next = address("next.test", "/next");
        typeIntoAddress(screen, next);
        ASSERT_TRUE(screen.waitUntil([&] { return sheetShows(screen, QString::fromUtf8("离开此网页？")); }, 30000));
        EXPECT_EQ(itemText(screen, "pageDialogConfirm"), QString::fromUtf8("离开"));
        EXPECT_EQ(itemText(screen, "pageDialogCancel"), QString::fromUtf8("留下"));
        ASSERT_TRUE(screen.settle());
        screen.grab("leave_" + suffix);

        // Staying must also end the load that was begun: the toolbar comes to rest and the address
        // is the draft's again, not the one just typed.
        ASSERT_TRUE(handClick(screen.find("pageDialogCancel")));
        ASSERT_TRUE(screen.waitUntil([&] { return !visibleItem(screen, "pageDialog") && !browser().isLoading(); }))
            << "the toolbar comes to rest on the page that stayed";
        EXPECT_EQ(browser().url(), QUrl(draft));

        // The same address is typed a second time, which shows that staying once does not stop the
        // page from asking again or the user from leaving.
        typeIntoAddress(screen, next);
        ASSERT_TRUE(screen.waitUntil([&] { return sheetShows(screen, QString::fromUtf8("离开此网页？")); }, 30000));
        // The hand aims at the sheet once it is drawn.
        ASSERT_TRUE(screen.settle());
        ASSERT_TRUE(handClick(screen.find("pageDialogConfirm")));
        EXPECT_TRUE(loaded(next));
        EXPECT_FALSE(visibleItem(screen, "pageDialog"));
        screen.window()->close();
    }
}

// A prompt takes the typed answer and Return; a page that asks in a loop is silenced from its
// second question and the tab goes on to the next address.
TEST_F(BrowserWindow, APromptIsAnsweredByKeysAndAQuestionLoopIsSilenced)
{
    // prompt() holds the script until it is answered, and the answer then goes into the title,
    // where the test can read it. The timer lets the page finish its markup before the question
    // comes.
    site.route("/prompt", html("<script>setTimeout(() => { document.title = 'got:' + prompt('几个？', '7') }, 0)</script>"));
    // This loop has no end of its own: each answer brings the next question at once, with a higher
    // number.
    site.route("/loop", html("<script>setTimeout(() => { let n = 0; while (true) confirm('再来一次？' + (++n)); }, 0)</script>"));
    site.route("/next", html("<p>next</p>"));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        const QString suffix = QString("%1x%2").arg(size.width()).arg(size.height());
        ASSERT_TRUE(showBrowser(size));
        const QString prompt = address("ask.test", "/prompt");
        typeIntoAddress(screen, prompt);
        // The sheet's title names the asking host and its port, so the page cannot pass its
        // question off as the program's.
        const QString title = QStringLiteral("ask.test:%1 显示").arg(site.port());
        ASSERT_TRUE(screen.waitUntil([&] { return sheetShows(screen, title); }, 30000));
        QQuickItem *field = screen.find("pageDialogText");
        ASSERT_TRUE(screen.waitUntil([&] { return field->hasActiveFocus(); })) << "the answer takes the keys";
        EXPECT_EQ(field->property("text").toString(), "7");
        ASSERT_TRUE(screen.settle());
        screen.grab("prompt_" + suffix);
        typeText(screen.window(), "42"); // over the selected default
        QTest::keyClick(screen.window(), Qt::Key_Return);
        // The title is asked for repeatedly because the page's script goes on only after the
        // answer has reached it. If the keys had been added to the default 7 instead of replacing
        // it, the title would not be "got:42".
        EXPECT_TRUE(screen.waitUntil([&] { return pageTitle(browser(), screen) == "got:42"; }));

        typeIntoAddress(screen, address("loop.test", "/loop"));
        ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "pageDialog"); }, 30000));
        // The first question offers no way to silence the page. Escape answers it, and the second
        // question, which follows from the loop, has to bring the button.
        EXPECT_FALSE(visibleItem(screen, "pageDialogSilence"));
        QTest::keyClick(screen.window(), Qt::Key_Escape);
        ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "pageDialogSilence"); }));
        EXPECT_EQ(itemText(screen, "pageDialogSilence"), QString::fromUtf8("不再显示此网页的对话框"));
        ASSERT_TRUE(screen.settle());
        screen.grab("loop_" + suffix);
        ASSERT_TRUE(handClick(screen.find("pageDialogSilence")));
        // Silencing alone does not answer the open question, so it is also cancelled. From then on
        // no sheet may come, although the page goes on asking.
        ASSERT_TRUE(handClick(screen.find("pageDialogCancel")));
        EXPECT_TRUE(screen.waitUntil([&] { return !visibleItem(screen, "pageDialog"); }));
        const QString next = address("next.test", "/next");
        // The page's endless loop is still the page being left here, so this load shows that a
        // silenced page cannot hold the tab.
        typeIntoAddress(screen, next);
        EXPECT_TRUE(loaded(next));
        screen.window()->close();
    }
}

// A site behind Basic sign-in: the sheet names host and realm, asks again after a wrong
// password and lets the right one in.
TEST_F(BrowserWindow, ASignInSheetLetsTheUserIntoASiteBehindBasicSignIn)
{
    // The server compares the whole header with the encoded "ann:secret". The first request, which
    // has no credentials, and the one with the wrong password both get a 401 naming the realm, and
    // each of these brings up the sheet.
    site.route("/private", [](const HttpRequest &request) {
        if (request.header("authorization") == "Basic " + QByteArray("ann:secret").toBase64())
            return html("<h1>welcome</h1>");
        return HttpResponse::text(401, "<p>401 Unauthorized</p>", "text/html")
            .withHeader("WWW-Authenticate", "Basic realm=\"Staff only\"");
    });
    ASSERT_TRUE(showBrowser(QSize(960, 600)));
    const QString page = address("intranet.test", "/private");
    typeIntoAddress(screen, page);
    ASSERT_TRUE(screen.waitUntil([&] { return sheetShows(screen, QString::fromUtf8("登录")); }, 30000));
    EXPECT_EQ(itemText(screen, "pageDialogMessage"),
              QString::fromUtf8("“intranet.test:%1”要求输入用户名和密码（Staff only）。").arg(site.port()));
    // The keys are sent only once the name field has the focus, or the first letters would be
    // lost. Tab then has to lead straight to the password.
    ASSERT_TRUE(screen.waitUntil([&] { return screen.find("pageDialogName")->hasActiveFocus(); }));
    typeText(screen.window(), "ann");
    QTest::keyClick(screen.window(), Qt::Key_Tab);
    typeText(screen.window(), "wrong");
    ASSERT_TRUE(screen.settle());
    screen.grab("signIn_960x600");
    QTest::keyClick(screen.window(), Qt::Key_Return);
    // The retry line marks the second sheet. Waiting for it keeps the next keys from going into
    // the first one, which may still be closing.
    ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "pageDialogRetry"); }, 30000));
    screen.grab("signInAgain_960x600");
    typeText(screen.window(), "ann");
    QTest::keyClick(screen.window(), Qt::Key_Tab);
    typeText(screen.window(), "secret");
    // The second attempt is confirmed with the button, the first was with Return, so both ways of
    // sending the sheet are used.
    ASSERT_TRUE(handClick(screen.find("pageDialogConfirm")));
    EXPECT_TRUE(loaded(page));
    EXPECT_FALSE(visibleItem(screen, "pageDialog"));
}

// A form sent to a new window goes once, as itself: its method and body reach the server.
TEST_F(BrowserWindow, APostFormToANewWindowIsSentOnceAsItself)
{
    // The form posts to a new window with one hidden field. As in the shop page, its button covers
    // the top left corner, where the click lands.
    site.route("/order", html("<form method=post action=/form-post target=_blank><input type=hidden name=q value=hello>"
                              "<button style=\"position:fixed;left:0;top:0;width:400px;height:200px\">send</button></form>"));
    // A request that lost its method on the way to the new window would arrive as a GET and get
    // the 404, and it would still be counted among the requests below.
    site.route("/form-post", [](const HttpRequest &request) {
        return request.method == "POST" ? html("<p>posted</p>") : HttpResponse::text(404, "not found");
    });
    ASSERT_TRUE(showBrowser(QSize(1600, 1000)));
    const QString order = address("shop.test", "/order");
    ASSERT_TRUE(typeAddress(order));
    handClick(screen.window(), screen.sceneRect("browserWebHost").topLeft() + QPointF(100, 100));
    ASSERT_TRUE(loaded(address("shop.test", "/form-post")));
    const QList<HttpRequest> sent = site.requestsTo("/form-post");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().method, "POST");
    // The body is the form's single field in the usual form encoding: name, equals sign, value.
    EXPECT_EQ(sent.first().body, "q=hello");
    ASSERT_TRUE(handClick(screen.find("browserBack")));
    EXPECT_TRUE(loaded(order)) << "back returns to the form";
}

// After an export the render queue's pill stays at the window's top right: the browser's
// toolbar gives it room, and the download offer shows whole beside it.
TEST_F(BrowserWindow, TheRenderQueuesPillNeverCoversTheDownloadOffer)
{
    // The queue's pill needs a job that has really run, so a film is imported and exported first.
    // The export goes on while the routes are set.
    const MediaItem::Ptr film =
        await(environment->library().importVideo(MediaFixtures::path(MediaFixtures::Kind::SilentVideo), VideoImportMode::Copy));
    ASSERT_TRUE(film);
    ExportActions exports(environment->pipeline(), environment->settings(), environment->library());
    const auto job = exports.exportFilmVideo(ExportFilm{film, {}, 0, 0, std::nullopt},
                                             QUrl::fromLocalFile(TestEnvironment::makeFolder("exports") + "/film.mp4"));
    const QByteArray clip = readFile(MediaFixtures::path(MediaFixtures::Kind::SilentVideo));
    site.route("/clip.mp4", HttpResponse::file(clip, "video/mp4"));
    site.route("/one", html("<h1>One video</h1><video src=\"clip.mp4\"></video>"));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ASSERT_TRUE(showBrowser(size));
        // The wait matters in the first round; in the second the job is already finished and it
        // returns at once. The pill has to be there after the job's end, which is the state under
        // test.
        ASSERT_TRUE(screen.waitUntil([&] { return !job->isActive(); }, 60'000));
        ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "queueCapsule"); }));
        ASSERT_TRUE(typeAddress(address("videos.test", "/one")));
        ASSERT_TRUE(screen.waitUntil([&] { return browser().foundCount() == 1; }, 30000));
        // videos.test is no known video site, so even its single video is offered through the
        // button for several.
        ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "browserDownloadSeveral"); }));
        ASSERT_TRUE(screen.settle());
        screen.grab(QString("pill_%1x%2").arg(size.width()).arg(size.height()));
        const QRectF pill = screen.sceneRect("queueCapsule");
        for (const char *name : {"browserDownloadSeveral", "browserAddress"}) {
            const QRectF control = screen.sceneRect(name);
            // The rectangles are in the same scene coordinates, so any overlap of the pill with
            // the offer or the address field shows here, and the message gives the edges to
            // compare.
            EXPECT_FALSE(pill.intersects(control)) << name << " at " << size.width() << "x" << size.height() << ": pill "
                                                   << pill.left() << "…" << pill.right() << ", control " << control.left()
                                                   << "…" << control.right();
        }
        // The offer must also begin no further left than the address field ends; otherwise the
        // toolbar would have made room by pushing one under the other.
        EXPECT_GE(screen.sceneRect("browserDownloadSeveral").left(), screen.sceneRect("browserAddress").right())
            << "the offer is whole";
        screen.window()->close();
    }
}

// A link to a file that is no video: the toolbar's notices name it, whole beside the offer.
TEST_F(BrowserWindow, ARefusedDownloadIsNamedInTheToolbarsNotices)
{
    // The link is stretched to a 400 × 200 block, so the usual click near the page's corner hits
    // it.
    site.route("/files", html("<a id=zip href=/get style=\"display:block;width:400px;height:200px\">report</a>"));
    // The attachment header makes the engine treat the link as a download instead of a page, and
    // its file name is what the notice has to quote.
    site.route("/get", HttpResponse::file(QByteArray(4096, 'z'), "application/zip")
                           .withHeader("Content-Disposition", "attachment; filename=\"季度报告.zip\""));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ASSERT_TRUE(showBrowser(size));
        const QString files = address("files.test", "/files");
        ASSERT_TRUE(typeAddress(files));
        handClick(screen.window(), screen.sceneRect("browserWebHost").topLeft() + QPointF(100, 100));
        ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "browserDownloadNotice"); }, 30000));
        EXPECT_EQ(itemText(screen, "browserDownloadNotice"), QString::fromUtf8("这里的浏览器只保存视频，没有下载“季度报告.zip”"));
        // The search for videos changes what stands in the toolbar, so positions are compared only
        // once loading and searching are over.
        ASSERT_TRUE(screen.waitUntil([&] { return !browser().isLoading() && browser().detectionKind() != "searching"; }, 30000));
        ASSERT_TRUE(screen.settle());
        screen.grab(QString("download_%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_LE(screen.sceneRect("browserAddress").right(), screen.sceneRect("browserDownloadNotice").left());
        // A refused download must not count as a visit: the address is still that of the page with
        // the link.
        EXPECT_EQ(browser().url(), QUrl(files)) << "the page stays";
        screen.window()->close();
    }
}

// A page that plays its video at once and keeps its body coming offers the video, and says
// it is looking, while it still loads.
TEST_F(BrowserWindow, APageStillLoadingOffersItsPlayingVideoAndSaysItIsLooking)
{
    const QByteArray film = readFile(MediaFixtures::path(MediaFixtures::Kind::SilentVideo));
    site.route("/clip.mp4", HttpResponse::file(film, "video/mp4"));
    const QByteArray head = "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>";
    // A kilobyte a second: the rest of the page takes minutes.
    HttpResponse playing = HttpResponse::text(200, head + "<video autoplay muted src=\"/clip.mp4\"></video>" +
                                                       QByteArray(300 * 1024, ' ') + "</body></html>", "text/html; charset=utf-8");
    playing.bytesPerSecond = 1024;
    site.route("/playing", playing);
    HttpResponse quiet = HttpResponse::text(200, head + "<p>still coming</p>" + QByteArray(300 * 1024, ' ') + "</body></html>",
                                            "text/html; charset=utf-8");
    quiet.bytesPerSecond = 1024;
    site.route("/quiet", quiet);
    ASSERT_TRUE(showBrowser(QSize(1600, 1000)));

    QTest::keyClick(screen.window(), Qt::Key_L, Qt::ControlModifier);
    typeText(screen.window(), address("slow.test", "/quiet"));
    QTest::keyClick(screen.window(), Qt::Key_Return);
    // The address is checked along with the loading state, since the browser might be loading
    // without having reached this page yet.
    ASSERT_TRUE(screen.waitUntil([&] { return browser().isLoading() && browser().url() == QUrl(address("slow.test", "/quiet")); },
                                 30000));
    EXPECT_TRUE(screen.waitUntil([&] { return itemText(screen, "browserNotice") == QString::fromUtf8("正在找视频…"); }))
        << itemText(screen, "browserNotice").toStdString();

    // The quiet page is still loading when the next address is typed, so this also leaves a page
    // in the middle of its load.
    QTest::keyClick(screen.window(), Qt::Key_L, Qt::ControlModifier);
    typeText(screen.window(), address("slow.test", "/playing"));
    QTest::keyClick(screen.window(), Qt::Key_Return);
    // The wait also ends if loading stops, so a page that finished or failed too early is reported
    // by the next check at once instead of after a timeout.
    ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "browserDownloadSeveral") || !browser().isLoading(); }, 30000));
    EXPECT_TRUE(browser().isLoading()) << "offered while the page still loads";
    ASSERT_TRUE(visibleItem(screen, "browserDownloadSeveral"));
    ASSERT_EQ(browser().detection().videos.size(), 1);
    // The page names its video by path alone; the detection has to give the full address, with
    // host and port, as a download needs it.
    EXPECT_EQ(browser().detection().videos.first().url, address("slow.test", "/clip.mp4"));
    screen.grab("loading_offer");
}

TEST_F(BrowserWindow, AfterTheRendererCrashesTheErrorViewSaysThePageStoppedAndReloadsIt)
{
    site.route("/calm", html("<p>calm</p>"));
    for (const QSize size : {QSize(960, 600), QSize(1600, 1000)}) {
        ASSERT_TRUE(showBrowser(size));
        const QString calm = address("calm.test", "/calm");
        ASSERT_TRUE(typeAddress(calm));
        // The renderer goes as one that ran out of memory would.
        ASSERT_GT(killRenderProcesses(), 0);
        ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "browserErrorView"); }, 30000));
        // The address of the crashed page has to be kept, because the button in the error view
        // loads it again.
        EXPECT_EQ(browser().failedURL(), QUrl(calm));
        ASSERT_TRUE(screen.settle());
        screen.grab(QString("crashed_%1x%2").arg(size.width()).arg(size.height()));
        EXPECT_EQ(itemText(screen, "browserErrorTitle"), QString::fromUtf8("这个网页停止运行了"));
        // The page came from a server that still answers, so the hint must not send the user
        // looking at the network.
        EXPECT_FALSE(itemText(screen, "browserErrorHint").contains(QString::fromUtf8("网络")))
            << itemText(screen, "browserErrorHint").toStdString();
        QQuickItem *reload = screen.find("browserRetry");
        ASSERT_TRUE(reload);
        EXPECT_EQ(reload->property("text").toString(), QString::fromUtf8("重新载入"));
        // Loading again needs a new render process, as the old one is gone. The error view has to
        // give way once the page is back.
        ASSERT_TRUE(handClick(reload));
        ASSERT_TRUE(loaded(calm));
        EXPECT_FALSE(visibleItem(screen, "browserErrorView"));
        screen.window()->close();
    }
}

// The toolbar says what became of the page's video: a failed download is no started one, and
// a film already in the library opens, or is downloaded again only when asked.
TEST_F(BrowserWindow, AFailedDownloadAndAFilmInTheLibraryAreSaidSo)
{
    FakeExecutable ytDlp(QStringLiteral("yt-dlp"));
    // The script passes the version check and then fails every download with an error line and
    // exit code 1, so the job reaches its failed state without any network.
    ytDlp.runs(QStringLiteral("case \"$1\" in --version) echo 2023.03.04; exit 0;; esac\n"
                              "echo 'ERROR: [youtube] abc: Video unavailable' >&2; exit 1"));
    environment->settings().setCustomYtDlpPath(ytDlp.write());
    const QString failing = QStringLiteral("http://www.youtube.com:%1/watch?v=abc").arg(site.port());
    DownloadRequest request;
    request.url = failing;
    auto job = std::make_shared<PipelineJob>(failing, QList<PipelineStep>{steps::Download{request}});
    environment->pipeline().add(job);
    // The page is opened only after the job has failed. Otherwise the toolbar could first show the
    // download as started, and the test would depend on timing.
    ASSERT_TRUE(screen.waitUntil([&] { return job->state() == PipelineJob::State::Failed; }, 30000));
    // The failed job has to stay in the pipeline's list; the notice on the page is about this job.
    ASSERT_TRUE(environment->pipeline().jobs().contains(job));

    ASSERT_TRUE(showBrowser(QSize(1600, 1000)));
    ASSERT_TRUE(typeAddress(failing));
    ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "browserNotice"); }));
    EXPECT_EQ(itemText(screen, "browserNotice"), QString::fromUtf8("下载失败"));
    EXPECT_FALSE(visibleItem(screen, "browserNoticeCheck"));

    const QString kept = QStringLiteral("http://www.youtube.com:%1/watch?v=kept").arg(site.port());
    // The film is entered with the page's exact address as its source. No download has to run for
    // the page to count as already in the library.
    const MediaItem::Ptr film = environment->library().createItem(QStringLiteral("Kept"), kept, QStringLiteral("kept"));
    ASSERT_TRUE(film);
    ASSERT_TRUE(typeAddress(kept));
    ASSERT_TRUE(screen.waitUntil([&] { return itemText(screen, "browserNotice") == QString::fromUtf8("已在资料库中"); }))
        << itemText(screen, "browserNotice").toStdString();
    ASSERT_TRUE(screen.settle());
    screen.grab("in_library");
    QQuickItem *open = screen.find("browserDownloadOne");
    ASSERT_TRUE(open && open->isVisible());
    EXPECT_EQ(open->property("text").toString(), QString::fromUtf8("打开"));
    // The signal is declared in QML and has no C++ member to point to, so it is named by its
    // signature as text.
    QSignalSpy played(screen.find("browserPage"), SIGNAL(playerRequested(QString)));
    ASSERT_TRUE(handClick(open));
    ASSERT_TRUE(played.count() > 0 || played.wait(5000));
    EXPECT_EQ(played.first().first().toString(), film->id().toString(QUuid::WithoutBraces)) << "the film's player";
    // Opening the film must not hand the link over as well. The list is still empty here, so the
    // link found at the end comes from the second button alone.
    EXPECT_TRUE(environment->navigation().pendingDownload().isEmpty()) << "no second copy unasked";
    // Asking for the player may have taken the activation from this window, so it is brought back
    // before the next click.
    ASSERT_TRUE(screen.activate());
    ASSERT_TRUE(handClick(screen.find("browserDownloadAnyway")));
    EXPECT_EQ(environment->navigation().pendingDownload(), QStringList{kept});
}

// The page's one video, downloaded from the offer, becomes the page's film: the page's title
// and address, as the page's link pasted would give, not the media file's name and address.
TEST_F(BrowserWindow, AVideoDownloadedFromTheOfferIsThePagesFilm)
{
    // The status of each tool is refreshed and awaited before it is read, since a status not yet
    // looked up could skip the test on a machine that has both tools.
    await(environment->tools().refreshStatus(ExternalTool::YtDlp));
    await(environment->tools().refreshStatus(ExternalTool::FFmpeg));
    if (!environment->tools().status(ExternalTool::YtDlp).isInstalled()
        || !environment->tools().status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "yt-dlp and FFmpeg are needed";
    site.route("/river.mp4", HttpResponse::file(readFile(MediaFixtures::path(MediaFixtures::Kind::SilentVideo)), "video/mp4"));
    // Written out in full because html() gives a page no title, and the title is what the film
    // should be named after.
    site.route("/walk", HttpResponse::text(200, "<!doctype html><html><head><meta charset=\"utf-8\"><title>江边散步</title></head>"
                                                "<body><video src=\"/river.mp4\"></video></body></html>",
                                           "text/html; charset=utf-8"));
    ASSERT_TRUE(showBrowser(QSize(1600, 1000)));
    // The plain loopback address is used because yt-dlp runs outside the web engine, where made-up
    // host names are not mapped to this server.
    const QString page = address("127.0.0.1", "/walk");
    ASSERT_TRUE(typeAddress(page));
    ASSERT_TRUE(screen.waitUntil([&] { return browser().foundCount() == 1 && !browser().isLoading(); }, 30000));
    // A page of no known video site offers its video in the menu: 视频 1 → 下载.
    ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "browserDownloadSeveral"); })) << "no offer";
    ASSERT_TRUE(screen.settle());
    ASSERT_TRUE(handClick(screen.find("browserDownloadSeveral")));
    // The message is built only when the check fails, so the picture of the missing menu is taken
    // just in that case.
    ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "downloadMenuRows"); })) << (screen.grab("offer_nomenu"), "no menu");
    ASSERT_TRUE(screen.settle());
    screen.grab("offer_menu");
    QTest::keyClick(screen.window(), Qt::Key_Down);
    QTest::keyClick(screen.window(), Qt::Key_Return);
    // What is handed over is the video's own address, not the page's. The page's title and address
    // have to travel beside it, which the film is checked for further down.
    ASSERT_TRUE(screen.waitUntil([&] { return environment->navigation().pendingDownload() == QStringList{address("127.0.0.1", "/river.mp4")}; }));
    ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "downloadConfirm"); })) << "no download dialog";
    ASSERT_TRUE(screen.settle());
    screen.grab("offer_dialog");
    ASSERT_TRUE(handClick(screen.find("downloadConfirm")));
    // The download runs through the real tools, hence the minute. On failure the message lists
    // each job with its state and error, as the missing film alone would not tell what went wrong.
    ASSERT_TRUE(screen.waitUntil([&] { return !environment->library().items().isEmpty(); }, 60000)) << [&] {
        std::string jobs;
        for (const auto &job : environment->pipeline().jobs())
            jobs += job->statusText().toStdString() + " / " + job->failureDetail().toStdString() + "; ";
        return "no film; jobs: " + jobs;
    }();
    const MediaItem::Ptr film = environment->library().items().first();
    // The file is called river.mp4; the title has to come from the page, and so does the source
    // address below.
    EXPECT_EQ(film->title(), QString::fromUtf8("江边散步"));
    EXPECT_EQ(film->sourceURL().value_or(QString()), page);
    const auto jobs = environment->pipeline().jobs();
    ASSERT_EQ(jobs.size(), 1);
    EXPECT_EQ(jobs.first()->title(), QString::fromUtf8("江边散步"));
    // The film appears in the library before its job is necessarily done. The job is waited for so
    // that it is not still working when the fixture is taken down.
    ASSERT_TRUE(screen.waitUntil([&] { return !jobs.first()->isActive(); }, 60000));
}

TEST_F(BrowserWindow, CtrlLWithTheDownloadMenuOpenTakesTheTypedAddress)
{
    const QByteArray film = readFile(MediaFixtures::path(MediaFixtures::Kind::SilentVideo));
    for (const char *name : {"/a.mp4", "/b.mp4"})
        site.route(name, HttpResponse::file(film, "video/mp4"));
    site.route("/two", html("<h1>Two videos</h1><video src=\"a.mp4\"></video><video src=\"b.mp4\"></video>"));
    site.route("/next", html("<p>next</p>"));
    ASSERT_TRUE(showBrowser(QSize(1600, 1000)));
    ASSERT_TRUE(typeAddress(address("videos.test", "/two")));
    ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "browserDownloadSeveral"); }, 30000));
    ASSERT_TRUE(handClick(screen.find("browserDownloadSeveral")));
    ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "downloadMenuAll"); }));
    // The shortcut is pressed with the menu open, so it has to take the keys away from the menu.
    // If the menu kept them, Return would choose a video and the next page would not load.
    ASSERT_TRUE(typeAddress(address("next.test", "/next")));
    EXPECT_TRUE(environment->navigation().pendingDownload().isEmpty()) << "Return went to the address, not the menu";
    EXPECT_FALSE(visibleItem(screen, "downloadMenuAll"));
}

// The toolbar walked with the keys alone on a page of two videos: Tab reaches the navigation
// buttons, the address, the shield and the download pill, each showing its focus; Space opens the
// download menu and the blocker popover, and Escape closes only that, the focus back on its button.
TEST_F(BrowserWindow, TheToolbarWalksWithTheKeysAndEscapeClosesOnlyItsMenus)
{
    const QByteArray film = readFile(MediaFixtures::path(MediaFixtures::Kind::SilentVideo));
    for (const char *name : {"/a.mp4", "/b.mp4"})
        site.route(name, HttpResponse::file(film, "video/mp4"));
    site.route("/one", html("<p>one</p>"));
    site.route("/two", html("<h1>Two videos</h1><video src=\"a.mp4\"></video><video src=\"b.mp4\"></video>"));
    for (const QSize size : {QSize(1280, 800), QSize(960, 600)}) {
        ASSERT_TRUE(showBrowser(size));
        // The page of one is visited first so that there is something to go back to, which the
        // back button needs to be reachable with Tab.
        ASSERT_TRUE(typeAddress(address("videos.test", "/one")));
        ASSERT_TRUE(typeAddress(address("videos.test", "/two")));
        ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "browserDownloadSeveral") && visibleItem(screen, "blockerButton"); }, 30000));
        const QString suffix = QString("%1x%2_").arg(size.width()).arg(size.height());
        // The toolbar's controls; the page's own content takes Tab on from there.
        QQuickItem *toolbar = screen.find("browserToolbar");
        // Ends a walk as soon as the focus leaves the toolbar; the limit of 40 steps covers the
        // case that it never does.
        const auto outside = [&](QQuickItem *item) { return !toolbar->isAncestorOf(item); };
        screen.find("browserAddress")->forceActiveFocus(Qt::TabFocusReason);
        const FocusWalk walk = walkFocus(screen, 40, Qt::Key_Tab, outside, nullptr, suffix);
        // Backwards from the pill: the shield shows while the address does not hold the focus.
        screen.find("browserDownloadSeveral")->forceActiveFocus(Qt::TabFocusReason);
        const FocusWalk back = walkFocus(screen, 40, Qt::Key_Backtab, outside, nullptr, suffix + "back_");
        // The two walks are judged together, because a button missing from one direction may be
        // reached in the other. The names say which controls were met, the unmarked ones which of
        // them showed no focus.
        QStringList reached = walk.names() + back.names();
        for (const char *name : {"browserBack", "browserReload", "browserClose", "browserAddress", "blockerButton",
                                 "browserDownloadSeveral"})
            EXPECT_TRUE(reached.contains(name)) << name << "; reached: " << reached.join(", ").toStdString();
        EXPECT_EQ(walk.unmarked() + back.unmarked(), QStringList{});

        struct Opens {
            const char *button;
            const char *popup;
        };
        for (const Opens &o : {Opens{"browserDownloadSeveral", "downloadMenu"}, Opens{"blockerButton", "blockerPopover"}}) {
            QQuickItem *button = screen.find(o.button);
            button->forceActiveFocus(Qt::TabFocusReason);
            // A popup is looked up as an object and not as an item on screen, so its state is read
            // from its properties below.
            QObject *popup = screen.window()->findChild<QObject *>(o.popup);
            ASSERT_TRUE(popup) << o.popup;
            QTest::keyClick(screen.window(), Qt::Key_Space);
            ASSERT_TRUE(screen.waitUntil([&] { return popup->property("opened").toBool(); })) << o.button;
            ASSERT_TRUE(screen.settle());
            screen.grab(suffix + o.popup);
            // Compared as a string view, since comparing the two char pointers would compare
            // addresses and not the text.
            if (std::string_view(o.popup) == "blockerPopover") {
                // Its switches and buttons walk with Tab inside it.
                auto *inside = popup->property("contentItem").value<QQuickItem *>();
                ASSERT_TRUE(inside);
                // The walk ends when the focus leaves the popover's content. Afterwards the
                // popover must still be open: walking with Tab inside it does not close it.
                const FocusWalk within = walkFocus(screen, 20, Qt::Key_Tab, [&](QQuickItem *item) { return !inside->isAncestorOf(item); },
                                                   nullptr, suffix + "blocker_");
                for (const char *name : {"blockerSiteSwitch", "blockerUpdateNow"})
                    EXPECT_TRUE(within.reaches(name)) << name << "; reached: " << within.names().join(", ").toStdString();
                EXPECT_EQ(within.unmarked(), QStringList{});
                EXPECT_TRUE(popup->property("opened").toBool());
            }
            // Escape has three things to leave right: the popup is gone, the focus is back on the
            // button that opened it, and neither the browser page nor its address has changed.
            QTest::keyClick(screen.window(), Qt::Key_Escape);
            EXPECT_TRUE(screen.waitUntil([&] { return !popup->property("visible").toBool(); })) << o.popup;
            EXPECT_TRUE(screen.waitUntil([&] { return screen.window()->activeFocusItem() == button; })) << o.button;
            EXPECT_TRUE(visibleItem(screen, "browserPage"));
            EXPECT_EQ(browser().url(), QUrl(address("videos.test", "/two")));
        }
        screen.window()->close();
    }
}

// Tab walks the browser as it stands on screen, at both sizes, the same every round and back
// exactly: the sidebar, the toolbar from the left (the shield inside the address field's end, the
// download pill last), then the page, which walks its own link and field before Tab leaves it,
// and Shift+Tab at its first element goes back to the toolbar.
class BrowserTabOrder : public BrowserWindow, public ::testing::WithParamInterface<QSize> {};

TEST_P(BrowserTabOrder, TheToolbarAndThePageFollowTheScreen)
{
    const QSize size = GetParam();
    const QByteArray film = readFile(MediaFixtures::path(MediaFixtures::Kind::SilentVideo));
    for (const char *name : {"/a.mp4", "/b.mp4"})
        site.route(name, HttpResponse::file(film, "video/mp4"));
    site.route("/one", html("<p>one</p>"));
    // The page's own focus cannot be seen from QML, so each element writes its name into the title
    // when it gets the focus and "none" when it loses it. The title is what the test reads.
    site.route("/two", html("<a href=\"/one\" onfocus=\"document.title='link'\" onblur=\"document.title='none'\">one</a>"
                            "<input onfocus=\"document.title='field'\" onblur=\"document.title='none'\">"
                            "<video src=\"a.mp4\"></video><video src=\"b.mp4\"></video>"));
    ASSERT_TRUE(showBrowser(size));
    // As before, an earlier page is loaded so that the back button can take part in the walk.
    ASSERT_TRUE(typeAddress(address("videos.test", "/one")));
    ASSERT_TRUE(typeAddress(address("videos.test", "/two")));
    ASSERT_TRUE(screen.waitUntil([&] { return visibleItem(screen, "browserDownloadSeveral") && visibleItem(screen, "blockerButton"); }, 30000));
    ASSERT_TRUE(screen.settle());
    // The list goes from the left of the window to the right: the sidebar's stops, then the
    // toolbar's controls in reading order, then the page as a single last stop.
    const ScreenOrder order{{{"librarySwitcher"}, {"sidebarPages"}, {"feedbackCard"}},
                            {{"browserBack", "browserReload", "browserClose", "browserAddress", "blockerButton", "browserDownloadSeveral"}},
                            {{"webPage"}}};
    expectTabFollowsScreen(screen, screen.find("librarySwitcher"), order);

    // Into the page and through its own controls, out of it at either end.
    QQuickWindow *window = screen.window();
    QObject *page = browser().viewItem();
    ASSERT_TRUE(page);
    // The engine keeps the focus on an item inside the view, so the check asks whether the view is
    // an ancestor of the focused item.
    const auto inPage = [&] {
        QQuickItem *focus = window->activeFocusItem();
        return focus && qobject_cast<QQuickItem *>(page)->isAncestorOf(focus);
    };
    // The title alone is not enough: it is text left by the page and could outlast the focus. The
    // focused item has to be inside the page as well.
    const auto focused = [&](const QString &title) {
        return screen.waitUntil([&] { return inPage() && page->property("title").toString() == title; }, 10000);
    };
    QQuickItem *pill = screen.find("browserDownloadSeveral");
    // Starts on the toolbar's last control, so one Tab must enter the page at its first element,
    // the link, and a second one must move on to the field.
    pill->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(focused("link")) << page->property("title").toString().toStdString();
    QTest::keyClick(window, Qt::Key_Tab);
    EXPECT_TRUE(focused("field")) << page->property("title").toString().toStdString();
    screen.grab(QString("pageField_%1x%2").arg(size.width()).arg(size.height()));
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(focused("link")) << page->property("title").toString().toStdString();
    // The link is the page's first element, so going back from it must leave the page and land on
    // the same button the walk came from.
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(screen.waitUntil([&] { return window->activeFocusItem() == pill; }, 10000));
    ASSERT_TRUE(screen.settle());
    screen.grab(QString("tabOrder_%1x%2").arg(size.width()).arg(size.height()));
}

// A page built between the controls around it in another order than they stand: Tab past its
// last element goes on to the control below it, Shift+Tab before its first to the one above.
TEST(WebPageTabExit, TheWalkGoesOnFromWhereThePageStands)
{
    ScreenshotHarness screen;
    // The items are declared as below, page, above, but stand at y 10, 60 and 370 the other way
    // round. A walk in order of declaration would leave the page in the wrong direction, so the
    // test tells screen order from declaration order.
    QQuickItem *root = screen.showQml(R"(import QtWebEngine
        Item {
            id: root
            width: 600; height: 420
            ScreenTabOrder { window: root.Window.window }
            Button { objectName: "below"; y: 370; text: "下"; focusPolicy: Qt.TabFocus }
            WebEngineView {
                objectName: "page"
                y: 60; width: 600; height: 280
                url: "data:text/html,<a href=a>a</a> <input>"
            }
            Button { objectName: "above"; y: 10; text: "上"; focusPolicy: Qt.TabFocus }
        })", {}, QSize(600, 420));
    ASSERT_TRUE(root);
    ASSERT_TRUE(screen.activate());
    QQuickItem *page = screen.find("page");
    // A view that has not begun to load is not loading either, so the full progress is asked for
    // as well.
    ASSERT_TRUE(screen.waitUntil([&] { return !page->property("loading").toBool() && page->property("loadProgress").toInt() == 100; }, 30000));
    QQuickWindow *window = screen.window();
    const auto inPage = [&] { return window->activeFocusItem() && page->isAncestorOf(window->activeFocusItem()); };
    // The page has two stops, a link and a field, and four presses are more than enough to pass
    // them. After each press the focus gets up to 3 seconds to leave; a press that only moves
    // within the page waits that long and is followed by another. The function itself judges
    // nothing: the check after each call does.
    const auto pressUntilLeft = [&](bool backwards) {
        for (int i = 0; i < 4 && inPage(); ++i) {
            QTest::keyClick(window, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            screen.waitUntil([&] { return !inPage(); }, 3000);
        }
    };
    screen.find("above")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_TRUE(screen.waitUntil(inPage));
    pressUntilLeft(false);
    EXPECT_TRUE(screen.waitUntil([&] { return window->activeFocusItem() == screen.find("below"); }, 5000));
    // The way back starts from the lower button, where the forward walk has just ended, so it
    // enters the page from its other end.
    QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(screen.waitUntil(inPage));
    pressUntilLeft(true);
    EXPECT_TRUE(screen.waitUntil([&] { return window->activeFocusItem() == screen.find("above"); }, 5000));
}

// Runs the tab order test once for each size. The sizes give the test names their endings, such as
// 960x600, so a failure shows at once which window it belongs to; test names may hold only
// letters, digits and underscores, which this form keeps to.
INSTANTIATE_TEST_SUITE_P(Sizes, BrowserTabOrder, ::testing::Values(QSize(960, 600), QSize(1600, 1000)),
    [](const ::testing::TestParamInfo<QSize> &info) {
        return QString("%1x%2").arg(info.param.width()).arg(info.param.height()).toStdString();
    });

} // namespace
} // namespace pelko::test
