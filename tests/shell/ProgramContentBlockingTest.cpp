#include "../blocker/BlockerTestSite.h"

#include "blocker/ContentBlocker.h"
#include "blocker/WebContentBlocking.h"
#include "online/WebProfile.h"
#include "platform/KeychainStore.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// The program's own environment, started as the program starts it (the web profile after the
// first window): its blocker downloads the default lists from the loopback hosts, compiles them
// and installs them in the program's web profile, where the site's tracker is then refused.
TEST(ProgramContentBlocking, TheProgramsProfileBlocksATrackerOfTheDownloadedLists)
{
    BlockerTestSite site("[Adblock Plus 2.0]\n! Title: test\n/tracker/pixel.gif\n##.sidebar-ad\n");
    qputenv("PELKO_FILTER_LISTS_BASE", site.base().toUtf8());
    // The scriptlet release check meets the same site, which offers no release.
    qputenv("PELKO_RELEASE_HOST", site.base().toUtf8());
    qputenv("PELKO_RELEASE_API_HOST", site.base().toUtf8());
    InMemoryKeychain keychain;
    UserDefaults defaults(QDir(TestEnvironment::root()).filePath(QStringLiteral("settings.json")));
    AppEnvironment environment(defaults, keychain, nullptr, nullptr, AppEnvironment::Start::AfterFirstWindow);
    EXPECT_EQ(environment.contentBlocker(), nullptr);
    environment.startDeferredServices();
    ContentBlocker *blocker = environment.contentBlocker();
    ASSERT_NE(blocker, nullptr);
    ASSERT_NE(environment.webProfile()->profile(), nullptr);

    QEventLoop loop;
    QObject::connect(blocker, &ContentBlocker::rulesChanged, &loop, [&] {
        if (!blocker->rules().isEmpty())
            loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    if (blocker->rules().isEmpty())
        loop.exec();
    ASSERT_FALSE(blocker->rules().isEmpty());
    EXPECT_TRUE(blocker->lastChecked().isValid());
    EXPECT_TRUE(site.requested(QStringLiteral("/easylist/easylist.txt")));

    environment.webContentBlocking()->applyFor(site.page(1));
    EXPECT_EQ(site.load(environment.webProfile()->profile(), 1), QStringLiteral("hidden=true&scriptlet=none"));
    EXPECT_FALSE(site.requested(QStringLiteral("/tracker/pixel.gif?r=1")));
    EXPECT_TRUE(site.requested(QStringLiteral("/page?r=1")));
}

} // namespace
