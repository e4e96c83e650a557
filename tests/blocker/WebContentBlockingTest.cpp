/*
 * Loads pages from a local test site in a real web profile and checks what the blocking rules and
 * scriptlets do to them. Rules and scripts are prepared first, then applied for a page's address,
 * and only then is the page loaded. The page reports its state as a query string, and the site
 * records which requests reached it.
 */
#include "blocker/ContentBlocker.h"
#include "blocker/WebContentBlocking.h"
#include "online/WebProfile.h"
#include "settings/UserDefaults.h"
#include "BlockerTestSite.h"
#include "support/TestEnvironment.h"
#include "async/BlockingWait.h"

#include <QFile>

#include <QDir>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

using Site = BlockerTestSite;

TEST(WebContentBlocking, BlocksTheTrackerHidesTheAdAndStandsAsideWhereBlockingIsOff)
{
    Site site;
    WebProfile profile;
    UserDefaults defaults(QDir(TestEnvironment::root()).filePath(QStringLiteral("settings.json")));
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("FilterLists"));
    // A scriptlet bundle whose main-world script for the "ads" list marks the page.
    for (const char *world : {"main", "isolated"}) {
        for (const char *name : {"scriptlet-begin", "scriptlet-end", "ublock-filters"}) {
            QDir().mkpath(folder + "/Scriptlets/" + world);
            QFile file(folder + "/Scriptlets/" + world + "/" + name + ".js");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // Just this file gets content; the others stay empty but must exist for the bundle to
            // be complete.
            if (QByteArray(world) == "main" && QByteArray(name) == "ublock-filters")
                file.write("window.__scriptlet = 'ran';");
        }
    }
    ContentBlocker blocker(folder, defaults, std::nullopt);
    // The scripts have to be read before the blocker is attached, because the page's marker comes
    // from them.
    blockingWait(blocker.installScripts());
    ASSERT_TRUE(blocker.userScripts().main.has_value());
    WebContentBlocking blocking(profile);
    blocking.attach(blocker);
    // The first rule blocks a request and the second hides an element, so the two effects can be
    // told apart below.
    const QString list = QStringLiteral("/tracker/pixel.gif\n##.sidebar-ad\n");
    blocking.setRules(RuleEngine::fromFilterLists({list}));

    // Each load has its own number, which also appears in the pixel's address, so a request from
    // one load cannot be mistaken for another's.
    blocking.applyFor(site.page(1));
    EXPECT_EQ(site.load(profile.profile(), 1), QStringLiteral("hidden=true&scriptlet=ran"));
    EXPECT_FALSE(site.requested(QStringLiteral("/tracker/pixel.gif?r=1")));

    // Switching blocking off lifts all three effects at once: the ad shows, the scriptlet does not
    // run and the pixel is fetched.
    blocker.setBlocking(false, site.page(2));
    blocking.applyFor(site.page(2));
    EXPECT_EQ(site.load(profile.profile(), 2), QStringLiteral("hidden=false&scriptlet=none"));
    EXPECT_TRUE(site.requested(QStringLiteral("/tracker/pixel.gif?r=2")));

    // An element-hiding exception for the site lifts the hiding, not the blocking.
    blocker.setBlocking(true, site.page(3));
    blocking.setRules(RuleEngine::fromFilterLists({list + QStringLiteral("@@||127.0.0.1^$elemhide\n")}));
    blocking.applyFor(site.page(3));
    EXPECT_EQ(site.load(profile.profile(), 3), QStringLiteral("hidden=false&scriptlet=ran"));
    EXPECT_FALSE(site.requested(QStringLiteral("/tracker/pixel.gif?r=3")));
}

} // namespace
