#include "BrowserPageModel.h"
#include "browser/FakeBrowserParts.h"
#include "support/TestTask.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// The page stays loaded while the library or the start page shows, and is heard only while
// it is in sight.
TEST(BrowserPageSound, APageOutOfSightIsMutedUntilItShowsAgain)
{
    FakeBlocking blocking;
    blocking.ready.open();
    BrowserModel::Services services;
    services.makeView = [] { return std::make_unique<FakeWebView>(); };
    services.blocking = &blocking;
    BrowserModel browser(std::move(services));
    BrowserPageModel page;
    page.setBrowser(&browser);
    browser.open(QUrl(QStringLiteral("https://video.example/watch")));
    await(browser.waitForOpen());
    auto *view = static_cast<FakeWebView *>(browser.existingWebView());
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->muted);

    // The library shows: the browser page goes, the page is silenced.
    browser.pauseMedia();
    EXPECT_TRUE(view->muted);
    page.appeared();
    EXPECT_FALSE(view->muted);

    // Behind the start page it stays silent, even when the browser page comes back.
    browser.showStart();
    EXPECT_TRUE(view->muted);
    browser.pauseMedia();
    page.appeared();
    EXPECT_TRUE(view->muted);
    browser.goForward();
    EXPECT_FALSE(view->muted);
}

} // namespace
