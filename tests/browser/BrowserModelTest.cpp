/*
 * Runs the browser model against a fake web view, a fake blocker and answers that the test
 * releases, so each stage of a page's life can be held and inspected. An open waits for the
 * blocker's rules, applies them for the site and then loads in a view that is made on demand. Load
 * signals drive the page state, and media sightings, a page script and a probe feed the detection,
 * whose videos then get previews. Coroutines resume from the event loop, so a test awaits an open
 * or turns the loop before checking results.
 */
#include "browser/BrowserModel.h"
#include "browser/FakeBrowserParts.h"
#include "support/TestTask.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

using Kind = BrowserDetection::Kind;
using Sighting = MediaSniffer::Sighting;

// A model over fake views (the last made is `view`), a fake blocker that is ready, and a probe
// the test answers.
struct Browser {
    // The lambdas below capture this, so the object has to stay where it was built.
    explicit Browser(std::chrono::milliseconds blockerWait = std::chrono::milliseconds(3000))
    {
        // With the latch open from the start, loads do not wait for the blocker unless a test puts
        // a closed latch in its place.
        blocking.ready.open();
        BrowserModel::Services services;
        services.blockerWait = blockerWait;
        services.makeView = [this] {
            auto made = std::make_unique<FakeWebView>();
            // A borrowed pointer: the model receives the unique_ptr and owns the view. Once the
            // model drops it, the pointer must not be used until another view has been made.
            view = made.get();
            ++viewsMade;
            return made;
        };
        services.blocking = &blocking;
        services.probe = [this](QUrl page, CancelToken) -> Task<QList<FoundVideo>> {
            probed.append(page);
            // The coroutine waits on its own copy of the latch, which shares its state with the
            // member. The answer itself is read after the wait, so a test can set probeAnswer just
            // before opening the latch.
            const Latch answered = probeAnswered;
            co_await answered;
            co_return probeAnswer;
        };
        services.loadPreview = [this](FoundVideo video, CancelToken) -> Task<VideoPreviewer::Result> {
            previewed.append(video.url);
            // Because of this copy, a test can put a new closed latch into the member without
            // affecting previews that already wait on the old one.
            const Latch answered = previewAnswered;
            co_await answered;
            // Every preview gets the same bytes and a duration of 9.5, so a different duration in
            // a result must have come from elsewhere.
            co_return VideoPreviewer::Result{QByteArray("jpeg"), 9.5};
        };
        // A blank setting, so that a test can see it reach applyProxy untrimmed.
        services.proxySetting = [] { return QStringLiteral(" "); };
        services.applyProxy = [this](const QString &setting) { proxies.append(setting); };
        model = std::make_unique<BrowserModel>(std::move(services));
    }

    // Opens the page and lets the load start.
    void openPage(const QString &address)
    {
        model->open(QUrl(address));
        // The load begins asynchronously, so the view's list of loads is meaningful only after
        // this wait. The page is still loading on return; tests end the load with finish() or
        // fail().
        await(model->waitForOpen());
    }
    // Resumed coroutines continue from the event loop, a step per turn.
    void settle()
    {
        // Eight turns are enough for a short chain of resumptions. Tests where one finished task
        // starts another call this twice.
        for (int turn = 0; turn < 8; ++turn)
            QCoreApplication::processEvents();
    }

    FakeBlocking blocking;
    FakeWebView *view = nullptr;
    int viewsMade = 0;
    QList<QUrl> probed;
    // Starts closed, so a probe stays pending until the test opens it.
    Latch probeAnswered;
    QList<FoundVideo> probeAnswer;
    QStringList proxies;
    QStringList previewed;
    Latch previewAnswered;
    // Declared last and so destroyed first, while the fake blocker and the lists that its
    // callbacks write to still exist.
    std::unique_ptr<BrowserModel> model;
};

// Fields that are not set keep their defaults, so comparing with such a value also shows that no
// referer or duration was filled in.
FoundVideo video(const QString &url, bool generic = false)
{
    FoundVideo found;
    found.url = url;
    found.isGeneric = generic;
    return found;
}

