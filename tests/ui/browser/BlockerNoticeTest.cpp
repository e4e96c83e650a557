#include "BrowserPageModel.h"
#include "browser/FakeBrowserParts.h"
#include "support/TestTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

// A page that loaded before the blocker's rules were ready says so in the toolbar, on the page
// only, until the rules are in.
TEST(BrowserBlockerNotice, ShowsWhileAPageLoadedBeforeTheRulesAndGoesWithThem)
{
    FakeBlocking blocking; // not ready
    BrowserModel::Services services;
    services.makeView = [] { return std::make_unique<FakeWebView>(); };
    services.blocking = &blocking;
    services.blockerWait = std::chrono::milliseconds(100);
    BrowserModel browser(std::move(services));
    BrowserPageModel page;
    page.setBrowser(&browser);
    EXPECT_EQ(page.blockerNotice(), QString());

    QSignalSpy changes(&page, &BrowserPageModel::changed);
    browser.open(QUrl(QStringLiteral("https://site.test/")));
    await(browser.waitForOpen());
    EXPECT_FALSE(changes.isEmpty());
    EXPECT_EQ(page.blockerNotice(), QStringLiteral("广告拦截规则仍在准备，此页暂未拦截"));
    browser.showStart();
    EXPECT_EQ(page.blockerNotice(), QString()) << "the start page has nothing to filter";
    browser.goForward();

    QSignalSpy ready(&browser, &BrowserModel::loadedBeforeBlockerChanged);
    blocking.ready.open();
    ASSERT_TRUE(ready.wait(10000));
    EXPECT_EQ(page.blockerNotice(), QString());
}
