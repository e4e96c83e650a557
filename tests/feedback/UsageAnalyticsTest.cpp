/*
 * Checks the usage analytics from the values it reports to the batches that arrive at a loopback
 * service. An event goes from capture into the client's queue and leaves with a flush, and the
 * launch event may first be held back until the number of films is known. Opting out empties the
 * queue except for the event announcing it, which has to be captured before the switch. The tests
 * read the received batches back and wait for a settled client before they claim that nothing more
 * was sent. The last ones check which environment variables bring analytics into being at all.
 */
#include "feedback/UsageAnalytics.h"
#include "feedback/UsageProperties.h"
#include "platform/UsageValues.h"

#include "settings/UserDefaults.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <gtest/gtest.h>

namespace pelko {
namespace {

using test::HttpResponse;
using test::LoopbackServer;

TEST(UsageEventCatalogue, ListsTheTwentyThreeEventsInOrder)
{
    const QStringList &names = UsageProperties::eventNames();
    ASSERT_EQ(names.size(), 23);
    EXPECT_EQ(names.first(), QStringLiteral("app_launched"));
    EXPECT_EQ(names.last(), QStringLiteral("feedback_sent"));
    EXPECT_EQ(names.indexOf("analytics_disabled"), 20);
    // A set drops duplicates, so an equal size shows that no name is listed twice.
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), 23);
    // Names are matched with their case, so this spelling is not an event.
    EXPECT_FALSE(UsageProperties::isKnownEvent(QStringLiteral("App_Launched")));
}

struct MinutesCase {
    double seconds;
    int minutes;
};

class MediaMinutes : public ::testing::TestWithParam<MinutesCase> {};

TEST_P(MediaMinutes, RoundHalfAwayFromZero)
{
    EXPECT_EQ(UsageValues::mediaMinutes(GetParam().seconds), GetParam().minutes) << GetParam().seconds;
}

// Half a minute rounds up: 30 s is 0.5 and gives 1, 90 s is 1.5 and gives 2, while 149.9 s is just
// under 2.5 and stays at 2. NaN and infinity have no integer value, and converting them to int is
// undefined in C++, so they must come out as 0.
INSTANTIATE_TEST_SUITE_P(Durations, MediaMinutes, ::testing::Values(
    MinutesCase{29, 0}, MinutesCase{30, 1}, MinutesCase{89, 1}, MinutesCase{90, 2}, MinutesCase{0, 0},
    MinutesCase{149.9, 2}, MinutesCase{5400, 90},
    MinutesCase{std::numeric_limits<double>::quiet_NaN(), 0}, MinutesCase{std::numeric_limits<double>::infinity(), 0}));

struct SiteCase {
    const char *link;
    const char *site;
};

class SiteName : public ::testing::TestWithParam<SiteCase> {};

TEST_P(SiteName, IsTheLowerCaseHostWithoutWww)
{
    EXPECT_EQ(UsageValues::siteName(QString::fromUtf8(GetParam().link)), QString::fromUtf8(GetParam().site));
}

INSTANTIATE_TEST_SUITE_P(Links, SiteName, ::testing::Values(
    SiteCase{"https://WWW.YouTube.com/watch?v=1", "youtube.com"},
    SiteCase{"https://www.bilibili.com/video/BV1", "bilibili.com"},
    SiteCase{"https://m.example.org", "m.example.org"},
    SiteCase{"https://Www.Example.COM:8080/a?b=c", "example.com"},
    SiteCase{"not a link", "unknown"},
    SiteCase{"file:///tmp/a.mp4", "unknown"},
    SiteCase{"", "unknown"}));

// The analytics against a loopback ingestion service: every batch it received, in order.
class AnalyticsService : public ::testing::Test {
protected:
    LoopbackServer server;
    // The short flush interval lets queued events leave after about 50 ms, so tests that do not
    // flush by hand still finish quickly.
    AnalyticsConfig config()
    {
        AnalyticsConfig c;
        c.host = server.url(QStringLiteral("/"));
        c.token = QStringLiteral("phx_testtokentesttokentesttokentesttokentesttoke");
        c.installationID = QStringLiteral("install-1");
        c.flushInterval = std::chrono::milliseconds(50);
        return c;
    }
    // Accepts every batch by default. A test that needs a slow answer sets the same route again.
    void SetUp() override { server.route(QStringLiteral("/batch"), HttpResponse::json("{}")); }