TEST(BrowserModelStates, StartPageWebPageAndFailedPage)
{
    Browser browser;
    BrowserModel &model = *browser.model;
    EXPECT_TRUE(model.isShowingStart());
    EXPECT_FALSE(model.url());
    EXPECT_FALSE(model.canGoBack());
    EXPECT_EQ(model.existingWebView(), nullptr) << "the web view is made on first use";

    // open() changes the visible state at once, although the view does not get the address until
    // the wait below is over.
    model.open(QUrl("https://site.test/a"));
    EXPECT_FALSE(model.isShowingStart()) << "the page state shows before the load begins";
    await(model.waitForOpen());
    EXPECT_EQ(browser.proxies, QStringList{" "}) << "opening hands the proxy setting on";
    ASSERT_EQ(browser.view->loads, QList<QUrl>{QUrl("https://site.test/a")});
    EXPECT_TRUE(model.isLoading());
    browser.view->finish();
    EXPECT_EQ(model.url(), QUrl("https://site.test/a"));
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.progress(), 1.0);
    EXPECT_TRUE(model.canGoBack()) << "back from the first page leads to the start page";

    // A provisional failure names its URL while the view still shows the last page.
    browser.view->fail(QUrl("https://down.test/"), -105);
    EXPECT_EQ(model.failedURL(), QUrl("https://down.test/"));
    EXPECT_EQ(model.failureCode(), -1003);
    EXPECT_EQ(model.url(), QUrl("https://down.test/"));
    EXPECT_EQ(model.detection().kind, Kind::Idle);

    // Reload on the error view opens the failed page again.
    model.reloadOrStop();
    await(model.waitForOpen());
    EXPECT_FALSE(model.failedURL());
    EXPECT_EQ(browser.view->loads.last(), QUrl("https://down.test/"));
    browser.view->fail(QUrl("https://down.test/"), -102);
    EXPECT_EQ(model.failureCode(), -1004);

    // Back clears the error and shows the view's page.
    model.goBack();
    EXPECT_FALSE(model.failedURL());
    EXPECT_FALSE(model.isShowingStart());
    // The address is still the failed one because the reload made it the view's own page; only the
    // error is gone.
    EXPECT_EQ(model.url(), QUrl("https://down.test/"));
}

TEST(BrowserModelStates, OnlyNetworkFailuresShowTheErrorView)
{
    struct Case {
        int engineCode;
        std::optional<int> shown;
    };
    // Several engine codes share one shown code: -102, -104, -109 and -312 all become -1004, while
    // -100, -101 and -21 become -1005. An empty second value means that the failure is ignored and
    // no error view appears, as for -3, -324 and the positive 404.
    for (const Case &c : {Case{-3, {}}, Case{-106, -1009}, Case{-105, -1003}, Case{-137, -1006}, Case{-102, -1004},
                          Case{-104, -1004}, Case{-109, -1004}, Case{-7, -1001}, Case{-118, -1001}, Case{-100, -1005},
                          Case{-101, -1005}, Case{-21, -1005}, Case{-312, -1004}, Case{-202, -1202}, Case{-201, -1202}, Case{-107, -1200}, Case{-324, {}},
                          Case{404, {}}}) {
        // A new browser for each code, so that an error shown for one case cannot pass for the
        // next.
        Browser browser;
        browser.openPage("https://site.test/");
        browser.view->fail(QUrl("https://site.test/"), c.engineCode);
        EXPECT_EQ(browser.model->failedURL().has_value(), c.shown.has_value()) << c.engineCode;
        if (c.shown)
            EXPECT_EQ(browser.model->failureCode(), *c.shown) << c.engineCode;
    }
}

TEST(BrowserModelStates, BackWithoutHistoryShowsTheStartPageAndForwardReturnsWithoutReloading)
{
    Browser browser;
    BrowserModel &model = *browser.model;
    browser.openPage("https://site.test/one");
    browser.view->finish();
    // Going back from the first page only covers the view with the start page. The view and its
    // page are kept, which is why going forward needs no load.
    model.goBack();
    EXPECT_TRUE(model.isShowingStart());
    EXPECT_FALSE(model.url());
    EXPECT_FALSE(model.isLoading());
    EXPECT_FALSE(model.canGoBack());
    EXPECT_TRUE(model.canGoForward()) << "the view still holds its page";

    model.goForward();
    EXPECT_FALSE(model.isShowingStart());
    EXPECT_EQ(model.url(), QUrl("https://site.test/one"));
    EXPECT_EQ(browser.view->loads.size(), 1) << "no new load";

}

