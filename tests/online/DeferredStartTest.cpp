#include "platform/KeychainStore.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace pelko {
namespace {

// The web engine's profile and cookie mirror wait for the first window when asked to.
TEST(AppEnvironmentStart, TheWebEngineProfileStartsAfterTheFirstWindow)
{
    InMemoryKeychain keychain;
    UserDefaults deferredDefaults(test::TestEnvironment::makeFolder(QStringLiteral("deferred")) + QStringLiteral("/s.json"));
    AppEnvironment deferred(deferredDefaults, keychain, nullptr, nullptr, AppEnvironment::Start::AfterFirstWindow);
    EXPECT_EQ(deferred.browserCookies(), nullptr);
    EXPECT_FALSE(deferred.startupOrder().contains(QStringLiteral("browserCookies")));
    EXPECT_TRUE(deferred.startupOrder().contains(QStringLiteral("pipeline")));
    deferred.startDeferredServices();
    EXPECT_NE(deferred.browserCookies(), nullptr);
    EXPECT_EQ(deferred.startupOrder().last(), QStringLiteral("browserCookies"));
    BrowserCookies *cookies = deferred.browserCookies();
    deferred.startDeferredServices(); // once only
    EXPECT_EQ(deferred.browserCookies(), cookies);
    EXPECT_EQ(deferred.startupOrder().count(QStringLiteral("browserCookies")), 1);

    UserDefaults atOnceDefaults(test::TestEnvironment::makeFolder(QStringLiteral("atonce")) + QStringLiteral("/s.json"));
    AppEnvironment atOnce(atOnceDefaults, keychain);
    EXPECT_NE(atOnce.browserCookies(), nullptr);
    EXPECT_EQ(atOnce.startupOrder().first(), QStringLiteral("browserCookies"));
}

} // namespace
} // namespace pelko