    // Flattens the batches into one list, so a test can count events without depending on how they
    // were divided among requests.
    QList<QJsonObject> received() const
    {
        QList<QJsonObject> events;
        for (const auto &request : server.requestsTo(QStringLiteral("/batch"))) {
            for (const QJsonValue &event : QJsonDocument::fromJson(request.body).object().value("batch").toArray())
                events << event.toObject();
        }
        return events;
    }
    QStringList receivedNames() const
    {
        QStringList names;
        for (const QJsonObject &event : received())
            names << event.value("event").toString();
        return names;
    }
    // Nothing is queued and nothing is on its way: the service has received all it ever will.
    static bool settled(UsageAnalytics &analytics)
    {
        return analytics.client()->queuedCount() == 0 && !analytics.client()->isSending();
    }
};

TEST_F(AnalyticsService, NothingReachesTheClientBeforeStart)
{
    UsageAnalytics analytics(config());
    analytics.capture(QStringLiteral("film_opened"));
    analytics.reportLaunch({{"library_open", false}}, false);
    EXPECT_FALSE(analytics.isStarted());
    // No client means no queue either, so events captured before start are lost and not kept for
    // later.
    EXPECT_EQ(analytics.client(), nullptr);
}

TEST_F(AnalyticsService, SendsEventsWithTheLaunchPropertiesAndNoPersonProfile)
{
    UsageAnalytics analytics(config());
    analytics.start(true);
    analytics.reportLaunch({{"interface_language", "zh-CN"}, {"library_open", false}}, false);
    analytics.capture(QStringLiteral("film_opened"), {{"mode", "watch"}, {"is_audio", false}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() == 2; }, 5000));
    const QList<QJsonObject> events = received();
    EXPECT_EQ(receivedNames(), QStringList({"app_launched", "film_opened"}));
    const QJsonObject properties = events[1].value("properties").toObject();
    EXPECT_EQ(properties.value("mode").toString(), QStringLiteral("watch"));
    // This was given to reportLaunch and not to this event: launch properties are registered and
    // added to later events too.
    EXPECT_EQ(properties.value("interface_language").toString(), QStringLiteral("zh-CN"));
    EXPECT_EQ(properties.value("distinct_id").toString(), QStringLiteral("install-1"));
    const QStringList keys = events[1].keys();
    // QJsonObject returns its keys sorted, so the order is fixed. Comparing the whole list also
    // catches an extra field at the top level of an event.
    EXPECT_EQ(keys, QStringList({"event", "properties", "timestamp"}));
    const QJsonObject body = QJsonDocument::fromJson(server.requestsTo("/batch").first().body).object();
    // The token belongs to the batch as a whole and is not repeated as a field beside an event's
    // name.
    EXPECT_EQ(body.value("api_key").toString(), config().token);
}

TEST_F(AnalyticsService, OptingOutPurgesTheQueueButItsOwnEventThenSendsNothing)
{
    UsageAnalytics analytics(config());
    analytics.start(true);
    analytics.capture(QStringLiteral("download_started"), {{"site", "example.com"}});
    // What the settings' switch does: the last event first, then the opt-out.
    analytics.capture(QStringLiteral("analytics_disabled"));
    // Of the two queued events download_started is purged and analytics_disabled kept. With the
    // calls the other way round, the announcement itself would be refused.
    analytics.setOptOut(true);
    analytics.capture(QStringLiteral("film_opened"));
    analytics.reportLaunch({}, false);
    // Sends the survivor at once, without waiting for the interval.
    analytics.client()->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() == 1 && settled(analytics); }, 5000));
    // A flush with something to send would make the client busy straight away, so still being
    // settled right after it shows there was nothing left.
    analytics.client()->flush();
    EXPECT_TRUE(settled(analytics)); // nothing further was handed to the network
    EXPECT_EQ(receivedNames(), QStringList({"analytics_disabled"}));
}