TEST(BrowserModelStates, RenderProcessGoneShowsTheErrorView)
{
    Browser browser;
    browser.openPage("https://site.test/heavy");
    browser.view->finish();
    // The model drops its view in response, so browser.view is stale from here until the reload
    // makes a second one. The failed address has to be remembered apart from the view for that
    // reload to work.
    emit browser.view->renderProcessGone();
    EXPECT_EQ(browser.model->failedURL(), QUrl("https://site.test/heavy"));
    EXPECT_EQ(browser.model->existingWebView(), nullptr) << "the dead view is dropped";
    browser.model->reloadOrStop();
    await(browser.model->waitForOpen());
    EXPECT_EQ(browser.viewsMade, 2) << "the page loads in a new view";
    EXPECT_EQ(browser.view->loads.last(), QUrl("https://site.test/heavy"));
    EXPECT_FALSE(browser.model->failedURL());
}

TEST(BrowserModelNavigation, CloseResetsEverythingAndTheNextOpenMakesANewView)
{
    Browser browser;
    BrowserModel &model = *browser.model;
    browser.openPage("https://site.test/a");
    browser.view->finish();
    // This page is left unfinished, so that close() has a running load as well as a history to
    // clear.
    browser.openPage("https://site.test/b");
    // Attached after the opens, so the one change it counts is the view being removed by close().
    QSignalSpy viewChanges(&model, &BrowserModel::webViewChanged);
    model.close();
    EXPECT_EQ(model.existingWebView(), nullptr);
    EXPECT_EQ(viewChanges.count(), 1);
    EXPECT_TRUE(model.isShowingStart());
    EXPECT_FALSE(model.url());
    EXPECT_FALSE(model.isLoading());
    EXPECT_EQ(model.progress(), 0.0);
    EXPECT_FALSE(model.canGoBack());
    EXPECT_FALSE(model.canGoForward());
    EXPECT_EQ(model.detection().kind, Kind::Idle);
    EXPECT_TRUE(model.sightings().isEmpty());

    browser.openPage("https://site.test/c");
    EXPECT_EQ(browser.viewsMade, 2);
    // The list holds only the last address because it belongs to the new view, which starts
    // without the old history.
    EXPECT_EQ(browser.view->loads, QList<QUrl>{QUrl("https://site.test/c")});
}

TEST(BrowserModelNavigation, TheFirstLoadWaitsForTheBlockerAndACloseMeanwhileDropsIt)
{
    Browser browser;
    // Put in before the first open, so that open finds the rules not ready and has to wait.
    browser.blocking.ready = Latch();
    BrowserModel &model = *browser.model;
    model.open(QUrl("https://site.test/early"));
    // Turning the loop lets the open run up to its wait on the blocker. Awaiting the open here
    // would instead last until the latch opens or the time limit passes.
    browser.settle();
    ASSERT_NE(browser.view, nullptr);
    EXPECT_TRUE(browser.view->loads.isEmpty()) << "nothing loads before the blocker's rules are in";
    FakeWebView *first = browser.view;
    model.close();
    // This wakes the open that close() has overtaken. It must notice that and stop: viewsMade
    // staying at 1 shows that it made no new view.
    browser.blocking.ready.open();
    await(model.waitForOpen());
    EXPECT_EQ(browser.viewsMade, 1);
    EXPECT_NE(first, nullptr);

    model.open(QUrl("https://site.test/later"));
    await(model.waitForOpen());
    EXPECT_EQ(browser.view->loads, QList<QUrl>{QUrl("https://site.test/later")});
    // The first entry being the later page also shows that the abandoned open applied no rules for
    // its own address.
    EXPECT_EQ(browser.blocking.applied.first(), QUrl("https://site.test/later"))
        << "the site's rules are in place before its load";
}

TEST(BrowserModelNavigation, ASlowBlockerHoldsTheFirstPageAFewSecondsAtMostAndThatIsSaid)
{
    // A limit of 150 ms instead of the default 3000 keeps the test short while still passing
    // through the time limit.
    Browser browser(std::chrono::milliseconds(150));
    browser.blocking.ready = Latch(); // its stored rules take long
    BrowserModel &model = *browser.model;
    model.open(QUrl("https://site.test/first"));
    // The latch is still closed, so this returns only because the limit ran out.
    await(model.waitForOpen());
    ASSERT_NE(browser.view, nullptr);
    EXPECT_EQ(browser.view->loads, QList<QUrl>{QUrl("https://site.test/first")}) << "the page loads all the same";
    EXPECT_TRUE(model.loadedBeforeBlocker());
    EXPECT_EQ(browser.blocking.prepares, 1);

    // Once the rules are in, nothing more is said, and the next page no longer waits.
    QSignalSpy ready(&model, &BrowserModel::loadedBeforeBlockerChanged);
    browser.blocking.ready.open();
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_FALSE(model.loadedBeforeBlocker());
    model.open(QUrl("https://site.test/second"));
    await(model.waitForOpen());
    EXPECT_EQ(browser.view->loads.last(), QUrl("https://site.test/second"));
    EXPECT_FALSE(model.loadedBeforeBlocker());
}

