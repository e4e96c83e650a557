// The developer helper's LLM and translation subcommands, run as a user would run them.
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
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
    // The line before each dropped one came from a reply with a gap beside it, and this service
    // never answers a line asked for alone: it stays untranslated too.
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("有 8 句没有译出（字幕编号 29、30、59、60、89、90、119、120）")))
        << run.err.constData();
    const QJsonArray translated = QJsonDocument::fromJson(run.out).array();
    ASSERT_EQ(translated.size(), 120);
    for (int i = 0; i < 120; ++i) {
        const bool left = (i + 1) % 30 == 0 || (i + 2) % 30 == 0;
        EXPECT_EQ(translated[i].toObject().value(QLatin1String("text")).toString(),
                  (left ? QString() : QStringLiteral("译")) + QStringLiteral("line %1").arg(i + 1));
    }
}

// The four wire shapes the services speak: where a completion goes, how the request carries
// the user's text, and how a reply carries the model's.
struct Shape {
    const char *name;
    const char *provider;
    const char *base;
    const char *route;
};

const Shape shapes[] = {
    {"OpenAI", "custom", "/v1", "/v1/chat/completions"},
    {"Anthropic", "anthropic", "/v1", "/v1/messages"},
    {"Gemini", "gemini", "/v1beta", "/v1beta/models/m:generateContent"},
    {"Ollama", "ollama", "/v1", "/v1/chat/completions"},
};

QString userTextOf(const Shape &shape, const HttpRequest &request)
{
    const QJsonObject body = QJsonDocument::fromJson(request.body).object();
    if (QByteArray(shape.provider) == "gemini") {
        const QJsonArray contents = body.value(QLatin1String("contents")).toArray();
        return contents.last().toObject().value(QLatin1String("parts")).toArray().first().toObject().value(QLatin1String("text")).toString();
    }
    return body.value(QLatin1String("messages")).toArray().last().toObject().value(QLatin1String("content")).toString();
}

HttpResponse replyIn(const Shape &shape, const QString &text)
{
    QJsonObject body;
    if (QByteArray(shape.provider) == "anthropic") {
        body = QJsonObject{{QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                              {QStringLiteral("text"), text}}}}};
    } else if (QByteArray(shape.provider) == "gemini") {
        const QJsonObject content{{QStringLiteral("parts"), QJsonArray{QJsonObject{{QStringLiteral("text"), text}}}}};
        body = QJsonObject{{QStringLiteral("candidates"), QJsonArray{QJsonObject{{QStringLiteral("content"), content}}}}};
    } else {
        return openAIReply(text);
    }
    return HttpResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// How a stand-in misbehaves; it answers every line it keeps with "译" and the line's text.
enum class Fault { MergesFirstTwo, RepeatsFirstID, HtmlPage, ResetsMidBody, RetryAfterOnce };

struct Misbehaviour {
    const Shape *shape;
    Fault fault;
    int exitCode;
    const char *says; // in the error output, when it fails or waits
};

std::string nameOf(const ::testing::TestParamInfo<Misbehaviour> &info)
{
    static const char *faults[] = {"Merges", "RepeatsID", "HtmlPage", "Resets", "RetryAfter"};
    return std::string(info.param.shape->name) + faults[int(info.param.fault)];
}

class TranslateAgainstAMisbehavingService : public ::testing::TestWithParam<Misbehaviour> {};