TEST_F(AnalyticsService, TheOptOutsEventGoesEvenWhileABatchIsOnItsWay)
{
    int batches = 0;
    // The counter tells the first batch from later ones, so only that one is slow and the second
    // can overtake it.
    server.route(QStringLiteral("/batch"), [&batches](const test::HttpRequest &) {
        HttpResponse answer = HttpResponse::json("{}");
        if (++batches == 1)
            answer.delayMs = 300; // the first batch is still on its way when the user opts out
        return answer;
    });
    UsageAnalytics analytics(config());
    analytics.start(true);
    analytics.capture(QStringLiteral("film_opened"));
    // The client is created by start, so the spy cannot be attached sooner.
    QSignalSpy answered(analytics.client(), &AnalyticsClient::batchFinished);
    analytics.client()->flush();
    // Makes sure the overlap is real: without a batch under way the rest would repeat the simpler
    // opt-out test.
    ASSERT_TRUE(analytics.client()->isSending());
    analytics.capture(QStringLiteral("download_started"), {{"site", "example.com"}});
    analytics.capture(QStringLiteral("analytics_disabled"));
    analytics.setOptOut(true);
    // film_opened had already left and cannot be recalled, download_started is purged from the
    // queue, and analytics_disabled goes in a second batch. That makes two events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() == 2 && settled(analytics); }, 5000));
    EXPECT_EQ(answered.count(), 2); // both answered before the client says nothing is on its way
    analytics.client()->flush();
    EXPECT_TRUE(settled(analytics));
    QStringList names = receivedNames();
    // Two batches overlap, so the order of their arrival is not part of the rule; sorting removes
    // it from the comparison.
    names.sort();
    EXPECT_EQ(names, QStringList({"analytics_disabled", "film_opened"}));
}

TEST_F(AnalyticsService, OptingOutWithoutItsEventSendsNothingAtAll)
{
    UsageAnalytics analytics(config());
    analytics.start(true);
    analytics.capture(QStringLiteral("download_started"), {{"site", "example.com"}});
    // The exception is tied to the announcing event. Since it was not captured, the purge leaves
    // an empty queue.
    analytics.setOptOut(true);
    analytics.client()->flush();
    EXPECT_TRUE(settled(analytics)); // no request was made, so none can arrive later
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/batch")).isEmpty()) << receivedNames().join(",").toStdString();
}

TEST_F(AnalyticsService, OptingOutAfterADeliveryLeavesTheServerReceivingNothingMore)
{
    UsageAnalytics analytics(config());
    analytics.start(true);
    analytics.capture(QStringLiteral("analytics_disabled"));
    // Waits for the delivery to finish, so the opt-out finds an empty queue and has nothing to
    // keep or send a second time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() == 1 && settled(analytics); }, 5000));
    analytics.setOptOut(true);
    analytics.capture(QStringLiteral("film_opened"));
    analytics.capture(QStringLiteral("feedback_opened"), {{"source", "general"}});
    analytics.client()->flush();
    EXPECT_TRUE(settled(analytics));
    EXPECT_EQ(receivedNames(), QStringList({"analytics_disabled"}));
}

TEST_F(AnalyticsService, StartedOptedOutAndSwitchedOnCapturesFromThen)
{
    UsageAnalytics analytics(config());
    analytics.start(false);
    // Captured while opted out, so it is dropped for good; switching on later does not bring it
    // back.
    analytics.capture(QStringLiteral("film_opened"));
    analytics.setOptOut(false);
    analytics.capture(QStringLiteral("studio_opened"), {{"clips", 2}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() == 1; }, 5000));
    EXPECT_EQ(receivedNames(), QStringList({"studio_opened"}));
}

TEST_F(AnalyticsService, WithALibraryTheLaunchWaitsForTheFilmCountAndGoesOnce)
{
    UsageAnalytics analytics(config());
    analytics.start(true);
    // The second argument says that a film count is still to come, so the event is held back and
    // launchPending turns true.
    analytics.reportLaunch({{"library_open", true}}, true);
    EXPECT_TRUE(analytics.launchPending());
    // The first count releases the launch event. Neither the second count nor the repeated report
    // may send another.
    analytics.recordLibraryFilms(7);
    analytics.recordLibraryFilms(8);
    analytics.reportLaunch({{"library_open", true}}, true);
    // Everything captured has gone out once the queue is empty and no batch is on its way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() >= 1 && settled(analytics); }, 5000));
    EXPECT_EQ(receivedNames(), QStringList({"app_launched"}));
    // The event carries the count that released it, 7, and not the later 8.
    EXPECT_EQ(received()[0].value("properties").toObject().value("library_films").toInt(), 7);
}

TEST_F(AnalyticsService, WithALibraryThatNeverCountsTheLaunchGoesAfterTheWait)
{
    UsageAnalytics analytics(config());
    // Has to be set before the launch is reported, or the test would sit through the program's
    // normal wait.
    analytics.setLaunchWait(std::chrono::milliseconds(100));
    analytics.start(true);
    analytics.reportLaunch({}, true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() == 1; }, 5000));
    EXPECT_FALSE(analytics.launchPending());
    // Too late for the launch event, which has already gone without a count. The number is still
    // registered, so the next event carries 3.
    analytics.recordLibraryFilms(3);
    analytics.capture(QStringLiteral("film_opened"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() == 2; }, 5000));
    EXPECT_EQ(receivedNames(), QStringList({"app_launched", "film_opened"}));
    EXPECT_EQ(received()[1].value("properties").toObject().value("library_films").toInt(), 3);
}