TEST(BrowserModelNavigation, RefusesSchemesThatLeaveTheWeb)
{
    Browser browser;
    browser.openPage("https://site.test/");
    for (const char *address : {"pelko://x", "file:///etc/passwd", "mailto:a@b.test", "steam://run/1", "javascript:1"})
        EXPECT_FALSE(browser.view->navigate(QUrl(address))) << address;
    for (const char *address : {"https://a.test/", "http://a.test/", "about:blank", "data:text/html,x", "blob:https://a.test/1"})
        EXPECT_TRUE(browser.view->navigate(QUrl(address))) << address;
    // The second argument is false for a frame; the same schemes are refused there as for the page
    // itself.
    EXPECT_FALSE(browser.view->navigate(QUrl("pelko://x"), false)) << "nor from a frame";
    // A pop-up reaches the model by a signal and not through navigate(), so its scheme needs a
    // check of its own. The list of loads still holding one entry shows that it was dropped.
    emit browser.view->newWindowRequested(QUrl("pelko://y"));
    EXPECT_EQ(browser.view->loads.size(), 1) << "nor as a pop-up";
}

TEST(BrowserModelNavigation, PopupsFromBlockedAndUnblockedSites)
{
    Browser browser;
    browser.openPage("https://news.test/");
    browser.view->finish();
    // The fake blocker refuses exactly this address and counts each time it is asked, which
    // popupQuestions shows.
    browser.blocking.blockedPopups = {QUrl("https://ads.test/pop")};

    QSignalSpy blocked(browser.model.get(), &BrowserModel::popupBlocked);
    emit browser.view->newWindowRequested(QUrl("https://ads.test/pop"));
    EXPECT_EQ(blocked.count(), 1);
    EXPECT_EQ(browser.view->loads.size(), 1) << "the blocked pop-up never loads";

    // The allowed pop-up loads in the same view instead of a new one, so its opener stays in the
    // history.
    emit browser.view->newWindowRequested(QUrl("https://shop.test/item"));
    EXPECT_EQ(browser.view->loads.last(), QUrl("https://shop.test/item")) << "an allowed pop-up is the next page";
    EXPECT_EQ(browser.view->openedFrom, QList<QUrl>{QUrl("https://news.test/")}) << "asked for by its opener";
    EXPECT_TRUE(browser.view->canGoBack()) << "and back returns to its opener";
    EXPECT_EQ(browser.blocking.popupQuestions, 2);

    // A site with blocking off opens its pop-ups without asking the rules.
    browser.blocking.unblocked.insert("shop.test");
    emit browser.view->newWindowRequested(QUrl("https://ads.test/pop"));
    EXPECT_EQ(browser.view->loads.last(), QUrl("https://ads.test/pop"));
    EXPECT_EQ(browser.blocking.popupQuestions, 2);

    emit browser.view->newWindowRequested(QUrl());
    // The three loads are the first page, the shop page and the pop-up from the exempt site.
    EXPECT_EQ(browser.view->loads.size(), 3) << "a request without address is dropped";
}

TEST(BrowserModelNavigation, APopUpWithoutTheUserIsHeldBackUntilAskedFor)
{
    Browser browser;
    browser.openPage("https://pushy.test/");
    QSignalSpy held(browser.model.get(), &BrowserModel::blockedPopupChanged);
    // The last argument says whether the user acted. Without that, a request is only remembered,
    // and each one replaces the one before, so after twenty requests n=20 is held and there is no
    // queue.
    for (int n = 1; n <= 20; ++n)
        emit browser.view->newWindowRequested(QUrl(QString("https://pushy.test/pop?n=%1").arg(n)), false);
    EXPECT_EQ(browser.view->loads, QList<QUrl>{QUrl("https://pushy.test/")}) << "the page stays the page";
    EXPECT_EQ(browser.model->blockedPopup(), QUrl("https://pushy.test/pop?n=20"));
    EXPECT_EQ(held.count(), 20);
    emit browser.view->newWindowRequested(QUrl("https://shop.test/item"), true);
    EXPECT_EQ(browser.view->loads.last(), QUrl("https://shop.test/item")) << "a click's pop-up opens as the next page";
    EXPECT_EQ(browser.model->blockedPopup(), QUrl()) << "a new page starts without the notice";

    emit browser.view->newWindowRequested(QUrl("https://shop.test/again"), false);
    // Opening the held pop-up also clears it, so the second call below finds nothing to open.
    browser.model->openBlockedPopup();
    EXPECT_EQ(browser.view->loads.last(), QUrl("https://shop.test/again"));
    EXPECT_TRUE(browser.view->canGoBack()) << "back returns to the page that wanted it";
    EXPECT_EQ(browser.model->blockedPopup(), QUrl());
    const auto loads = browser.view->loads.size();
    browser.model->openBlockedPopup();
    EXPECT_EQ(browser.view->loads.size(), loads) << "nothing held, nothing opens";
}

