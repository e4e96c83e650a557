/*
 * Checks how BrowserModel picks a sign-in page, remembers the job that waits for it and hands that
 * job back once the site counts as signed in, with no web engine and no network. SignInBrowser
 * wires the model to a fake view, a plain set of site names and callbacks that record what they
 * are given. A test changes that set, lets the model refresh, and then reads the retries, the
 * pending sign-in and the list of sites. Refreshing and opening go on after the call returns, so a
 * test awaits or runs the event loop before it checks them.
 */
#include "browser/BrowserModel.h"
#include "browser/FakeBrowserParts.h"
#include "pipeline/PipelineJob.h"
#include "support/TestTask.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

using JobPointer = std::shared_ptr<PipelineJob>;

// The step list is empty because no job is run here; the tests compare only the shared pointers.
JobPointer job(const QString &title)
{
    return std::make_shared<PipelineJob>(title, QList<PipelineStep>{});
}

// A model over fake views whose cookie store signs in to `sites`, whose questions are answered
// by `answer`, and whose retries are recorded.
struct SignInBrowser {
    SignInBrowser()
    {
        blocking.ready.open();
        BrowserModel::Services services;
        services.makeView = [this] {
            auto made = std::make_unique<FakeWebView>();
            // The model owns the view. This pointer only lets a test look at the loads, and it
            // stays null until the model asks for a view.
            view = made.get();
            return made;
        };
        services.blocking = &blocking;
        // The set is passed by value, so a refresh reports the sites as they were when it asked,
        // even if a test changes them meanwhile.
        services.signedInSites = [this] { return currentSites(sites); };
        services.clearWebsiteData = [this] {
            ++clears;
            sites.clear();
            return nothing();
        };
        services.retry = [this](const JobPointer &retried) { retries.append(retried); };
        services.confirm = [this](BrowserQuestion question) {
            asked.append(question.title);
            // Read when the question is asked, so a test can change the answer between two
            // requests.
            return answerWith(answer);
        };
        model = std::make_unique<BrowserModel>(std::move(services));
    }
    static Task<QSet<QString>> currentSites(QSet<QString> sites) { co_return sites; }
    static Task<bool> answerWith(bool answer) { co_return answer; }
    static Task<> nothing() { co_return; }

    void signIn(const JobPointer &waiting, const QString &address)
    {
        model->signIn(waiting, address);
        // Waits for the opening to end, so that the view and its load can be checked straight
        // after this call.
        await(model->waitForOpen());
    }
    // A change of the cookie store, and the refresh it starts.
    void cookiesChange()
    {
        model->refreshSignedInSitesSoon();
        // The refresh does not end within the call above; several turns let its queued steps run,
        // and a retry too many would show here as well.
        for (int turn = 0; turn < 8; ++turn)
            QCoreApplication::processEvents();
    }

    FakeBlocking blocking;
    FakeWebView *view = nullptr;
    QSet<QString> sites;
    int clears = 0;
    QList<JobPointer> retries;
    bool answer = true;
    QStringList asked;
    // Declared last and so destroyed first, while the members its callbacks use still exist.
    std::unique_ptr<BrowserModel> model;
};

struct PageCase {
    const char *site;
    const char *address;
    const char *page;
};

class BrowserSignInPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(BrowserSignInPage, IsChosenByTheSite)
{
    const PageCase &c = GetParam();
    // Compared fully encoded, because the address nested in "continue" must keep its %3A%2F%2F; a
    // decoded form could hide a lost escape.
    EXPECT_EQ(BrowserModel::signInPage(QString::fromLatin1(c.site), QUrl(QString::fromLatin1(c.address))).toString(QUrl::FullyEncoded),
              QString::fromLatin1(c.page));
}

// YouTube signs in at Google and returns to its own home page, bilibili.com has a passport page,
// and vimeo.com gets the job's own address back unchanged.
INSTANTIATE_TEST_SUITE_P(Sites, BrowserSignInPage, ::testing::Values(
    PageCase{"youtube.com", "https://www.youtube.com/watch?v=1",
             "https://accounts.google.com/ServiceLogin?service=youtube&continue=https%3A%2F%2Fwww.youtube.com%2F"},
    PageCase{"bilibili.com", "https://www.bilibili.com/video/BV1", "https://passport.bilibili.com/login"},
    PageCase{"vimeo.com", "https://vimeo.com/123", "https://vimeo.com/123"}));

