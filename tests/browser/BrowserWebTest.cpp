// The browser model in the real web profile, offscreen, against loopback "sites": every host
// name resolves to 127.0.0.1 inside the web engine.
#include "../blocker/BlockerTestSite.h"
#include "../pipeline/RealPipeline.h"
#include "library/LibraryTestSupport.h"
#include "BrowserErrorText.h"
#include "BrowserToolbarRules.h"
#include "blocker/RuleEngine.h"
#include "blocker/WebContentBlocking.h"
#include "browser/BrowserModel.h"
#include "browser/FakeBrowserParts.h"
#include "browser/LoadFailure.h"
#include "browser/QuickWebView.h"
#include "browser/YtDlpPageProbe.h"
#include "online/BrowserCookies.h"
#include "online/CookieRules.h"
#include "online/WebProfile.h"
#include "pipeline/PipelineJob.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/TestTask.h"

#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QQmlEngine>
#include <QTcpServer>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Read by the web engine when it starts, which is after main() begins.
const bool resolverMapped = [] {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--host-resolver-rules=\"MAP * 127.0.0.1\"");
    return true;
}();

// Records every address a desktop handler would have been asked to open.
class ExternalOpens : public QObject {
    Q_OBJECT
public:
    ExternalOpens()
    {
        // setUrlHandler finds the slot by its name, so "open" must stay a slot of a Q_OBJECT class
        // and take a QUrl.
        for (const char *scheme : {"pelko", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~ExternalOpens() override
    {
        // Handlers are registered for the whole process, so they are taken back for the tests that
        // follow.
        for (const char *scheme : {"pelko", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// The model with real Qt Quick web views, a real profile and a loopback server. Content blocking
// is a fake, and the probe and the retries are recorded, so a test can see what the model asked
// for.
struct WebBrowser {
    // `probe` stands for yt-dlp; without one a page's probe finds nothing.
    explicit WebBrowser(BrowserModel::PageProbe probe = {})
    {
        // Without the mapping the made-up host names would be looked up outside this machine.
        EXPECT_TRUE(resolverMapped);
        blocking.ready.open();
        BrowserModel::Services services;
        services.makeView = QuickWebView::factory(engine, [this] { return profile.profileObject(); });
        services.blocking = &blocking;
        // A coroutine lambda keeps its captures in the closure and not in its own frame, so the
        // closure held by the model's services must outlive a running probe. The page and the
        // token are parameters by value and live in the frame.
        services.probe = [this, probe](QUrl page, CancelToken token) -> Task<QList<FoundVideo>> {
            // Recorded on entry, while probesAnswered is raised at the end: a test can wait for a
            // probe to start or for its answer to be ready.
            probed.append(page);
            QList<FoundVideo> found;
            if (probe)
                found = co_await probe(page, token);
            ++probesAnswered;
            co_return found;
        };
        services.retry = [this](const std::shared_ptr<PipelineJob> &job) { retried.append(job); };
        services.confirm = [](BrowserQuestion) { return yes(); };
        model = std::make_unique<BrowserModel>(std::move(services));
    }
    static Task<bool> yes() { co_return true; }
    // Takes the model and its views down while the profile, the QML engine and the server still
    // exist. The order of the members does the same; this keeps it so if they are rearranged.
    ~WebBrowser() { model.reset(); }

    QString site(const char *host, const QString &path) const
    {
        return QStringLiteral("http://%1:%2%3").arg(QLatin1String(host)).arg(server.port()).arg(path);
    }

    // Runs the event loop until `done` holds, checking at every change of the model; false
    // after 30 s.
    bool waitUntil(const std::function<bool()> &done)
    {
        // Asked first, since a condition that holds already may bring no further signal.
        if (done())
            return true;
        QEventLoop loop;
        const auto check = [&] {
            if (done())
                loop.quit();
        };
        // The loop is the context of these connections, so they end with this call, and the
        // lambda's references to locals are not used after it.
        for (auto signal : {&BrowserModel::urlChanged, &BrowserModel::isLoadingChanged, &BrowserModel::progressChanged,
                            &BrowserModel::failedURLChanged, &BrowserModel::detectionChanged, &BrowserModel::canGoForwardChanged})
            QObject::connect(model.get(), signal, &loop, check);
        QTimer sightings;
        QObject::connect(&sightings, &QTimer::timeout, &loop, check);
        sightings.start(50); // sightings have no signal of their own
        // The loop is the receiver here too, so a timer left over from an early finish goes away
        // with it.
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        loop.exec();
        // Asked once more, so a timeout gives false. The condition therefore has to stay true once
        // it is met; a state that only flashes by may be gone at this point.
        return done();
    }
    bool loaded(const QString &address)
    {
        // Both parts are needed: the address may be new while the page still loads, and loading
        // may be over for the page before. An address that is already shown and at rest passes at
        // once, without waiting for a new load.
        return waitUntil([&] { return model->url() == QUrl(address) && !model->isLoading(); });
    }

    LoopbackServer server;
    WebProfile profile;
    QQmlEngine engine;
    FakeBlocking blocking;
    QList<QUrl> probed;
    int probesAnswered = 0;
    QList<std::shared_ptr<PipelineJob>> retried;
    std::unique_ptr<BrowserModel> model;
};

HttpResponse page(const QByteArray &body)
{
    // The body goes in as it is, so scripts in it run. The charset is given in the header and in
    // the page so that Chinese text in scripts arrives intact.
    return HttpResponse::text(200, "<!doctype html><html><head><meta charset=\"utf-8\"></head><body>" + body + "</body></html>",
                              "text/html; charset=utf-8");
}

TEST(BrowserWeb, AddressLoadingProgressAndHistoryFollowTheView)
{
    WebBrowser browser;
    ASSERT_NE(browser.profile.profileObject(), nullptr);
    browser.server.route("/one", page("one"));
    browser.server.route("/two", page("two"));
    // Taken inside the signal's handler, because a look after the wait could show a state that has
    // moved on.
    struct Snapshot {
        QUrl url;
        bool loading;
        double progress;
        bool back;
        bool forward;
    };
    QList<Snapshot> settled;
    QObject::connect(browser.model.get(), &BrowserModel::isLoadingChanged, [&] {
        const BrowserModel &m = *browser.model;
        // The signal also comes when a load starts; only its end is kept.
        if (!m.isLoading())
            settled.append({m.urlValue(), m.isLoading(), m.progress(), m.canGoBack(), m.canGoForward()});
    });

    const QString one = browser.site("first.test", "/one");
    const QString two = browser.site("second.test", "/two");
    browser.model->open(QUrl(one));
    ASSERT_TRUE(browser.loaded(one));
    browser.model->open(QUrl(two));
    ASSERT_TRUE(browser.loaded(two));
    browser.model->goBack();
    // The address alone does not show that the history has moved, so the wait also asks for a way
    // forward.
    ASSERT_TRUE(browser.waitUntil([&] {
        return browser.model->url() == QUrl(one) && browser.model->canGoForward() && !browser.model->isLoading();
    }));

    // When loading ends the address is the new page's and the progress is complete, so that
    // detection runs for the page shown.
    ASSERT_GE(settled.size(), 2);
    // Going back may add entries of its own, so only the two loads started by open are checked by
    // position.
    EXPECT_EQ(settled[0].url, QUrl(one));
    EXPECT_EQ(settled[0].progress, 1.0);
    EXPECT_FALSE(settled[0].forward);
    EXPECT_EQ(settled[1].url, QUrl(two));
    EXPECT_TRUE(settled[1].back);
    // The page was reached by going back, and detection has followed there too.
    EXPECT_EQ(browser.model->detectedURL(), QUrl(one));
    EXPECT_TRUE(browser.model->canGoForward());
    EXPECT_TRUE(browser.waitUntil([&] { return browser.model->detection().kind == BrowserDetection::Kind::None; }))
        << "no video element, no probe";
    EXPECT_TRUE(browser.probed.isEmpty());

    // Back from the first page shows the start page; forward brings the page back as it was.
    browser.model->goBack();
    EXPECT_TRUE(browser.model->isShowingStart());
    EXPECT_FALSE(browser.model->url());
    // The web page stayed alive behind the start page, so its address is there at once and the
    // test waits for no load.
    browser.model->goForward();
    EXPECT_EQ(browser.model->url(), QUrl(one));
}

TEST(BrowserWeb, AClosedPortShowsTheErrorViewWithCannotConnect)
{
    WebBrowser browser;
    QTcpServer listener;
    // Listening without a port number lets the system pick a free one. Closing the listener leaves
    // a port where nothing answers, so the connection is refused.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    const quint16 port = listener.serverPort();
    listener.close();
    const QUrl closed(QStringLiteral("http://closed.test:%1/").arg(port));
    browser.model->open(closed);
    ASSERT_TRUE(browser.waitUntil([&] { return browser.model->failedURL().has_value(); }));
    EXPECT_EQ(browser.model->failedURL(), closed);
    EXPECT_EQ(browser.model->failureCode(), -1004);
    // The failed address remains the model's address, though no page came from it.
    EXPECT_EQ(browser.model->url(), closed);
    // No page arrived, so there is nothing for detection to look at.
    EXPECT_EQ(browser.model->detection().kind, BrowserDetection::Kind::Idle);
}

TEST(BrowserWeb, APortTheEngineRefusesShowsTheErrorView)
{
    // Port 9 is one of the ports the engine never connects to.
    WebBrowser browser;
    const QUrl refused(QStringLiteral("http://127.0.0.1:9/"));
    browser.model->open(refused);
    ASSERT_TRUE(browser.waitUntil([&] { return browser.model->failedURL().has_value(); }));
    EXPECT_EQ(browser.model->failedURL(), refused);
    // The same code as for a closed port, although here the engine gives up before it connects.
    EXPECT_EQ(browser.model->failureCode(), -1004);
}

// One second of silence as 8 kHz mono 16-bit PCM.
QByteArray silentWave()
{
    // At two bytes each, 8000 samples make 16000 bytes of data.
    const quint32 samples = 8000;
    QByteArray wave;
    // Writes the lowest byte first, as RIFF wants it: put(8000, 4) appends 40 1f 00 00 in hex.
    const auto put = [&](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wave.append(char((value >> (8 * i)) & 0xff));
    };
    wave += "RIFF";
    // The RIFF size counts what follows it: 36 bytes of headers and 16000 of samples, 16036 in
    // all.
    put(36 + samples * 2, 4);
    wave += "WAVEfmt ";
    // The format chunk is 16 bytes long: PCM, one channel, 8000 samples a second, 16000 bytes a
    // second, 2 bytes a sample and 16 bits a sample. The byte rate must agree with the others,
    // 8000 times 2.
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(16000, 4), put(2, 2), put(16, 2);
    wave += "data";
    put(samples * 2, 4);
    wave += QByteArray(int(samples * 2), '\0');
    return wave;
}

TEST(BrowserWeb, TheStartPageSilencesThePageBehindIt)
{
    WebBrowser browser;
    browser.server.route("/tone.wav", HttpResponse::file(silentWave(), "audio/wav"));
    // The page says on the console whenever its video starts or stops.
    browser.server.route("/play", page("<video id=v src=\"/tone.wav\" muted loop></video><script>"
                                       "for (const e of ['playing', 'pause']) v.addEventListener(e, () => console.log('media:' + e));"
                                       "</script>"));
    const QString play = browser.site("player.test", "/play");
    browser.model->open(QUrl(play));
    ASSERT_TRUE(browser.loaded(play));
    QString state;
    QObject::connect(browser.model->existingWebView(), &BrowserWebView::consoleMessage, [&](const QString &message) {
        // Drops the six characters of "media:", so "media:pause" leaves "pause".
        if (message.startsWith("media:"))
            state = message.mid(6);
    });
    // A muted video may be started by a script.
    browser.model->existingWebView()->runScript("v.play(); 1", [](std::optional<QVariant>) {});
    ASSERT_TRUE(browser.waitUntil([&] { return state == "playing"; }));

    QObject *view = browser.model->existingWebView()->item();
    ASSERT_TRUE(view);
    // The page's own muted attribute does not count here: audioMuted belongs to the whole view and
    // must still be off before the start page shows.
    EXPECT_FALSE(view->property("audioMuted").toBool());
    browser.model->showStart();
    EXPECT_TRUE(browser.waitUntil([&] { return state == "pause"; }));
    // Frames of other sites, which the pause cannot reach, are silent too.
    EXPECT_TRUE(view->property("audioMuted").toBool());
    // Back on the page, it shows where it was, paused, and is heard again.
    browser.model->goForward();
    EXPECT_EQ(browser.model->url(), QUrl(play));
    // The last message is still the pause: going forward has not started the video again.
    EXPECT_EQ(state, "pause");
    EXPECT_FALSE(view->property("audioMuted").toBool());
}

TEST(BrowserWeb, ReportsArriveFromTheMainFrameAndFromACrossOriginFrame)
{
    WebBrowser browser;
    const QString frame = browser.site("other.test", "/frame");
    // Both pages post a report by hand, in the form of kind, url and frame. So the test covers the
    // way from a frame to the model and does not depend on how media is noticed in a page.
    browser.server.route("/post", page("<script>window.webkit.messageHandlers.pelkoMedia.postMessage("
                                       "{kind: 'hls', url: 'http://cdn.test/main.m3u8', frame: location.href});</script>"
                                       "<iframe src=\"" + frame.toUtf8() + "\"></iframe>"));
    browser.server.route("/frame", page("<script>window.webkit.messageHandlers.pelkoMedia.postMessage("
                                        "{kind: 'hls', url: 'http://cdn.test/frame.m3u8', frame: location.href});</script>"));
    const QString main = browser.site("main.test", "/post");
    browser.model->open(QUrl(main));
    // The two frames report in no fixed order, so the test waits for two sightings and then tells
    // them apart by their address.
    ASSERT_TRUE(browser.waitUntil([&] { return browser.model->sightings().size() >= 2; }));
    QStringList frames;
    for (const BrowserModel::PageSighting &seen : browser.model->sightings()) {
        // The page is the main frame's address for each sighting, also for one that came from the
        // iframe; only the frame field tells where the report was made.
        EXPECT_EQ(seen.page, QUrl(main));
        if (seen.sighting.url.endsWith("main.m3u8"))
            EXPECT_EQ(seen.sighting.frame, main);
        if (seen.sighting.url.endsWith("frame.m3u8"))
            EXPECT_EQ(seen.sighting.frame, frame);
        frames.append(seen.sighting.frame);
    }
    EXPECT_TRUE(frames.contains(main));
    EXPECT_TRUE(frames.contains(frame));
}

TEST(BrowserWeb, AFetchedMasterPlaylistIsTheOneOfferWithTheFrameAsReferer)
{
    WebBrowser browser;
    // The variant's address is relative to the master: low/index.m3u8 beside /v/master.m3u8 is
    // /v/low/index.m3u8, the route below.
    browser.server.route("/v/master.m3u8", HttpResponse::text(200, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nlow/index.m3u8\n",
                                                              "application/vnd.apple.mpegurl"));
    browser.server.route("/v/low/index.m3u8", HttpResponse::text(200, "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4,\na.ts\n",
                                                                 "application/vnd.apple.mpegurl"));
    // The second fetch waits for the text of the first, so the master is asked for before its
    // variant, as a player would do.
    browser.server.route("/watch", page("<video id=v></video><script>"
                                        "fetch('/v/master.m3u8').then(r => r.text()).then(() => fetch('/v/low/index.m3u8'));"
                                        "</script>"));
    const QString watch = browser.site("player.test", "/watch");
    browser.model->open(QUrl(watch));
    // Waits for both playlists to be seen; with the master alone, a single offer would prove
    // nothing.
    ASSERT_TRUE(browser.waitUntil([&] {
        return browser.model->detection().kind == BrowserDetection::Kind::Found && browser.model->sightings().size() >= 2;
    }));
    ASSERT_TRUE(browser.waitUntil([&] { return !browser.probed.isEmpty(); })) << "a video element: the probe runs";
    const QList<FoundVideo> &videos = browser.model->detection().videos;
    ASSERT_EQ(videos.size(), 1);
    // The variant was seen as well but is not offered beside the master that lists it.
    EXPECT_EQ(videos.first().url, browser.site("player.test", "/v/master.m3u8"));
    EXPECT_EQ(videos.first().referer, watch);
}

TEST(BrowserWeb, NavigationsOffTheWebAreRefusedAndStartNoHandler)
{
    WebBrowser browser;
    // Made before the page opens, so that an attempt to leave the web is recorded here and does
    // not start a program of the desktop.
    ExternalOpens external;
    // The attempts come one after another: the page's own scheme at once, a local file after 100
    // ms, a new window after 200 ms and an ordinary address after 400 ms. Arriving at /after shows
    // that the refusals left the page running, and it marks a moment when the earlier attempts
    // have been made.
    browser.server.route("/leave", page("<a id=a href=\"pelko://x\">x</a><script>"
                                        "location.href = 'pelko://x';"
                                        "setTimeout(() => { location.href = 'file:///etc/passwd'; }, 100);"
                                        "setTimeout(() => { window.open('pelko://y'); }, 200);"
                                        "setTimeout(() => { location.href = '/after'; }, 400);"
                                        "</script>"));
    browser.server.route("/after", page("after"));
    const QString after = browser.site("leaving.test", "/after");
    browser.model->open(QUrl(browser.site("leaving.test", "/leave")));
    ASSERT_TRUE(browser.loaded(after));
    EXPECT_TRUE(external.opened.isEmpty()) << external.opened.value(0).toString().toStdString();
    // A refused navigation is not a failed load, so no error view comes up.
    EXPECT_FALSE(browser.model->failedURL());
}

TEST(BrowserWeb, ASignInCookieRetriesTheJobOnceAndClearingSignsOutAndWipesStorageAtTheNextStart)
{
    // Kept outside the block below, which ends the first browser and its profile before the second
    // profile opens on the same data.
    QString storage;
    {
        WebBrowser browser;
        BrowserCookies cookies(browser.profile);
        // WebBrowser gives the model neither signedInSites nor clearWebsitedata; this call ties it
        // to the cookies of the real profile.
        browser.model->followCookies(cookies);
        storage = browser.profile.storagePath();
        // The site's sign-in page sets its session cookie for the whole site and keeps
        // something in the page's storage.
        browser.server.route("/login", page("<script>const open = indexedDB.open('pelko', 1);"
                                            "open.onupgradeneeded = () => open.result.createObjectStore('s');"
                                            "open.onsuccess = () => open.result.transaction('s', 'readwrite')"
                                            ".objectStore('s').put('kept', 'k');</script>")
                                           .withHeader("Set-Cookie", "SESSDATA=abc; Domain=.bilibili.com; Path=/; Max-Age=3600"));
        // This cookie has no Max-Age and so is a session cookie; it only serves as a further
        // change in the cookie store.
        browser.server.route("/later", page("later").withHeader("Set-Cookie", "bili_jct=1; Domain=.bilibili.com; Path=/"));

        const auto waiting = std::make_shared<PipelineJob>(QStringLiteral("Film"), QList<PipelineStep>{});
        browser.model->signIn(waiting, QStringLiteral("https://www.bilibili.com/video/BV1"));
        ASSERT_TRUE(browser.model->pendingSignIn());
        // No TLS site answers here: the passport page fails; the user signs in on the loopback one.
        ASSERT_TRUE(browser.waitUntil([&] { return browser.model->failedURL().has_value(); }));
        EXPECT_EQ(browser.model->failedURL()->host(), "passport.bilibili.com");
        // Cookies belong to a host and not to a port, so one set by the loopback server under this
        // name counts for bilibili.com.
        browser.model->open(QUrl(browser.site("passport.bilibili.com", "/login")));
        ASSERT_TRUE(browser.waitUntil([&] { return !browser.retried.isEmpty(); }));
        EXPECT_EQ(browser.retried, QList<std::shared_ptr<PipelineJob>>{waiting});
        EXPECT_FALSE(browser.model->pendingSignIn());
        EXPECT_EQ(browser.model->signedInSiteList(), QStringList{"bilibili.com"});
        // The page stays until its storage is on disk.
        ASSERT_TRUE(browser.waitUntil([&] { return QDir(storage + "/IndexedDB").exists(); })) << storage.toStdString();

        // More cookies of the signed-in site retry nothing more.
        const QString later = browser.site("www.bilibili.com", "/later");
        browser.model->open(QUrl(later));
        ASSERT_TRUE(browser.loaded(later));
        // The end of the load does not promise that the cookie has reached the profile, so the
        // wait looks for it by name.
        ASSERT_TRUE(browser.waitUntil([&] {
            const QList<QNetworkCookie> &held = browser.profile.cookies().cookies();
            return std::any_of(held.begin(), held.end(), [](const QNetworkCookie &c) { return c.name() == "bili_jct"; });
        }));
        // Lets queued work run, so that a second retry set off by the new cookie would be counted
        // below.
        QCoreApplication::processEvents();
        EXPECT_EQ(browser.retried.size(), 1);

        browser.model->clearLoginData();
        await(browser.model->waitForClearLoginData());
        // The sign-in has to be gone in three places: the model's set, the profile's cookies and
        // what BrowserCookies reports.
        EXPECT_TRUE(browser.model->signedInSites().isEmpty());
        EXPECT_TRUE(browser.profile.cookies().cookies().isEmpty());
        EXPECT_TRUE(await(cookies.loggedInSites()).isEmpty());
    }
    // The next start: the page's storage is gone before the profile opens, and so is the sign-in.
    WebProfile restarted;
    EXPECT_FALSE(QDir(storage + "/IndexedDB").exists());
    BrowserCookies cookies(restarted);
    EXPECT_TRUE(await(cookies.loggedInSites()).isEmpty());
}

// A page's console lines of one prefix, from every frame, as they come.
struct ConsoleLines {
    // Lines are gathered from here on only, so this must be made before the script whose output a
    // test waits for.
    ConsoleLines(BrowserWebView *view, const QString &prefix)
    {
        QObject::connect(view, &BrowserWebView::consoleMessage, view, [this, prefix](const QString &message) {
            if (message.startsWith(prefix))
                lines.append(message.mid(prefix.size()));
        });
    }
    QStringList lines;
};

TEST(BrowserWeb, ThreeVideoElementsAreThreeOffersAndDownloadingAllMakesThreeFilms)
{
    RealPipeline pipeline;
    if (!pipeline.tools.status(ExternalTool::YtDlp).isInstalled() || !pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "needs the system's yt-dlp and FFmpeg";
    // The real probe takes the place of the empty answer, so detection here waits for yt-dlp.
    WebBrowser browser(makeYtDlpPageProbe(pipeline.tools, {}, {}));
    // The same bytes are served under three names, so the offers differ by their addresses alone.
    const QByteArray film = readFile(MediaFixtures::path(MediaFixtures::Kind::SilentVideo));
    for (const char *name : {"/a.mp4", "/b.mp4", "/c.mp4"})
        browser.server.route(name, HttpResponse::file(film, "video/mp4"));
    // Written out in full, since page() has no place for a title.
    browser.server.route("/three", HttpResponse::text(200, "<!doctype html><html><head><title>Three videos</title></head><body>"
                                                         "<video src=\"a.mp4\" controls></video><video src=\"b.mp4\" controls></video>"
                                                         "<video src=\"c.mp4\" controls></video></body></html>", "text/html"));
    browser.server.route("/one", HttpResponse::text(200, "<!doctype html><html><head><title>One video</title></head><body>"
                                                       "<video src=\"a.mp4\" controls></video></body></html>", "text/html"));
    // yt-dlp reaches the page by its loopback address, as the engine does.
    const auto offers = [&](const QString &page) {
        // Counted before the page opens, so the answer for an earlier page cannot end the wait.
        // Found alone is not enough either, as offers may be there before the probe has answered.
        const int answered = browser.probesAnswered;
        browser.model->open(QUrl(page));
        EXPECT_TRUE(browser.waitUntil([&] {
            return browser.probesAnswered > answered && browser.model->detection().kind == BrowserDetection::Kind::Found;
        })) << page.toStdString();
        QStringList urls;
        for (const FoundVideo &video : browser.model->detection().videos)
            urls << video.url;
        // The order is part of the check: the caller expects the offers as the elements stand in
        // the page.
        return urls;
    };
    EXPECT_EQ(offers(browser.site("127.0.0.1", "/one")), QStringList{browser.site("127.0.0.1", "/a.mp4")});
    const QString three = browser.site("127.0.0.1", "/three");
    const QStringList urls = offers(three);
    EXPECT_EQ(urls, (QStringList{browser.site("127.0.0.1", "/a.mp4"), browser.site("127.0.0.1", "/b.mp4"),
                                 browser.site("127.0.0.1", "/c.mp4")}));

    // "全部下载" hands every offer to the download dialog, which makes one job per address.
    const std::optional<BrowserToolbarRules::DownloadHandOff> all =
        BrowserToolbarRules::handOff(browser.model->url(), browser.model->detection().videos);
    // The hand-off is optional, and the loop below reads it without asking again.
    ASSERT_TRUE(all);
    for (const QString &url : all->urls) {
        DownloadRequest request;
        request.url = url;
        request.quality = DownloadQuality::Best;
        // Each request carries the referer of the hand-off, as the addresses came from one page.
        request.referer = all->referer;
        auto job = std::make_shared<PipelineJob>(url, QList<PipelineStep>{steps::Download{request}});
        pipeline.run(job);
        EXPECT_EQ(job->state(), PipelineJob::State::Completed) << job->failureDetail().toStdString();
    }
    // The films have the same content, and still each job leaves an item of its own in the
    // library.
    EXPECT_EQ(pipeline.library.items().size(), 3);
}

TEST(BrowserWeb, ThePagesCookieFileHoldsOnlyTheCookiesOfItsHost)
{
    WebBrowser browser;
    BrowserCookies cookies(browser.profile);
    browser.server.route("/login", page("signed in").withHeader("Set-Cookie", "SESSDATA=abc; Domain=.bilibili.com; Path=/; Max-Age=3600"));
    browser.server.route("/watch", page("<video></video>")
                                       .withHeader("Set-Cookie", "visit=1; Path=/; Max-Age=3600")
                                       .withHeader("Set-Cookie", "shared=2; Domain=.videos.test; Path=/; Max-Age=3600"));
    // "sibling" is set by cdn.videos.test without a domain. It shares videos.test with the page's
    // host, but must stay out of the page's file.
    browser.server.route("/other", page("other").withHeader("Set-Cookie", "sibling=3; Path=/; Max-Age=3600"));
    for (const QString &address : {browser.site("passport.bilibili.com", "/login"), browser.site("cdn.videos.test", "/other"),
                                   browser.site("www.videos.test", "/watch")}) {
        browser.model->open(QUrl(address));
        ASSERT_TRUE(browser.loaded(address));
    }
    // SESSDATA, sibling, visit and shared make four. With one still on its way, the file could
    // look right only because a cookie that should be left out was not there yet.
    ASSERT_TRUE(browser.waitUntil([&] { return browser.profile.cookies().cookies().size() >= 4; }));

    const QString folder = TestEnvironment::makeFolder("probe");
    const std::optional<QString> file =
        await(cookies.cookieFile(browser.site("www.videos.test", "/watch"), CookieBrowser::None, folder));
    ASSERT_TRUE(file);
    QFile written(*file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QStringList lines = QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    // The header is taken off here, so that the loop below sees only cookie lines.
    EXPECT_EQ(lines.takeFirst(), "# Netscape HTTP Cookie File");
    QStringList pairs;
    // A line has seven fields between tabs: the domain is field 0, the name field 5 and the value
    // field 6. A line for .videos.test that ends in "shared", tab, "2" becomes ".videos.test
    // shared=2".
    for (const QString &line : lines)
        pairs << line.section('\t', 0, 0) + ' ' + line.section('\t', 5, 6).replace('\t', '=');
    // The order of the cookies is not part of the check; sorted, the dot comes before the "w".
    pairs.sort();
    EXPECT_EQ(pairs, (QStringList{".videos.test shared=2", "www.videos.test visit=1"}));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    // Qt also reports permissions for the current user, beside those of the owner. The mask leaves
    // these out, and of the rest exactly reading and writing by the owner must remain.
    EXPECT_EQ(QFile::permissions(*file) & (others | QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
              QFile::ReadOwner | QFile::WriteOwner) << "private to the user";
}

TEST(BrowserWeb, LeavingThePagePausesAVideoInAnotherSitesFrameAndResumesNothing)
{
    WebBrowser browser;
    browser.server.route("/tone.wav", HttpResponse::file(silentWave(), "audio/wav"));
    // The frame plays when its page asks (a muted video may be started by a script), says when
    // its video plays or pauses, and on request whether it is paused.
    browser.server.route("/frame", page("<video id=v src=\"/tone.wav\" muted loop></video><script>"
                                        "for (const e of ['playing', 'pause']) v.addEventListener(e, () => console.log('frame:' + e));"
                                        "addEventListener('message', (m) => {"
                                        "  if (m.data === 'play') v.play();"
                                        "  if (m.data === 'state?') console.log('frame:' + (v.paused ? 'paused' : 'playing'));"
                                        "});</script>"));
    const QString frame = browser.site("player.test", "/frame");
    // player.test inside blog.test is another site, so the page's script cannot touch the video
    // and has to send messages. The allow attribute passes the right to autoplay on to the frame.
    browser.server.route("/embed", page("<iframe id=f src=\"" + frame.toUtf8() + "\" allow=\"autoplay\"></iframe>"));
    const QString embed = browser.site("blog.test", "/embed");
    browser.model->open(QUrl(embed));
    ASSERT_TRUE(browser.loaded(embed));
    ConsoleLines said(browser.model->existingWebView(), "frame:");
    // "f" is the iframe, which its id makes a global name in the page.
    browser.model->existingWebView()->runScript("f.contentWindow.postMessage('play', '*'); 1", [](std::optional<QVariant>) {});
    ASSERT_TRUE(browser.waitUntil([&] { return said.lines.contains("playing"); }));

    browser.model->showStart();
    EXPECT_TRUE(browser.waitUntil([&] { return said.lines.contains("pause"); })) << said.lines.join(',').toStdString();
    browser.model->goForward();
    // Emptied before the event loop runs again, so what comes next is the answer to "state?" and a
    // "playing" line if the video resumed by itself. That is why the whole list is compared below.
    said.lines.clear();
    browser.model->existingWebView()->runScript("f.contentWindow.postMessage('state?', '*'); 1", [](std::optional<QVariant>) {});
    ASSERT_TRUE(browser.waitUntil([&] { return said.lines.contains("paused") || said.lines.contains("playing"); }));
    EXPECT_EQ(said.lines, QStringList{"paused"}) << "back on the page, nothing plays by itself";
}

TEST(BrowserWeb, AfterTheRenderProcessDiesTheNextPageStillHidesAds)
{
    WebBrowser browser;
    BlockerTestSite site;
    WebContentBlocking web(browser.profile);
    // The rule names no site, so it hides elements of this class on each test page.
    web.setRules(RuleEngine::fromFilterLists({QStringLiteral("##.sidebar-ad\n")}));
    // Passes the model's requests on from the fake to the real blocking; where there is no page,
    // an empty address is applied.
    browser.blocking.install = [&web](const std::optional<QUrl> &page) { web.applyFor(page.value_or(QUrl())); };

    browser.model->open(site.page(1));
    // The page itself reports whether its ad is hidden. The rules hold no scriptlet, hence "none".
    EXPECT_EQ(site.waitForReport(1), "hidden=true&scriptlet=none");

    // The renderer goes as one that ran out of memory would: the error view shows.
    browser.model->existingWebView()->load(QUrl("chrome://kill"));
    ASSERT_TRUE(browser.waitUntil([&] { return browser.model->failedURL().has_value(); }));

    // Two more pages, since the rules must hold on the first page after the crash and go on
    // holding on the one after it.
    browser.model->open(site.page(2));
    EXPECT_EQ(site.waitForReport(2), "hidden=true&scriptlet=none");
    browser.model->open(site.page(3));
    EXPECT_EQ(site.waitForReport(3), "hidden=true&scriptlet=none");
}


// The page's script, run in its main frame; nothing when it fails.
std::optional<QVariant> evaluate(WebBrowser &browser, const QString &source)
{
    // The outer optional tells whether the script has answered, the inner one whether it gave a
    // value. A failed script is an answer that holds nothing, so it ends the wait; a timeout gives
    // the same nullopt to the caller.
    std::optional<std::optional<QVariant>> result;
    browser.model->existingWebView()->runScript(source, [&](std::optional<QVariant> value) { result = std::move(value); });
    browser.waitUntil([&] { return result.has_value(); });
    return result.value_or(std::nullopt);
}

bool waitForTitle(WebBrowser &browser, const QString &title)
{
    // Asking for the title waits for the script, so each check runs an event loop inside the outer
    // one, and a signal of the model may start another check meanwhile. Each has a result of its
    // own, so they do not mix.
    return browser.waitUntil([&] {
        const std::optional<QVariant> shown = evaluate(browser, "document.title");
        return shown && shown->toString() == title;
    });
}

// The page's alert, confirm and prompt show as the program's sheets, and the page gets the
// user's answer.
TEST(BrowserWebQuestions, AlertConfirmAndPromptAreAskedAndAnswered)
{
    WebBrowser browser;
    // The text in "typed" is used only when the question is accepted; "title" is what the page
    // makes of the answer it gets.
    struct Case {
        const char *path;
        const char *script;
        const char *kind;
        bool accept;
        const char *typed;
        const char *title;
    };
    // confirm() gives true or false, and prompt() the typed text or null. The last case has 42
    // typed but cancels, so the page must see null, neither 42 nor the default 7.
    const Case cases[] = {
        {"/alert", "alert('已保存'); document.title = 'alert:done'", "alert", true, "", "alert:done"},
        {"/confirm-yes", "document.title = 'confirm:' + confirm('删除？')", "confirm", true, "", "confirm:true"},
        {"/confirm-no", "document.title = 'confirm:' + confirm('删除？')", "confirm", false, "", "confirm:false"},
        {"/prompt", "document.title = 'prompt:' + prompt('几个？', '7')", "prompt", true, "42", "prompt:42"},
        {"/prompt-no", "document.title = 'prompt:' + prompt('几个？', '7')", "prompt", false, "42", "prompt:null"},
    };
    for (const Case &c : cases) {
        // The timer lets the page's parsing end first. The question then holds the script until it
        // is answered, so the title can change only after that.
        browser.server.route(c.path, page(QByteArray("<script>setTimeout(() => { ") + c.script + " }, 0)</script>"));
        const QString address = browser.site("ask.test", c.path);
        browser.model->open(QUrl(address));
        PageDialogs &dialogs = *browser.model->dialogs();
        ASSERT_TRUE(browser.waitUntil([&] { return dialogs.shown(); })) << c.path;
        EXPECT_EQ(dialogs.kind(), QLatin1String(c.kind)) << c.path;
        // The title names the host with its port, so the user sees which site is asking.
        EXPECT_EQ(dialogs.title(), QStringLiteral("ask.test:%1 显示").arg(browser.server.port())) << c.path;
        if (dialogs.kind() == "prompt")
            EXPECT_EQ(dialogs.defaultText(), "7");
        if (c.accept)
            dialogs.accept(QString::fromUtf8(c.typed), {}, false);
        else
            dialogs.cancel(false);
        // Waiting for the title also lets the page finish before the next case opens in the same
        // view.
        EXPECT_TRUE(waitForTitle(browser, QString::fromUtf8(c.title))) << c.path;
    }
}

// `while (true) confirm(…)`: from the second question the page's questions can be silenced,
// and the tab is left for the next address.
TEST(BrowserWebQuestions, AQuestionLoopIsSilencedAndTheTabIsLeft)
{
    WebBrowser browser;
    browser.server.route("/loop", page("<script>setTimeout(() => { let n = 0; while (true) confirm('again ' + (++n)); }, 0)</script>"));
    browser.server.route("/next", page("<p>next</p>"));
    browser.model->open(QUrl(browser.site("loop.test", "/loop")));
    PageDialogs &dialogs = *browser.model->dialogs();
    ASSERT_TRUE(browser.waitUntil([&] { return dialogs.shown(); }));
    EXPECT_EQ(dialogs.message(), "again 1");
    // One question is no loop, so silencing is offered from the second one on.
    EXPECT_FALSE(dialogs.offersSilence());
    dialogs.cancel(false);
    ASSERT_TRUE(browser.waitUntil([&] { return dialogs.shown() && dialogs.message() == "again 2"; }));
    EXPECT_TRUE(dialogs.offersSilence());
    // Both answers this question and silences those that follow. The check below needs no wait, so
    // the dialog has to close within the call.
    dialogs.cancel(true);
    EXPECT_FALSE(dialogs.shown());

    const QString next = browser.site("next.test", "/next");
    // The old page is still inside its endless loop, so this load has to get the tab away from a
    // script that never returns by itself.
    browser.model->open(QUrl(next));
    EXPECT_TRUE(browser.loaded(next));
    EXPECT_FALSE(dialogs.shown()) << "the page left behind, still asking as it goes, shows nothing";
    EXPECT_FALSE(dialogs.silenced()) << "the next page asks again";
}

// A site behind HTTP Basic sign-in asks for a name and password, again after a wrong one.
TEST(BrowserWebQuestions, ABasicSignInIsAskedAgainAfterAWrongAnswerAndLetsTheUserIn)
{
    WebBrowser browser;
    // The server decides anew for each request: only the header "Basic " with the Base64 of name,
    // colon and password gets the page. Anything else gets a 401, whose realm must turn up in the
    // question's text.
    browser.server.route("/private", [](const HttpRequest &request) {
        if (request.header("authorization") == "Basic " + QByteArray("ann:secret").toBase64())
            return page("<p id=in>welcome</p><script>document.title = 'in'</script>");
        return HttpResponse::text(401, "<p>401 Unauthorized</p>", "text/html")
            .withHeader("WWW-Authenticate", "Basic realm=\"Staff only\"");
    });
    const QString address = browser.site("intranet.test", "/private");
    browser.model->open(QUrl(address));
    PageDialogs &dialogs = *browser.model->dialogs();
    ASSERT_TRUE(browser.waitUntil([&] { return dialogs.shown(); }));
    EXPECT_EQ(dialogs.kind(), "signIn");
    EXPECT_EQ(dialogs.message(),
              QString::fromUtf8("“intranet.test:%1”要求输入用户名和密码（Staff only）。").arg(browser.server.port()));
    // The first time there is no wrong answer to speak of, so the note is empty.
    EXPECT_TRUE(dialogs.retryNote().isEmpty());
    // The serial tells the second question from the first. Waiting for shown() alone could end on
    // the question that was just answered.
    const int serial = dialogs.serial();
    dialogs.accept("ann", "wrong", false);
    ASSERT_TRUE(browser.waitUntil([&] { return dialogs.shown() && dialogs.serial() != serial; }));
    EXPECT_FALSE(dialogs.retryNote().isEmpty()) << "asked again after a wrong answer";
    dialogs.accept("ann", "secret", false);
    // The address is the same before and after the sign-in, so the title checked next is what
    // shows that the private page came and not the 401 text.
    ASSERT_TRUE(browser.loaded(address));
    EXPECT_TRUE(waitForTitle(browser, "in"));
    EXPECT_FALSE(dialogs.shown());
}

// A TLS server on 127.0.0.1 with a certificate of its own making, which nothing trusts.
class SelfSignedServer {
public:
    SelfSignedServer()
    {
        const QString folder = TestEnvironment::makeFolder("tls");
        QProcess openssl;
        // -nodes leaves the key without a passphrase, which the code below needs, as it reads the
        // key without one. The certificate signs itself, so no authority stands behind it.
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=secure.test",
                                  "-keyout", folder + "/key.pem", "-out", folder + "/cert.pem"});
        // If openssl is missing, fails or takes over a minute, the server does not start to listen
        // and port() stays 0, which the test checks for.
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
            return;
        QFile cert(folder + "/cert.pem");
        QFile key(folder + "/key.pem");
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(cert.readAll()));
        // The algorithm has to match the rsa:2048 of the openssl call, or the key would come out
        // null.
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        // Set before listening, so that the first connection already finds the certificate.
        m_server.setSslConfiguration(tls);
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QSslServer m_server;
};

TEST(BrowserWebQuestions, AnUntrustedCertificateIsSaidAsSuchWithNoWayOn)
{
    WebBrowser browser;
    SelfSignedServer tls;
    ASSERT_NE(tls.port(), 0) << "openssl made a certificate";
    const QString address = QStringLiteral("https://secure.test:%1/").arg(tls.port());
    browser.model->open(QUrl(address));
    // The server is running and answers, so this failure comes from the certificate and not from
    // the connection.
    ASSERT_TRUE(browser.waitUntil([&] { return browser.model->failedURL().has_value(); }));
    EXPECT_EQ(browser.model->failedURL(), QUrl(address));
    EXPECT_EQ(browser.model->failureCode(), LoadFailure::untrustedCertificate);
    // The text is made from the code and the address alone, so it can be checked without the error
    // view.
    const BrowserErrorText text = BrowserErrorText::of(browser.model->failureCode(), *browser.model->failedURL());
    EXPECT_EQ(text.title, QString::fromUtf8("这个网站的安全证书不受信任"));
    EXPECT_TRUE(text.hint.contains("secure.test")) << text.hint.toStdString();
    EXPECT_FALSE(text.hint.contains(QString::fromUtf8("网络连接"))) << "the network is fine";
}

// A link to a file that is no video: the browser says that it keeps only videos, by name.
TEST(BrowserWebQuestions, ADownloadOfAFileThatIsNoVideoIsSaidByName)
{
    WebBrowser browser;
    browser.server.route("/files", page("<a id=zip href=/get?id=7>zip</a> <a id=pdf href=/manual.pdf>pdf</a>"));
    // The link's address, /get?id=7, holds no file name, so "report.zip" can only come from the
    // Content-Disposition header.
    browser.server.route("/get", HttpResponse::file(QByteArray(4096, 'z'), "application/zip")
                                     .withHeader("Content-Disposition", "attachment; filename=\"report.zip\""));
    // Here no header names the file, so the name has to come from the end of the address.
    browser.server.route("/manual.pdf", HttpResponse::file("%PDF-1.4\n%%EOF\n", "application/pdf"));
    const QString address = browser.site("files.test", "/files");
    for (const std::pair<const char *, const char *> &c : {std::pair{"zip", "report.zip"}, std::pair{"pdf", "manual.pdf"}}) {
        const char *link = c.first;
        const QString name = QString::fromLatin1(c.second);
        browser.model->open(QUrl(address));
        ASSERT_TRUE(browser.loaded(address));
        // The second round opens the same address again, and the name refused in the first round
        // must be gone by then.
        EXPECT_TRUE(browser.model->refusedDownload().isEmpty());
        // The click gives no value, so the script ends in true to have one.
        evaluate(browser, QStringLiteral("document.getElementById('%1').click(); true").arg(QLatin1String(link)));
        EXPECT_TRUE(browser.waitUntil([&] { return browser.model->refusedDownload() == name; }))
            << link << ": " << browser.model->refusedDownload().toStdString();
        EXPECT_EQ(browser.model->url(), QUrl(address)) << "the page stays";
    }
}

} // namespace

#include "BrowserWebTest.moc"
