/*
 * Exercises the sender that turns a message and a context into a JSON post or a mailto link. A
 * send is awaited to its end, and a failure comes back as a sentence for the user; the loopback
 * server supplies status codes, a stall and a dropped connection to provoke each one. Other tests
 * look at the request body and the mail link without any network, and at how the environment names
 * the server. Those change variables of the whole process and must put them back.
 */
#include "feedback/FeedbackSender.h"

#include "support/LoopbackServer.h"
#include "support/TestTask.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace pelko {
namespace {

using test::HttpResponse;
using test::LoopbackServer;

// Its two lines are what the context array and the mail body are counted against.
const FeedbackContext failure =
    FeedbackContext::make(FeedbackContext::Source::DownloadFailed, {"下载失败 · 下载 · example.com", "HTTP 403"});

// Leaves the stall timeout at its default; the stall test builds its own endpoint with a shorter
// one.
FeedbackSender::Endpoint endpointOf(const LoopbackServer &server)
{
    return {server.url(QStringLiteral("/api/feedback"))};
}

// The sender's text, or empty for success.
QString sendTo(FeedbackSender::Endpoint endpoint, const QString &email = {}, bool include = true)
{
    // Only FeedbackFailure is turned into text. Another exception type passes through and fails
    // the test, so it cannot be mistaken for a success.
    try {
        test::await(FeedbackSender::send(endpoint, QStringLiteral("点了没反应"), email, failure, include));
        return {};
    } catch (const FeedbackFailure &error) {
        return error.userMessage();
    }
}

struct StatusCase {
    int status;
    const char *text; // empty: success
};

class SenderReply : public ::testing::TestWithParam<StatusCase> {};

// The body is the same unhelpful word in each case, so nothing but the status can decide the
// result.
TEST_P(SenderReply, IsJudgedByItsStatusAlone)
{
    LoopbackServer server;
    server.route(QStringLiteral("/api/feedback"), HttpResponse::text(GetParam().status, "ignored"));
    EXPECT_EQ(sendTo(endpointOf(server)), QString::fromUtf8(GetParam().text)) << GetParam().status;
}

// The edges are 299, still a success, and 300, already a failure. 429 has a sentence of its own
// because waiting helps there; the other failures share one.
INSTANTIATE_TEST_SUITE_P(Statuses, SenderReply, ::testing::Values(
    StatusCase{200, ""}, StatusCase{201, ""}, StatusCase{204, ""}, StatusCase{299, ""},
    StatusCase{300, "服务器暂时收不到。"}, StatusCase{404, "服务器暂时收不到。"}, StatusCase{500, "服务器暂时收不到。"},
    StatusCase{429, "发得太频繁了，请过一分钟再试。"}));

TEST(FeedbackSender, PostsOneCompactJsonReport)
{
    LoopbackServer server;
    server.route(QStringLiteral("/api/feedback"), HttpResponse::text(201, ""));
    ASSERT_EQ(sendTo(endpointOf(server), QStringLiteral("  a@b.c ")), QString());
    const auto requests = server.requestsTo(QStringLiteral("/api/feedback"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    // A line feed would betray indented JSON, as the compact form puts everything on one line.
    EXPECT_FALSE(requests[0].body.contains('\n'));
    const QJsonObject body = QJsonDocument::fromJson(requests[0].body).object();
    EXPECT_EQ(body.value("message").toString(), QStringLiteral("点了没反应"));
    EXPECT_EQ(body.value("source").toString(), QStringLiteral("download_failed"));
    EXPECT_EQ(body.value("email").toString(), QStringLiteral("  a@b.c ")); // trimming is the form's
    EXPECT_EQ(body.value("context").toArray().size(), 2);
    const QJsonObject app = body.value("app").toObject();
    for (const char *key : {"version", "build", "os", "locale"})
        EXPECT_TRUE(app.value(key).isString()) << key;
    EXPECT_EQ(app.value("version").toString(), FeedbackSender::appVersion());
}

TEST(FeedbackSender, LeavesOutAnEmptyAddressAndAContextNotAskedFor)
{
    const FeedbackContext none = FeedbackContext::make(FeedbackContext::Source::General, {});
    // Two conditions must hold for a context to go in: it was asked for, and it has lines. This
    // call fails the first, the next one the second.
    const QJsonObject plain = FeedbackSender::requestBody(QStringLiteral("m"), {}, failure, false);
    EXPECT_FALSE(plain.contains("email"));
    EXPECT_FALSE(plain.contains("context"));
    EXPECT_FALSE(FeedbackSender::requestBody(QStringLiteral("m"), {}, none, true).contains("context"));
    // Only a truly empty address is left out. A single space counts as an address here, because
    // this layer does not trim.
    EXPECT_TRUE(FeedbackSender::requestBody(QStringLiteral("m"), QStringLiteral(" "), none, true).contains("email"));
}

TEST(FeedbackSender, AServerThatStallsFailsAtTheStallTimeout)
{
    // The program waits 20 s; a scaled-down wait shows the same rule without a slow test.
    EXPECT_EQ(FeedbackSender::Endpoint{}.stallTimeout, std::chrono::seconds(20));
    LoopbackServer server;
    HttpResponse stall = HttpResponse::text(200, "");
    // The server would answer 200 after 2500 ms, long after the client's 400 ms have run out. An
    // elapsed time below 2400 ms therefore proves that the client gave up by itself, and the lower
    // bound of 350 ms allows for timer slack.
    stall.delayMs = 2500;
    server.route(QStringLiteral("/api/feedback"), stall);
    QElapsedTimer clock;
    clock.start();
    const QString text = sendTo({server.url(QStringLiteral("/api/feedback")), std::chrono::milliseconds(400)});
    EXPECT_EQ(text, QStringLiteral("服务器一直没有回应。"));
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_LT(clock.elapsed(), 2400);
}

TEST(FeedbackSender, TransportFailuresAndAMissingServerSpeakChinese)
{
    LoopbackServer server;
    // This address does have a listener; it is the route below that hangs up without a reply. That
    // makes it a transport failure, with no status to judge.
    const QUrl closed = server.url(QStringLiteral("/api/feedback"));
    HttpResponse drop;
    drop.dropWithoutAnswer = true;
    server.route(QStringLiteral("/api/feedback"), drop);
    EXPECT_EQ(sendTo({closed}), QStringLiteral("连不上反馈服务器。"));
    // An empty endpoint gets a different sentence, one that points to the mail, since trying again
    // could not help.
    EXPECT_EQ(sendTo({}), QStringLiteral("这个版本没有配置反馈服务器，可以改用邮件发送。"));
}

TEST(FeedbackSender, TheTestRunHasNoServerUnlessOneIsNamed)
{
    qunsetenv("PELKO_FEEDBACK_URL");
    EXPECT_TRUE(FeedbackSender::configuredEndpoint().url.isEmpty()); // PELKO_TESTING=1
    // A named server wins even in a test run, which is how a test can direct the program to a
    // loopback address. Nothing is sent here, the address is only read back.
    qputenv("PELKO_FEEDBACK_URL", "http://127.0.0.1:9/api/feedback");
    EXPECT_EQ(FeedbackSender::configuredEndpoint().url, QUrl("http://127.0.0.1:9/api/feedback"));
    qunsetenv("PELKO_FEEDBACK_URL");
    // Outside tests this build names no server either: the form offers the mail instead.
    qunsetenv("PELKO_TESTING");
    EXPECT_TRUE(FeedbackSender::configuredEndpoint().url.isEmpty());
    // Later tests in this process count on the test flag, so it has to be set again.
    qputenv("PELKO_TESTING", "1");
}

TEST(FeedbackMail, EveryCharacterOfTheMessageRoundTrips)
{
    // These characters have a meaning in a link: an unescaped & would split the body into further
    // items, # would end the query, and % would start an escape. Exactly two query items and an
    // equal body show that each was escaped.
    const QString message = QStringLiteral("a&b=c+d#e%f\n第二行 ?/");
    const QUrl link = FeedbackSender::mailURL(message, failure, true);
    ASSERT_TRUE(link.isValid());
    EXPECT_EQ(link.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(link.path(), FeedbackSender::supportMailAddress());
    const QUrlQuery query(link);
    ASSERT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItems().at(0).first, QStringLiteral("subject"));
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // The layout is the message, an empty line, a rule, the context's lines and finally the app
    // line.
    EXPECT_EQ(body, message + QStringLiteral("\n\n———\n下载失败 · 下载 · example.com\nHTTP 403\n") + FeedbackSender::appInfoLine());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("Pelko %1 · download_failed").arg(FeedbackSender::appVersion()));
}

TEST(FeedbackMail, WithoutTheContextCarriesOnlyTheAppLine)
{
    const QUrl link = FeedbackSender::mailURL(QStringLiteral("hi"), FeedbackContext::generalContext(), false);
    const QUrlQuery query(link);
    // The rule and the app line remain, so the recipient still learns the version and system.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              QStringLiteral("hi\n\n———\n") + FeedbackSender::appInfoLine());
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded).endsWith(QStringLiteral(" · general")));
}

TEST(FeedbackSender, TheAppLineNamesVersionBuildAndSystem)
{
    EXPECT_EQ(FeedbackSender::appInfoLine(), QStringLiteral("Pelko %1 (%2) · %3")
                                                 .arg(FeedbackSender::appVersion(), FeedbackSender::appBuild(),
                                                      FeedbackSender::systemVersionText()));
    EXPECT_FALSE(FeedbackSender::systemVersionText().isEmpty());
    // The distribution's pretty name, as /etc/os-release gives it.
    QFile release(QStringLiteral("/etc/os-release"));
    // Without this file there is nothing to compare with, and the test ends with the checks made
    // so far.
    if (!release.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray &line : release.readAll().split('\n')) {
        // The prefix PRETTY_NAME= is 12 characters long, so mid(12) starts at the value. Its
        // quotes are removed because the file commonly has them.
        if (line.startsWith("PRETTY_NAME="))
            EXPECT_EQ(FeedbackSender::systemVersionText(), QString::fromUtf8(line.mid(12)).remove(QLatin1Char('"')));
    }
}

} // namespace
} // namespace pelko
