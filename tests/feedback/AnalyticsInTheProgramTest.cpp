/*
 * Starts the whole AppEnvironment with usage analytics pointed at a local server and follows what
 * reaches it. The launch event must arrive with its properties, then the sharing switch is turned
 * off and one closing event may follow. Everything sent is read back through eventsAt, so the test
 * judges network traffic and not internal state. Settings are stored before the environment is
 * built, because the launch event reports them.
 */
#include "feedback/UsageAnalytics.h"

#include "library/LibraryService.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/UserDefaults.h"
#include "shell/AppEnvironment.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "sync/SyncServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

namespace pelko {
namespace {

using test::HttpResponse;
using test::LoopbackServer;

// Flattens the batches into event names in order of arrival, since one request can carry several.
// It starts afresh from all requests on each call, so it can be polled.
QStringList eventsAt(const LoopbackServer &server)
{
    QStringList names;
    for (const auto &request : server.requestsTo(QStringLiteral("/batch"))) {
        for (const QJsonValue &event : QJsonDocument::fromJson(request.body).object().value("batch").toArray())
            names << event.toObject().value("event").toString();
    }
    return names;
}

// The whole start-up with analytics configured: the launch event goes once, the switch in the
// settings sends its last event, and after it the service receives nothing.
TEST(AnalyticsInTheProgram, TheLaunchGoesOnceAndOptingOutStopsEverything)
{
    LoopbackServer server;
    server.route(QStringLiteral("/batch"), HttpResponse::json("{}"));
    AnalyticsConfig config;
    config.host = server.url(QStringLiteral("/"));
    config.token = QStringLiteral("token");
    config.installationID = QStringLiteral("install");
    // A short interval lets queued events go out well within the 5-second waits below.
    config.flushInterval = std::chrono::milliseconds(30);
    UsageAnalytics analytics(config);
    UserDefaults defaults(test::TestEnvironment::makeFolder("program") + "/settings.json");
    defaults.setValue(QStringLiteral("syncServerEnabled"), true);
    defaults.setValue(QStringLiteral("targetLanguageCode"), QStringLiteral("ja"));
    defaults.setValue(QStringLiteral("hasCompletedOnboarding"), true);
    InMemoryKeychain keychain;
    // Built last because it is handed the defaults, the keychain and the analytics. Being declared
    // last it is also destroyed first, while they still exist.
    AppEnvironment environment(defaults, keychain, &analytics);

    EXPECT_TRUE(environment.startupOrder().contains(QStringLiteral("sync")));
    // The stored syncServerEnabled is true, yet that alone does not make the server count as
    // enabled here.
    EXPECT_FALSE(environment.sync().isEnabled());
    // qWaitFor keeps the event loop running, so timers and sockets can work while the test waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventsAt(server).contains(QStringLiteral("app_launched")); }, 5000));
    // Takes the launch to be the first event of the first batch, so anything sent ahead of it
    // would break the checks below.
    const QJsonObject launch = QJsonDocument::fromJson(server.requestsTo("/batch").first().body)
                                   .object().value("batch").toArray().first().toObject().value("properties").toObject();
    for (const char *key : {"interface_language", "translation_configured", "translation_providers", "whisper_model",
                            "whisper_model_installed", "target_language", "cookie_browser", "library_open",
                            "onboarding_completed"})
        EXPECT_TRUE(launch.contains(key)) << key;
    EXPECT_FALSE(launch.value("library_open").toBool());
    EXPECT_TRUE(launch.value("onboarding_completed").toBool());
    EXPECT_EQ(launch.value("target_language").toString(), QStringLiteral("ja"));
    EXPECT_EQ(launch.value("whisper_model").toString(), environment.settings().whisperModelID());
    EXPECT_FALSE(launch.value("whisper_model_installed").toBool()); // a fresh models folder
    // No cookie browser is "" here, where the download step's properties say "none".
    EXPECT_TRUE(launch.value("cookie_browser").isString());
    // toString() also gives empty text for a missing value or a number, which is why isString() is
    // checked first.
    EXPECT_EQ(launch.value("cookie_browser").toString(), QString());
    EXPECT_FALSE(launch.contains("library_films")); // no library, no count

    // Turning sharing off sends analytics_disabled itself. The two calls after it must then be
    // dropped, even the repeated launch report.
    environment.settings().setSharesUsageData(false);
    analytics.capture(QStringLiteral("film_opened"));
    analytics.reportLaunch({}, false);
    // Both halves are needed: the queue can be empty while a request is still on its way.
    const auto settled = [&] { return analytics.client()->queuedCount() == 0 && !analytics.client()->isSending(); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return eventsAt(server).size() == 2 && settled(); }, 5000))
        << eventsAt(server).join(",").toStdString();
    // An event that had been kept back instead of dropped would go out with this flush.
    analytics.client()->flush();
    EXPECT_TRUE(settled()); // nothing more was handed to the network
    // Compares the full list, so a duplicate, a late event or a different order fails.
    EXPECT_EQ(eventsAt(server), QStringList({"app_launched", "analytics_disabled"}));
}

} // namespace
} // namespace pelko