// Exit 0 only when every line came back whole; every failure and wait in Chinese, and nothing
// English on the error output.
TEST_P(TranslateAgainstAMisbehavingService, ExitsZeroOnlyWithEveryLineWholeAndSpeaksChinese)
{
    const Misbehaviour &c = GetParam();
    const Shape &shape = *c.shape;
    LoopbackServer server;
    QMutex mutex;
    int requests = 0;
    server.route(QString::fromUtf8(shape.route), [&](const HttpRequest &request) {
        int seen = 0;
        {
            QMutexLocker lock(&mutex);
            seen = ++requests;
        }
        const QString user = userTextOf(shape, request);
        const QJsonArray lines = QJsonDocument::fromJson(user.mid(user.indexOf(QLatin1Char('{'))).toUtf8())
                                     .object().value(QLatin1String("lines")).toArray();
        QJsonArray translations;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QJsonObject item = lines[i].toObject();
            qint64 id = item.value(QLatin1String("id")).toInteger();
            QString text = QStringLiteral("译") + item.value(QLatin1String("text")).toString();
            if (c.fault == Fault::MergesFirstTwo && lines.size() > 1 && i == 1)
                continue;
            if (c.fault == Fault::MergesFirstTwo && lines.size() > 1 && i == 0)
                text += QStringLiteral(" 译") + lines[1].toObject().value(QLatin1String("text")).toString();
            if (c.fault == Fault::RepeatsFirstID && lines.size() > 1 && i == 1)
                id = lines[0].toObject().value(QLatin1String("id")).toInteger();
            translations.append(QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("text"), text}});
        }
        HttpResponse response = replyIn(shape, QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("translations"), translations}}).toJson()));
        switch (c.fault) {
        case Fault::HtmlPage:
            return HttpResponse::text(200, "<!DOCTYPE html><html><head><title>Welcome to nginx!</title></head></html>", "text/html");
        case Fault::ResetsMidBody:
            response.dropAfterBodyBytes = 20;
            return response;
        case Fault::RetryAfterOnce:
            if (seen == 1)
                return HttpResponse::text(429, "slow down").withHeader("Retry-After", "2");
            return response;
        default:
            return response;
        }
    });
    QJsonArray cues;
    for (int i = 1; i <= 6; ++i)
        cues.append(QJsonObject{{QStringLiteral("id"), i}, {QStringLiteral("start"), i * 2.0},
                                {QStringLiteral("end"), i * 2.0 + 1.5}, {QStringLiteral("text"), QStringLiteral("line %1").arg(i)}});
    const Outcome run = pelkoctl({QStringLiteral("translate"), QStringLiteral("--provider"), QString::fromUtf8(shape.provider),
                                  QStringLiteral("--base-url"), server.url(QString::fromUtf8(shape.base)).toString(),
                                  QStringLiteral("--model"), QStringLiteral("m"), QStringLiteral("--target"), QStringLiteral("zh-Hans"),
                                  QStringLiteral("--no-cache")},
                                 QJsonDocument(cues).toJson());
    const QString err = QString::fromUtf8(run.err);
    EXPECT_EQ(run.exitCode, c.exitCode) << err.toStdString();
    if (c.says)
        EXPECT_TRUE(err.contains(QString::fromUtf8(c.says))) << err.toStdString();
    // English words, beside the names the settings show.
    static const QRegularExpression english(QStringLiteral("[A-Za-z]{4,}"));
    EXPECT_FALSE(QString(err).remove(QStringLiteral("Base URL")).remove(QStringLiteral("JSON")).contains(english)) << err.toStdString();
    if (run.exitCode == 0) {
        const QJsonArray translated = QJsonDocument::fromJson(run.out).array();
        ASSERT_EQ(translated.size(), 6);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(translated[i].toObject().value(QLatin1String("text")).toString(), QStringLiteral("译line %1").arg(i + 1));
    }
}

QList<Misbehaviour> misbehaviours()
{
    QList<Misbehaviour> all;
    for (const Shape &shape : shapes) {
        all << Misbehaviour{&shape, Fault::MergesFirstTwo, 0, nullptr}
            << Misbehaviour{&shape, Fault::RepeatsFirstID, 0, nullptr}
            << Misbehaviour{&shape, Fault::HtmlPage, 1, "接口返回了一个网页，而不是服务的回答"}
            << Misbehaviour{&shape, Fault::ResetsMidBody, 1, "在回复途中断开了连接"}
            << Misbehaviour{&shape, Fault::RetryAfterOnce, 0, "服务要求稍候，2 秒后重试"};
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(FourShapes, TranslateAgainstAMisbehavingService, ::testing::ValuesIn(misbehaviours()), nameOf);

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