TEST(BrowserModelNavigation, BlockingForTheSiteReloadsThePage)
{
    Browser browser;
    // The start page has no site to set blocking for, and the call must not create a view just to
    // find that out.
    browser.model->setBlockingForPage(false);
    EXPECT_EQ(browser.view, nullptr) << "nothing on the start page before any page";
    browser.openPage("https://site.test/");
    browser.view->finish();
    browser.model->setBlockingForPage(false);
    EXPECT_TRUE(browser.blocking.unblocked.contains("site.test"));
    // A single reload makes the changed setting take effect on the page already shown.
    EXPECT_EQ(browser.view->reloads, 1);
}

TEST(BrowserModelNavigation, SubmitOpensAddressesAndSearches)
{
    Browser browser;
    // Blank input is ignored before a view is made, so the pointer is still null.
    browser.model->submit("   ");
    EXPECT_EQ(browser.view, nullptr);
    browser.model->submit(" example.com \n");
    await(browser.model->waitForOpen());
    EXPECT_EQ(browser.view->loads.last(), QUrl("https://example.com"));
    browser.model->submit("two words");
    await(browser.model->waitForOpen());
    EXPECT_EQ(browser.view->loads.last().path(), "/search");
    EXPECT_EQ(browser.view->loads.last().query(QUrl::FullyDecoded), "q=two words");
}

TEST(BrowserModelDetection, AVideoPageIsFoundAtOnceWithoutAProbe)
{
    Browser browser;
    browser.openPage("https://www.youtube.com/watch?v=abc");
    browser.view->finish();
    // The address alone identifies the video, so the result is there without turning the event
    // loop, and neither the page script nor the probe is used.
    ASSERT_EQ(browser.model->detection().kind, Kind::Found);
    EXPECT_EQ(browser.model->detection().videos,
              QList<FoundVideo>{BrowserDetection::pageVideo(QUrl("https://www.youtube.com/watch?v=abc"))});
    EXPECT_TRUE(browser.view->scripts.isEmpty());
    EXPECT_TRUE(browser.probed.isEmpty());
}

TEST(BrowserModelDetection, AnUndecidedPageWithoutVideoElementAsksNothing)
{
    Browser browser;
    browser.openPage("https://blog.test/post");
    EXPECT_EQ(browser.model->detection().kind, Kind::Idle) << "a loading page is not looked at";
    browser.view->finish();
    EXPECT_EQ(browser.model->detection().kind, Kind::Searching);
    // The page check is a script that asks the view whether the page holds a video. Detection
    // stays at Searching until its answer arrives.
    ASSERT_EQ(browser.view->scripts, QStringList{BrowserModel::pageCheckScript()});
    // A negative answer ends the search before the probe, which would otherwise run for every
    // ordinary page.
    browser.view->answerScripts(false);
    browser.settle();
    EXPECT_EQ(browser.model->detection().kind, Kind::None);
    EXPECT_TRUE(browser.probed.isEmpty());
}

