// The developer helper's LLM and translation subcommands, run as a user would run them.
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <gtest/gtest.h>

using pelko::test::HttpRequest;
using pelko::test::HttpResponse;
using pelko::test::LoopbackServer;
using pelko::test::TestEnvironment;

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Outcome pelkoctl(const QStringList &arguments, const QByteArray &input)
{
    QProcess process;
    process.start(TestEnvironment::binFolder() + QStringLiteral("/pelkoctl"), arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

QJsonArray linesOf(const HttpRequest &request)
{
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value(QLatin1String("messages")).toArray();
    const QString user = messages.last().toObject().value(QLatin1String("content")).toString();
    const QString json = user.mid(user.indexOf(QLatin1Char('{')));
    return QJsonDocument::fromJson(json.toUtf8()).object().value(QLatin1String("lines")).toArray();
}

HttpResponse openAIReply(const QString &content)
{
    const QJsonObject message{{QStringLiteral("content"), content}};
    return HttpResponse::json(QJsonDocument(QJsonObject{{QStringLiteral("choices"),
        QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}}).toJson(QJsonDocument::Compact));
}

TEST(TranslateCommand, BatchesWithinConcurrencyThenTheStoredCacheAnswers)
{
    LoopbackServer server;
    QMutex mutex;
    QList<qint64> arrivals;
    QElapsedTimer clock;
    server.route(QStringLiteral("/v1/chat/completions"), [&](const HttpRequest &request) {
        {
            QMutexLocker lock(&mutex);
            arrivals.append(clock.elapsed());
        }
        QJsonArray translations;
        for (const QJsonValue &line : linesOf(request)) {
            const QJsonObject item = line.toObject();
            translations.append(QJsonObject{{QStringLiteral("id"), item.value(QLatin1String("id"))},
                                            {QStringLiteral("text"), QStringLiteral("译") + item.value(QLatin1String("text")).toString()}});
        }
        HttpResponse response = openAIReply(QStringLiteral("```json\n")
            + QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("translations"), translations}}).toJson()) + QStringLiteral("```"));
        response.delayMs = 400;
        return response;
    });
    QJsonArray cues;
    for (int i = 1; i <= 95; ++i)
        cues.append(QJsonObject{{QStringLiteral("id"), i}, {QStringLiteral("start"), i * 1.5},
                                {QStringLiteral("end"), i * 1.5 + 1.25}, {QStringLiteral("text"), QStringLiteral("line %1").arg(i)}});
    const QByteArray input = QJsonDocument(cues).toJson();
    const QStringList arguments = {QStringLiteral("translate"), QStringLiteral("--provider"), QStringLiteral("custom"),
                                   QStringLiteral("--base-url"), server.url(QStringLiteral("/v1")).toString(),
                                   QStringLiteral("--model"), QStringLiteral("m"), QStringLiteral("--target"), QStringLiteral("zh-Hans")};

    clock.start();
    const Outcome first = pelkoctl(arguments, input);
    ASSERT_EQ(first.exitCode, 0) << first.err.constData();
    const QJsonArray translated = QJsonDocument::fromJson(first.out).array();
    ASSERT_EQ(translated.size(), 95);
    for (int i = 0; i < 95; ++i) {
        const QJsonObject cue = translated[i].toObject();
        const QJsonObject source = cues[i].toObject();
        EXPECT_EQ(cue.value(QLatin1String("id")), source.value(QLatin1String("id")));
        EXPECT_EQ(cue.value(QLatin1String("start")), source.value(QLatin1String("start")));
        EXPECT_EQ(cue.value(QLatin1String("end")), source.value(QLatin1String("end")));
        EXPECT_EQ(cue.value(QLatin1String("text")).toString(), QStringLiteral("译line %1").arg(i + 1));
    }
    const QList<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    QList<qsizetype> sizes;
    for (const HttpRequest &request : requests)
        sizes.append(linesOf(request).size());
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<qsizetype>{5, 30, 30, 30}));
    // Three at once for a provider that needs no fixed limit: the fourth waits for an answer.
    EXPECT_LT(arrivals[2] - arrivals[0], 300);
    EXPECT_GE(arrivals[3] - arrivals[0], 350);
    EXPECT_TRUE(first.err.trimmed().endsWith("95 / 95")) << first.err.constData();
    EXPECT_TRUE(requests[0].body.contains("Simplified Chinese"));

    server.clearLog();
    const Outcome second = pelkoctl(arguments, input);
    ASSERT_EQ(second.exitCode, 0) << second.err.constData();
    EXPECT_EQ(second.out, first.out);
    EXPECT_TRUE(server.requests().isEmpty());

    const Outcome fresh = pelkoctl(arguments + QStringList{QStringLiteral("--no-cache")}, input);
    EXPECT_EQ(fresh.exitCode, 0);
    EXPECT_EQ(server.requests().size(), 4);
}