TEST(BrowserSignIn, ASignedInSiteRetriesItsJobOnceAndEndsThePendingSignIn)
{
    SignInBrowser browser;
    QSignalSpy pendingChanges(browser.model.get(), &BrowserModel::pendingSignInChanged);
    const JobPointer waiting = job("Film");
    // The host in capitals is still the site's.
    browser.signIn(waiting, "https://WWW.YOUTUBE.COM/watch?v=1");
    ASSERT_TRUE(browser.model->pendingSignIn());
    EXPECT_EQ(browser.model->pendingSignIn()->site, "youtube.com");
    EXPECT_EQ(browser.model->pendingSignIn()->job, waiting);
    ASSERT_NE(browser.view, nullptr);
    EXPECT_EQ(browser.view->loads.value(0).host(), "accounts.google.com");
    EXPECT_FALSE(browser.model->isShowingStart());

    // Signed in to another site only: still waiting.
    browser.sites = {"bilibili.com"};
    browser.cookiesChange();
    EXPECT_TRUE(browser.model->pendingSignIn());
    EXPECT_TRUE(browser.retries.isEmpty());

    // The user left for the start page before the sign-in finished; several refreshes overlap.
    browser.model->showStart();
    browser.sites = {"bilibili.com", "youtube.com"};
    // This refresh and the ones that cookiesChange starts may each find youtube.com newly signed
    // in; the job must still be handed back once.
    browser.model->refreshSignedInSites();
    browser.cookiesChange();
    browser.cookiesChange();
    EXPECT_EQ(browser.retries, QList<JobPointer>{waiting});
    EXPECT_FALSE(browser.model->pendingSignIn());
    EXPECT_EQ(browser.model->signedInSiteList(), (QStringList{"bilibili.com", "youtube.com"}));
    // One change when the sign-in began and one when it ended; the overlapping refreshes add none.
    EXPECT_EQ(pendingChanges.size(), 2);

    // The banner's retry after the automatic one does nothing.
    browser.model->retryPendingSignIn();
    EXPECT_EQ(browser.retries.size(), 1);
}

TEST(BrowserSignIn, OnlyTheLastRequestWaitsAndASiteWithoutCheckWaitsForTheBanner)
{
    SignInBrowser browser;
    const JobPointer first = job("First");
    const JobPointer second = job("Second");
    browser.signIn(first, "https://www.bilibili.com/video/BV1");
    EXPECT_EQ(browser.view->loads.value(0), QUrl("https://passport.bilibili.com/login"));
    browser.signIn(second, "https://vimeo.com/123");
    EXPECT_EQ(browser.view->loads.value(1), QUrl("https://vimeo.com/123"));
    EXPECT_EQ(browser.model->pendingSignIn()->site, "vimeo.com");

    // Both sites count as signed in, so a first request that was still kept would be retried here.
    browser.sites = {"bilibili.com", "vimeo.com"};
    browser.cookiesChange();
    EXPECT_TRUE(browser.retries.isEmpty()) << "vimeo.com has no sign-in check; the first job was replaced";
    ASSERT_TRUE(browser.model->pendingSignIn());

    // The first call ends the pending sign-in, so the second finds nothing to retry.
    browser.model->retryPendingSignIn();
    browser.model->retryPendingSignIn();
    EXPECT_EQ(browser.retries, QList<JobPointer>{second});
    EXPECT_FALSE(browser.model->pendingSignIn());
}

TEST(BrowserSignIn, AnAddressWithoutHostOpensNothing)
{
    SignInBrowser browser;
    // Four ways to have no host: nothing at all, plain words, a local file and a bare scheme.
    for (const char *address : {"", "not a url", "file:///tmp/a.mp4", "https://"}) {
        browser.model->signIn(job("Film"), QString::fromLatin1(address));
        EXPECT_FALSE(browser.model->pendingSignIn()) << address;
    }
    EXPECT_EQ(browser.view, nullptr);
    EXPECT_TRUE(browser.model->isShowingStart());
}

TEST(BrowserSignIn, ClearingLoginDataAsksFirstAndKeepsThePendingSignIn)
{
    SignInBrowser browser;
    browser.signIn(job("Film"), "https://vimeo.com/1");
    // Signing in to another site leaves the vimeo.com request pending, so both can be followed
    // through the clearing.
    browser.sites = {"youtube.com"};
    browser.cookiesChange();
    ASSERT_EQ(browser.model->signedInSiteList(), QStringList{"youtube.com"});

    browser.answer = false;
    browser.model->clearLoginData();
    await(browser.model->waitForClearLoginData());
    EXPECT_EQ(browser.clears, 0);
    EXPECT_EQ(browser.model->signedInSiteList(), QStringList{"youtube.com"});

    browser.answer = true;
    browser.model->clearLoginData();
    await(browser.model->waitForClearLoginData());
    EXPECT_EQ(browser.clears, 1);
    EXPECT_TRUE(browser.model->signedInSites().isEmpty());
    // Clearing signs the sites out but does not drop the job that waits.
    EXPECT_TRUE(browser.model->pendingSignIn());
    // Two entries, since the refused request asked as well.
    EXPECT_EQ(browser.asked, QStringList(2, "清除内置浏览器的登录信息？"));
    const BrowserQuestion question = BrowserModel::clearLoginDataQuestion();
    EXPECT_EQ(question.message, "所有网站都会退出登录，浏览记录和缓存也会一起清掉。");
    EXPECT_EQ(question.confirm, "清除");
    EXPECT_EQ(question.cancel, "取消");
}

} // namespace