TEST(BrowserModelDetection, MediaStartingOrTheDocumentBeingReadyStartsDetectionBeforeTheLoadEnds)
{
    Browser browser;
    browser.openPage("https://player.test/watch");
    ASSERT_TRUE(browser.model->isLoading());
    EXPECT_EQ(browser.model->detection().kind, Kind::Idle);
    // The sighting carries the media address and the frame it was seen in. It is enough for an
    // offer, so detection does not wait for the load to end.
    browser.model->receiveSighting({Sighting::Kind::File, "https://cdn.test/a.mp4", "https://player.test/watch"});
    EXPECT_TRUE(browser.model->isLoading());
    EXPECT_EQ(browser.model->detectedURL(), QUrl("https://player.test/watch"));
    ASSERT_EQ(browser.model->detection().kind, Kind::Found) << "the playing video, while the page still loads";
    EXPECT_EQ(browser.model->detection().videos.first().url, QString("https://cdn.test/a.mp4"));

    // A page whose document is ready but which shows no video yet is looked at again at the end.
    Browser other;
    other.openPage("https://blog.test/post");
    emit other.view->documentReady(QUrl("https://blog.test/post"));
    ASSERT_EQ(other.view->scripts, QStringList{BrowserModel::pageCheckScript()});
    // This answer settles detection only for now. A player may be added to the document later, so
    // the end of the load runs the check a second time.
    other.view->answerScripts(false);
    other.settle();
    EXPECT_EQ(other.model->detection().kind, Kind::None);
    other.view->finish();
    EXPECT_EQ(other.view->scripts.size(), 2) << "asked again once the page has loaded";
}

TEST(BrowserModelDetection, SniffedMediaAreOfferedAtOnceAndTheProbeMergesIn)
{
    Browser browser;
    browser.openPage("https://player.test/watch");
    // A preset answer lets the view reply to the page check by itself; a positive one moves
    // detection on to the probe.
    browser.view->scriptAnswer = true;
    browser.view->finish();
    browser.settle();
    ASSERT_EQ(browser.probed, QList<QUrl>{QUrl("https://player.test/watch")});
    // Attached once the probe is pending, so it counts only the changes that the sightings cause.
    QSignalSpy changes(browser.model.get(), &BrowserModel::detectionChanged);
    browser.model->receiveSighting({Sighting::Kind::HlsMaster, "https://cdn.test/master.m3u8", "https://player.test/watch"});
    ASSERT_EQ(browser.model->detection().kind, Kind::Found) << "while the probe still runs";
    EXPECT_EQ(browser.model->detection().videos.first().referer, QString("https://player.test/watch"));
    // A media playlist sighted after its master adds nothing to the offer, so no second change is
    // signalled.
    browser.model->receiveSighting({Sighting::Kind::Hls, "https://cdn.test/720.m3u8", "https://player.test/watch"});
    EXPECT_EQ(changes.count(), 1) << "the same offer notifies once";

    // The probe returns a generic entry for the page and the master playlist that was already
    // sniffed. The generic one is dropped and the duplicate merged, leaving one video. It equals a
    // bare video() without a referer, whereas the sniffed copy had one, so the probed copy is the
    // one kept.
    browser.probeAnswer = {video("https://player.test/watch", true), video("https://cdn.test/master.m3u8")};
    browser.probeAnswered.open();
    browser.settle();
    ASSERT_EQ(browser.model->detection().videos.size(), 1);
    EXPECT_EQ(browser.model->detection().videos.first(), video("https://cdn.test/master.m3u8"))
        << "the generic result is left out and the probed copy comes first";
}

TEST(BrowserModelDetection, AStaleProbeAnswerAfterNavigatingIsDropped)
{
    Browser browser;
    browser.openPage("https://first.test/");
    browser.view->scriptAnswer = true;
    browser.view->finish();
    browser.settle();
    // The first page's probe is now waiting on its latch and stays so through the navigation
    // below.
    ASSERT_EQ(browser.probed.size(), 1);

    // The user follows a link while the probe runs.
    browser.openPage("https://second.test/");
    // The second page has no video, so any result that shows up for it could only come from the
    // first page's probe.
    browser.view->scriptAnswer = false;
    browser.view->finish();
    browser.settle();
    EXPECT_EQ(browser.model->detection().kind, Kind::None);
    browser.probeAnswer = {video("https://first.test/clip")};
    // Releases the probe of the page that was left. Its answer has to be matched to the page that
    // asked, not to the one shown now.
    browser.probeAnswered.open();
    browser.settle();
    EXPECT_EQ(browser.model->detection().kind, Kind::None) << "the first page's answer is not the second's";
    EXPECT_EQ(browser.model->detectedURL(), QUrl("https://second.test/"));
}