// A service that drops the last line of every request: the dropped lines are asked for on their
// own, and those it never answers are named, with the cues still printed whole.
TEST(TranslateCommand, LinesTheServiceNeverTranslatesAreNamedAndTheExitCodeSaysSo)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/chat/completions"), [](const HttpRequest &request) {
        const QJsonArray lines = linesOf(request);
        QJsonArray translations;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            const QJsonObject item = lines[i].toObject();
            translations.append(QJsonObject{{QStringLiteral("id"), item.value(QLatin1String("id"))},
                                            {QStringLiteral("text"), QStringLiteral("译") + item.value(QLatin1String("text")).toString()}});
        }
        return openAIReply(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("translations"), translations}}).toJson()));
    });
    QJsonArray cues;
    for (int i = 1; i <= 120; ++i)
        cues.append(QJsonObject{{QStringLiteral("id"), i}, {QStringLiteral("start"), i * 1.5},
                                {QStringLiteral("end"), i * 1.5 + 1.25}, {QStringLiteral("text"), QStringLiteral("line %1").arg(i)}});
    const Outcome run = pelkoctl({QStringLiteral("translate"), QStringLiteral("--provider"), QStringLiteral("custom"),
                                  QStringLiteral("--base-url"), server.url(QStringLiteral("/v1")).toString(),
                                  QStringLiteral("--model"), QStringLiteral("m"), QStringLiteral("--target"), QStringLiteral("zh-Hans"),
                                  QStringLiteral("--no-cache")},
                                 QJsonDocument(cues).toJson());
    EXPECT_EQ(run.exitCode, 3) << run.err.constData();
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("有 4 句没有译出（字幕编号 30、60、90、120）")))
        << run.err.constData();
    const QJsonArray translated = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(translated.size(), 120);
    for (int i = 0; i < 120; ++i) {
        const bool left = (i + 1) % 30 == 0;
        EXPECT_EQ(translated[i].toObject().value(QLatin1String("text")).toString(),
                  (left ? QString() : QStringLiteral("译")) + QStringLiteral("line %1").arg(i + 1));
    }
}

TEST(LLMCommands, CompleteAndModelsPrintTheReplyOrTheError)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/messages"), HttpResponse::json(R"({"content":[{"type":"text","text":"你好"}]})"));
    server.route(QStringLiteral("/v1/models"), HttpResponse::json(R"({"data":[{"id":"b"},{"id":"a"}]})"));
    server.route(QStringLiteral("/bad/chat/completions"), HttpResponse::text(401, "invalid key"));
    const QString base = server.url(QStringLiteral("/v1")).toString();
    qputenv("PELKO_TEST_KEY", "sk-from-env");

    const Outcome reply = pelkoctl({QStringLiteral("llm"), QStringLiteral("complete"), QStringLiteral("--provider"), QStringLiteral("anthropic"),
                                    QStringLiteral("--base-url"), base, QStringLiteral("--api-key-env"), QStringLiteral("PELKO_TEST_KEY")},
                                   R"([{"role":"system","content":"S"},{"role":"user","content":"Hi"}])");
    EXPECT_EQ(reply.exitCode, 0) << reply.err.constData();
    EXPECT_EQ(reply.out, QStringLiteral("你好\n").toUtf8());
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/messages")).value(0).header("x-api-key"), "sk-from-env");

    const Outcome models = pelkoctl({QStringLiteral("llm"), QStringLiteral("models"), QStringLiteral("--provider"), QStringLiteral("anthropic"),
                                     QStringLiteral("--base-url"), base}, {});
    EXPECT_EQ(models.exitCode, 0) << models.err.constData();
    EXPECT_EQ(QJsonDocument::fromJson(models.out).array(), (QJsonArray{QStringLiteral("a"), QStringLiteral("b")}));

    const Outcome refused = pelkoctl({QStringLiteral("llm"), QStringLiteral("complete"), QStringLiteral("--provider"), QStringLiteral("custom"),
                                      QStringLiteral("--base-url"), server.url(QStringLiteral("/bad")).toString(), QStringLiteral("--model"), QStringLiteral("m")},
                                     R"([{"role":"user","content":"Hi"}])");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(QString::fromUtf8(refused.err).contains(QStringLiteral("接口返回 HTTP 401：invalid key"))) << refused.err.constData();
    EXPECT_EQ(server.requestsTo(QStringLiteral("/bad/chat/completions")).size(), 1);
}

// A key handed over in a variable with a line break inside is sent without it.
TEST(LLMCommands, AKeyWithALineBreakFromTheEnvironmentIsSentWhole)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/chat/completions"), HttpResponse::json(R"({"choices":[{"message":{"content":"好"}}]})"));
    qputenv("PELKO_TEST_KEY", "sk-good-AUDIT\nKEY-7731\n");
    const Outcome reply = pelkoctl({QStringLiteral("llm"), QStringLiteral("complete"), QStringLiteral("--provider"), QStringLiteral("custom"),
                                    QStringLiteral("--base-url"), server.url(QStringLiteral("/v1")).toString(), QStringLiteral("--model"),
                                    QStringLiteral("m"), QStringLiteral("--api-key-env"), QStringLiteral("PELKO_TEST_KEY")},
                                   R"([{"role":"user","content":"Hi"}])");
    EXPECT_EQ(reply.exitCode, 0) << reply.err.constData();
    EXPECT_EQ(server.requestsTo(QStringLiteral("/v1/chat/completions")).value(0).header("Authorization"), "Bearer sk-good-AUDITKEY-7731");
}

} // namespace