TEST_F(AnalyticsService, WithoutALibraryTheFilmCountIsUnregistered)
{
    UsageAnalytics analytics(config());
    analytics.start(true);
    // Stands for a count left from before; a launch without a library must remove it, or events
    // would report films that are not there.
    analytics.registerProperties({{"library_films", 4}});
    analytics.reportLaunch({}, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() == 1; }, 5000));
    EXPECT_FALSE(received()[0].value("properties").toObject().contains("library_films"));
}

TEST(UsageAnalyticsConfiguration, TheTestRunHasNoAnalytics)
{
    UserDefaults defaults(QStringLiteral("/nonexistent/settings.json"));
    // Host and token are both present, so the test flag alone accounts for the null result.
    qputenv("PELKO_ANALYTICS_HOST", "http://127.0.0.1:9");
    qputenv("PELKO_ANALYTICS_TOKEN", "t");
    EXPECT_EQ(UsageAnalytics::fromEnvironment(defaults), nullptr); // PELKO_TESTING=1
    qunsetenv("PELKO_ANALYTICS_HOST");
    qunsetenv("PELKO_ANALYTICS_TOKEN");
}

struct ConfigurationCase {
    const char *what;
    const char *testing; // PELKO_TESTING, or null for unset
    const char *host;
    const char *token;
    bool configured;
};

// Resets the environment after each case, also when the test returns early or an assertion ends
// it, so that no case inherits another's variables.
class AnalyticsConfiguration : public ::testing::TestWithParam<ConfigurationCase> {
protected:
    void TearDown() override
    {
        qputenv("PELKO_TESTING", "1");
        qunsetenv("PELKO_ANALYTICS_HOST");
        qunsetenv("PELKO_ANALYTICS_TOKEN");
    }
};

// This build names no service and no token, so only the environment can configure one.
TEST_P(AnalyticsConfiguration, NeedsAHostAndATokenOutsideTests)
{
    const ConfigurationCase &c = GetParam();
    UserDefaults defaults(test::TestEnvironment::makeFolder("configuration") + "/settings.json");
    // Null unsets the test flag, while for host and token an empty string does so. An unset
    // variable is thus tried, not one set to nothing.
    c.testing ? qputenv("PELKO_TESTING", c.testing) : qunsetenv("PELKO_TESTING");
    *c.host ? qputenv("PELKO_ANALYTICS_HOST", c.host) : qunsetenv("PELKO_ANALYTICS_HOST");
    *c.token ? qputenv("PELKO_ANALYTICS_TOKEN", c.token) : qunsetenv("PELKO_ANALYTICS_TOKEN");
    const std::unique_ptr<UsageAnalytics> analytics = UsageAnalytics::fromEnvironment(defaults);
    EXPECT_EQ(analytics != nullptr, c.configured) << c.what;
    if (!analytics) {
        // An unconfigured run must not write an identity into the settings.
        EXPECT_FALSE(defaults.string("analyticsInstallationID")) << c.what << ": no identity without analytics";
        return;
    }
    // One anonymous identity per installation, the same in the next run.
    const QString identity = defaults.string("analyticsInstallationID").value_or(QString());
    EXPECT_FALSE(QUuid::fromString(identity).isNull()) << identity.toStdString();
    // A second object on the same settings stands in for the next run: it has to find the stored
    // identity and not replace it.
    const std::unique_ptr<UsageAnalytics> again = UsageAnalytics::fromEnvironment(defaults);
    EXPECT_EQ(defaults.string("analyticsInstallationID").value_or(QString()), identity);
}

// Both host and token are required, and the value "1" of the test flag overrides them. With "0"
// the flag counts as unset, so the last case is configured like the first.
INSTANTIATE_TEST_SUITE_P(Environments, AnalyticsConfiguration, ::testing::Values(
    ConfigurationCase{"host and token", nullptr, "http://127.0.0.1:9", "phx_token", true},
    ConfigurationCase{"no token: the do-nothing recorder", nullptr, "http://127.0.0.1:9", "", false},
    ConfigurationCase{"no host", nullptr, "", "phx_token", false},
    ConfigurationCase{"a test run, whatever is set", "1", "http://127.0.0.1:9", "phx_token", false},
    ConfigurationCase{"PELKO_TESTING other than 1 is no test run", "0", "http://127.0.0.1:9", "phx_token", true}));

} // namespace
} // namespace pelko