TEST(BrowserModelDetection, ADrmRequestMarksThePageProtectedUntilAVideoTurnsUp)
{
    Browser browser;
    browser.openPage("https://tv.test/");
    browser.view->finish();
    // This sighting has no media address, so there is nothing to offer. It only changes the end
    // result of an empty search from None to Protected.
    browser.model->receiveSighting({Sighting::Kind::Drm, {}, "https://tv.test/"});
    browser.view->answerScripts(false);
    browser.settle();
    EXPECT_EQ(browser.model->detection().kind, Kind::Protected);
    // A playable file outranks the protection mark, whichever of the two came first.
    browser.model->receiveSighting({Sighting::Kind::File, "https://tv.test/trailer.mp4", "https://tv.test/"});
    EXPECT_EQ(browser.model->detection().kind, Kind::Found);
}

TEST(BrowserModelSightings, AreKeptPerPageCappedAndDroppedOnTheNextLoad)
{
    Browser browser;
    browser.model->receiveSighting({Sighting::Kind::File, "https://a.test/v.mp4", "https://a.test/"});
    EXPECT_TRUE(browser.model->sightings().isEmpty()) << "no web view, no page";
    browser.openPage("https://flood.test/");
    // Sends 20 more than the limit allows. The surplus is discarded, so a page that keeps
    // reporting media cannot grow the list without bound.
    for (int i = 0; i < BrowserModel::maxSightingsPerPage + 20; ++i)
        browser.model->receiveSighting({Sighting::Kind::File, QString("https://flood.test/%1.mp4").arg(i), "https://flood.test/"});
    EXPECT_EQ(browser.model->sightings().size(), BrowserModel::maxSightingsPerPage);
    EXPECT_EQ(browser.model->sightings().first().page, QUrl("https://flood.test/"));
    browser.openPage("https://next.test/");
    EXPECT_TRUE(browser.model->sightings().isEmpty());

    // Posted bodies and console reports both reach the model, after decoding.
    emit browser.view->scriptMessage(QVariantMap{{"kind", "hls"}, {"url", "https://next.test/a.m3u8"}, {"frame", "https://next.test/"}});
    emit browser.view->scriptMessage(QVariantMap{{"kind", "hls"}, {"url", "pelko://x"}, {"frame", "https://next.test/"}});
    emit browser.view->consoleMessage(QString::fromLatin1(MediaSniffer::consolePrefix) +
                                      R"({"kind":"dash","url":"https://other.test/m.mpd","frame":"https://other.test/f"})");
    emit browser.view->consoleMessage(R"({"kind":"dash","url":"https://other.test/m.mpd","frame":"https://other.test/f"})");
    ASSERT_EQ(browser.model->sightings().size(), 2);
    EXPECT_EQ(browser.model->sightings()[1].sighting.frame, "https://other.test/f");
}

TEST(BrowserModelPreviews, ThreeAtATimeOncePerPageLoadAndDroppedByTheNextLoad)
{
    Browser browser;
    browser.openPage("https://player.test/");
    browser.view->finish();
    const QString frame = "https://player.test/";
    for (const char *url : {"https://cdn.test/1.m3u8", "https://cdn.test/2.m3u8", "https://cdn.test/3.m3u8", "https://cdn.test/4.m3u8"})
        browser.model->receiveSighting({Sighting::Kind::Hls, url, frame});
    browser.settle();
    // All four videos have an entry marked as loading, though just three loaders run; the fourth
    // is queued and looks the same to the interface.
    EXPECT_EQ(browser.model->previews().size(), 4);
    EXPECT_TRUE(std::all_of(browser.model->previews().cbegin(), browser.model->previews().cend(),
                            [](const BrowserModel::Preview &p) { return p.isLoading; }));
    EXPECT_EQ(browser.previewed.size(), 3) << "the fourth waits";
    EXPECT_EQ(browser.model->runningPreviews(), 3);

    // Finishing the first three frees a slot for the fourth, which finds the latch already open.
    // That takes more turns of the loop, hence the second settle().
    browser.previewAnswered.open();
    browser.settle();
    browser.settle();
    EXPECT_EQ(browser.previewed.size(), 4);
    const BrowserModel::Preview done = browser.model->previews().value("https://cdn.test/1.m3u8");
    EXPECT_FALSE(done.isLoading);
    EXPECT_EQ(done.image, QByteArray("jpeg"));
    EXPECT_EQ(done.duration, 9.5);
    // The image is handed to the interface as a data URL, so it needs no file.
    EXPECT_TRUE(browser.model->previewOf("https://cdn.test/1.m3u8").value("image").toString().startsWith("data:image/jpeg;base64,"));

    // Found again: no second preview.
    browser.model->receiveSighting({Sighting::Kind::Dash, "https://cdn.test/5.mpd", frame});
    browser.settle();
    EXPECT_EQ(browser.previewed.size(), 5);
    EXPECT_EQ(std::count(browser.previewed.begin(), browser.previewed.end(), "https://cdn.test/1.m3u8"), 1);

    // The next page load drops everything, running previews too.
    browser.previewAnswered = Latch();
    browser.model->receiveSighting({Sighting::Kind::Dash, "https://cdn.test/6.mpd", frame});
    browser.settle();
    ASSERT_EQ(browser.model->runningPreviews(), 1);
    browser.openPage("https://next.test/");
    EXPECT_TRUE(browser.model->previews().isEmpty());
    // The count drops as soon as the next page opens, without waiting for the cancelled loader to
    // return.
    EXPECT_EQ(browser.model->runningPreviews(), 0);
    // Now the cancelled loader can finish. Its result must not create an entry for the new page.
    browser.previewAnswered.open();
    browser.settle();
    EXPECT_TRUE(browser.model->previews().isEmpty()) << "a cancelled preview's answer is dropped";
}

TEST(BrowserModelPreviews, AVideoKeepsItsOwnDurationAndAPageFloodIsCapped)
{
    Browser browser;
    browser.previewAnswered.open();
    browser.openPage("https://player.test/");
    browser.view->scriptAnswer = true;
    FoundVideo probed = video("https://player.test/clip");
    // Differs from the 9.5 that every preview reports, so the check below shows that the probe's
    // duration wins.
    probed.duration = 61.0;
    browser.probeAnswer = {probed};
    browser.probeAnswered.open();
    browser.view->finish();
    browser.settle();
    browser.settle();
    EXPECT_EQ(browser.model->previews().value("https://player.test/clip").duration, 61.0);
    // The probed clip already has a preview and counts towards the limit. The sightings alone
    // exceed it by ten, so the total stops exactly at the maximum.
    for (int i = 0; i < BrowserModel::maxPreviewsPerPage + 10; ++i)
        browser.model->receiveSighting({Sighting::Kind::Hls, QString("https://cdn.test/%1.m3u8").arg(i), "https://player.test/"});
    EXPECT_EQ(browser.model->previews().size(), BrowserModel::maxPreviewsPerPage);
}

TEST(BrowserModelBlocking, NewRulesApplyToThePageShownWithoutReloading)
{
    Browser browser;
    browser.openPage("https://site.test/");
    browser.view->finish();
    // Forgets the rules applied during the load, leaving only what the change hook applies.
    browser.blocking.applied.clear();
    ASSERT_TRUE(browser.blocking.onRulesChange);
    browser.blocking.onRulesChange();
    EXPECT_EQ(browser.blocking.applied, QList<QUrl>{QUrl("https://site.test/")});
    EXPECT_EQ(browser.view->reloads, 0);
    // The blocker outlives the model here. A hook left in place would call into a destroyed model
    // at the next change of rules.
    browser.model.reset();
    EXPECT_FALSE(browser.blocking.onRulesChange) << "a gone model leaves no hook behind";
}

} // namespace

namespace {

// Without yt-dlp the page stands for its video only until the page shows media of its own:
// one <video> is one offer, not the page and its video.
TEST(BrowserModelDetection, WithoutAProbeThePagesOwnVideoTakesThePlaceOfThePage)
{
    // Built by hand instead of with Browser, because that helper always supplies a probe and here
    // the service must stay unset. The blocker is declared before the model, so it outlives it.
    FakeBlocking blocking;
    blocking.ready.open();
    FakeWebView *view = nullptr;
    BrowserModel::Services services;
    services.makeView = [&] {
        auto made = std::make_unique<FakeWebView>();
        made->scriptAnswer = QVariant(true); // the page check finds a <video>
        view = made.get();
        return made;
    };
    services.blocking = &blocking;
    BrowserModel model(std::move(services));
    model.open(QUrl("https://blog.test/post"));
    await(model.waitForOpen());
    view->finish();
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(model.detection().kind, Kind::Found);
    // With no probe to ask, a positive page check offers the page's own address as the video.
    ASSERT_EQ(model.foundCount(), 1) << "the page alone, while it shows nothing";
    model.receiveSighting({Sighting::Kind::File, "https://blog.test/clip.mp4", "https://blog.test/post"});
    ASSERT_EQ(model.foundCount(), 1);
    EXPECT_EQ(model.detection().videos.first().url, "https://blog.test/clip.mp4");
}

} // namespace
