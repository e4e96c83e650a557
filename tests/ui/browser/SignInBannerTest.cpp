/*
 * Checks the banner that asks the user to sign in to a site, first its wording and then its life.
 * The wording comes straight from a static function. The life runs through a page model bound to a
 * browser model: a job handed to the browser makes the banner appear, leaving and returning to the
 * start page hides and restores it, and a retry passes the job to a callback and clears it.
 */
#include "BrowserPageModel.h"
#include "SignInBannerText.h"
#include "browser/FakeBrowserParts.h"
#include "support/TestTask.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

TEST(SignInBannerText, SitesWithASignInCheckRetryByThemselves)
{
    struct Case {
        const char *site;
        const char *title;
        const char *sentence;
    };
    // The title "视频 %1" holds a placeholder of its own and must come out untouched, and an empty
    // title still leaves its brackets 「」.
    for (const Case &c : {Case{"youtube.com", "Film", "登录 YouTube 后，「Film」会自动重新下载。"},
                          Case{"bilibili.com", "视频 %1", "登录 哔哩哔哩 后，「视频 %1」会自动重新下载。"},
                          Case{"vimeo.com", "Film", "登录 Vimeo 后点「现在重试」，重新下载「Film」。"},
                          Case{"example.org", "", "登录 example.org 后点「现在重试」，重新下载「」。"}})
        EXPECT_EQ(SignInBannerText::sentence(c.site, QString::fromUtf8(c.title)), QString::fromUtf8(c.sentence)) << c.site;
}

TEST(SignInBanner, ShowsOffTheStartPageWithTheCurrentTitleAndRetriesOnce)
{
    FakeBlocking blocking;
    blocking.ready.open();
    QList<std::shared_ptr<PipelineJob>> retried;
    BrowserModel::Services services;
    services.makeView = [] { return std::make_unique<FakeWebView>(); };
    services.blocking = &blocking;
    // The list is captured by reference, so it is declared before the browser that owns this
    // callback and outlives it.
    services.retry = [&](const std::shared_ptr<PipelineJob> &job) { retried.append(job); };
    BrowserModel browser(std::move(services));
    BrowserPageModel page;
    page.setBrowser(&browser);
    const auto job = std::make_shared<PipelineJob>(QStringLiteral("Film"), QList<PipelineStep>{});

    // A pending sign-in while the start page shows has no banner until the page is left.
    browser.showStart();
    browser.signIn(job, QStringLiteral("https://vimeo.com/1"));
    await(browser.waitForOpen());
    EXPECT_EQ(page.signInBanner(), "登录 Vimeo 后点「现在重试」，重新下载「Film」。");
    browser.showStart();
    EXPECT_EQ(page.signInBanner(), QString());
    browser.goForward();
    // Made after going forward, so what it records comes from the new title alone.
    QSignalSpy changes(&page, &BrowserPageModel::changed);
    job->setTitle(QStringLiteral("Renamed"));
    EXPECT_FALSE(changes.isEmpty());
    EXPECT_EQ(page.signInBanner(), "登录 Vimeo 后点「现在重试」，重新下载「Renamed」。");

    page.retrySignIn();
    // The first call used up the pending sign-in, so the second finds nothing to retry.
    page.retrySignIn();
    EXPECT_EQ(retried.size(), 1);
    EXPECT_EQ(page.signInBanner(), QString());
}

} // namespace
