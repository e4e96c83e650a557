#include "translation/LLMClient.h"
#include "translation/LLMWireFormat.h"
#include "translation/LLMClientError.h"
#include "translation/LLMNetwork.h"

#include "support/LoopbackServer.h"
#include "support/TestTask.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::HttpRequest;
using pelko::test::HttpResponse;
using pelko::test::LoopbackServer;

namespace {

LLMEndpoint endpointAt(const LoopbackServer &server, LLMProviderID provider, const QString &path, QString model,
                       ReasoningLevel reasoning = ReasoningLevel::Automatic, QString key = QStringLiteral("sk-test"))
{
    LLMEndpoint endpoint;
    endpoint.provider = provider;
    endpoint.baseURL = server.url(path).toString() + QStringLiteral("/ ");
    endpoint.apiKey = std::move(key);
    endpoint.model = std::move(model);
    endpoint.reasoning = reasoning;
    return endpoint;
}

const QList<ChatMessage> systemAndUser = {ChatMessage::system(QStringLiteral("S")), ChatMessage::user(QStringLiteral("U"))};

QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

TEST(LLMClientWire, OpenAICompatibleRequestAndReply)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/chat/completions"), HttpResponse::json(
        R"({"choices":[{"message":{"role":"assistant","content":"<think>\nhmm\n</think>\n\n你好"}}]})"));
    const LLMClient client{endpointAt(server, LLMProviderID::DeepSeek, QStringLiteral("/v1"),
                                      QStringLiteral(" deepseek-flash\n"), ReasoningLevel::High)};

    EXPECT_EQ(test::await(client.complete(systemAndUser, 0.2)), QStringLiteral("你好"));

    const QList<HttpRequest> requests = server.requestsTo(QStringLiteral("/v1/chat/completions"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer sk-test");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
    EXPECT_EQ(requests[0].body,
              R"({"messages":[{"content":"S","role":"system"},{"content":"U","role":"user"}],)"
              R"("model":"deepseek-flash","reasoning_effort":"high","temperature":0.2,"thinking":{"type":"enabled"}})");
}

TEST(LLMClientWire, AnthropicRequestAndReply)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/messages"), HttpResponse::json(
        R"({"content":[{"type":"thinking","thinking":"x"},{"type":"text","text":"Hel"},{"text":"skip"},{"type":"text","text":"lo"}]})"));
    const LLMClient client{endpointAt(server, LLMProviderID::Anthropic, QStringLiteral("/v1"),
                                      QStringLiteral("claude-haiku-5-5"), ReasoningLevel::Minimal)};
    const QList<ChatMessage> messages = {ChatMessage::system(QStringLiteral("A")), ChatMessage::user(QStringLiteral("U")),
                                         ChatMessage::system(QStringLiteral("B"))};

    EXPECT_EQ(test::await(client.complete(messages, 0.2)), QStringLiteral("Hello"));

    const QList<HttpRequest> requests = server.requestsTo(QStringLiteral("/v1/messages"));
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("x-api-key"), "sk-test");
    EXPECT_EQ(requests[0].header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(requests[0].header("authorization"), "");
    EXPECT_EQ(requests[0].body,
              R"({"max_tokens":16000,"messages":[{"content":"U","role":"user"}],"model":"claude-haiku-5-5",)"
              R"("output_config":{"effort":"low"},)"
              R"("system":[{"cache_control":{"type":"ephemeral"},"text":"A\n\nB","type":"text"}]})");
}

TEST(LLMClientWire, GeminiRequestAndReply)
{
    LoopbackServer server;
    const QString path = QStringLiteral("/v1beta/models/gemini-3.6-flash:generateContent");
    server.route(path, HttpResponse::json(
        R"({"candidates":[{"content":{"parts":[{"text":"plan","thought":true},{"text":"Bon"},{"text":"jour"}]}}]})"));
    for (const QString &model : {QStringLiteral("gemini-3.6-flash"), QStringLiteral("models/gemini-3.6-flash")}) {
        const LLMClient client{endpointAt(server, LLMProviderID::Gemini, QStringLiteral("/v1beta"), model,
                                          ReasoningLevel::Off, QString())};
        const QList<ChatMessage> messages = {ChatMessage::system(QStringLiteral("S")), ChatMessage::user(QStringLiteral("U")),
                                             ChatMessage{QStringLiteral("assistant"), QStringLiteral("A")}};
        EXPECT_EQ(test::await(client.complete(messages, 0.2)), QStringLiteral("Bonjour"));
    }
    const QList<HttpRequest> requests = server.requestsTo(path);
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].headers.contains("x-goog-api-key"));
    EXPECT_EQ(requests[0].header("x-goog-api-key"), "");
    EXPECT_EQ(requests[0].body,
              R"({"contents":[{"parts":[{"text":"U"}],"role":"user"},{"parts":[{"text":"A"}],"role":"model"}],)"
              R"("generationConfig":{"temperature":0.2,"thinkingConfig":{"thinkingLevel":"minimal"}},)"
              R"("systemInstruction":{"parts":[{"text":"S"}]}})");
    EXPECT_EQ(requests[1].body, requests[0].body);
}

struct BodyCase {
    LLMProviderID provider;
    const char *model;
    ReasoningLevel level;
    const char *expected; // the body without "messages"
};

class LLMClientBody : public ::testing::TestWithParam<BodyCase> {};

TEST_P(LLMClientBody, CarriesTemperatureAndReasoningByPreset)
{
    const BodyCase &c = GetParam();
    LLMEndpoint endpoint;
    endpoint.provider = c.provider;
    endpoint.reasoning = c.level;
    QJsonObject body = LLMWireFormat::of(LLMProviderPreset::byID(c.provider).format)
                           .body(QString::fromUtf8(c.model), {}, 0.2, endpoint);
    body.remove(QStringLiteral("messages"));
    body.remove(QStringLiteral("contents"));
    EXPECT_EQ(compact(body), QByteArray(c.expected)) << c.model;
}

INSTANTIATE_TEST_SUITE_P(Presets, LLMClientBody, ::testing::Values(
    BodyCase{LLMProviderID::OpenAI, "gpt-4.1", ReasoningLevel::Automatic, R"({"model":"gpt-4.1","temperature":0.2})"},
    BodyCase{LLMProviderID::OpenAI, "GPT-5.4-mini", ReasoningLevel::Off, R"({"model":"GPT-5.4-mini","reasoning_effort":"none"})"},
    BodyCase{LLMProviderID::OpenAI, "o3-mini", ReasoningLevel::Medium, R"({"model":"o3-mini","reasoning_effort":"medium"})"},
    BodyCase{LLMProviderID::Moonshot, "kimi-k3", ReasoningLevel::High, R"({"model":"kimi-k3","thinking":{"type":"enabled"}})"},
    BodyCase{LLMProviderID::DeepSeek, "deepseek-flash", ReasoningLevel::Off, R"({"model":"deepseek-flash","temperature":0.2,"thinking":{"type":"disabled"}})"},
    BodyCase{LLMProviderID::MiniMax, "MiniMax-M3", ReasoningLevel::Low, R"({"model":"MiniMax-M3","temperature":0.2,"thinking":{"type":"adaptive"}})"},
    BodyCase{LLMProviderID::OpenRouter, "x/y", ReasoningLevel::Off, R"({"model":"x/y","reasoning":{"effort":"none"},"temperature":0.2})"},
    BodyCase{LLMProviderID::Qwen, "qwen3.8-flash", ReasoningLevel::Off, R"({"enable_thinking":false,"model":"qwen3.8-flash","temperature":0.2})"},
    BodyCase{LLMProviderID::SiliconFlow, "Qwen/Qwen3-32B", ReasoningLevel::High, R"({"enable_thinking":true,"model":"Qwen/Qwen3-32B","temperature":0.2})"},
    BodyCase{LLMProviderID::Anthropic, "claude", ReasoningLevel::Off, R"({"max_tokens":16000,"model":"claude"})"},
    BodyCase{LLMProviderID::Anthropic, "claude", ReasoningLevel::High, R"({"max_tokens":16000,"model":"claude","output_config":{"effort":"high"}})"},
    BodyCase{LLMProviderID::Gemini, "gemini-2.5-pro", ReasoningLevel::Off, R"({"generationConfig":{"temperature":0.2,"thinkingConfig":{"thinkingBudget":128}}})"},
    BodyCase{LLMProviderID::Gemini, "gemini-2.5-flash", ReasoningLevel::Minimal, R"({"generationConfig":{"temperature":0.2,"thinkingConfig":{"thinkingBudget":0}}})"},
    BodyCase{LLMProviderID::Gemini, "gemini-2.5-flash", ReasoningLevel::High, R"({"generationConfig":{"temperature":0.2,"thinkingConfig":{"thinkingBudget":24576}}})"},
    BodyCase{LLMProviderID::Gemini, "gemini-4-argon", ReasoningLevel::Off, R"({"generationConfig":{"temperature":0.2,"thinkingConfig":{"thinkingLevel":"low"}}})"},
    BodyCase{LLMProviderID::Gemini, "gemini-4-argon", ReasoningLevel::Automatic, R"({"generationConfig":{"temperature":0.2}})"}));

TEST(LLMClientWire, HeadersFollowPresetThenCustomHeaders)
{
    LLMEndpoint endpoint;
    endpoint.provider = LLMProviderID::OpenRouter;
    endpoint.apiKey = QStringLiteral("  key\n");
    endpoint.headers = {
        CustomHeader{QUuid::createUuid(), QStringLiteral(" Authorization "), QStringLiteral("Token custom ")},
        CustomHeader{QUuid::createUuid(), QStringLiteral("  "), QStringLiteral("dropped")},
        CustomHeader{QUuid::createUuid(), QStringLiteral("Content-Type"), QStringLiteral("text/plain")},
        CustomHeader{QUuid::createUuid(), QStringLiteral("X-Evil"), QStringLiteral("a\r\nX-Injected: 1")},
        CustomHeader{QUuid::createUuid(), QStringLiteral("x-title"), QStringLiteral("Mine")},
    };
    endpoint.baseURL = QStringLiteral("https://openrouter.example/api/v1");
    endpoint.model = QStringLiteral("m");
    const QNetworkRequest request = LLMClient::makeRequest(endpoint, systemAndUser, 0.2).request;
    EXPECT_EQ(request.rawHeader("Authorization"), "Token custom ");
    EXPECT_EQ(request.rawHeader("Content-Type"), "application/json");
    EXPECT_EQ(request.rawHeader("HTTP-Referer"), QByteArray(LLMClient::homePage));
    EXPECT_EQ(request.rawHeader("X-Title"), "Mine");
    EXPECT_FALSE(request.hasRawHeader("X-Evil"));
    EXPECT_FALSE(request.hasRawHeader("X-Injected"));
    EXPECT_EQ(request.transferTimeout(), 180000);
    EXPECT_EQ(request.url(), QUrl(QStringLiteral("https://openrouter.example/api/v1/chat/completions")));

    endpoint.provider = LLMProviderID::Ollama;
    endpoint.apiKey = QStringLiteral(" ");
    endpoint.headers.clear();
    endpoint.baseURL = QStringLiteral("http://localhost:11434/v1/chat/completions//");
    const QNetworkRequest local = LLMClient::makeRequest(endpoint, systemAndUser, 0.2).request;
    EXPECT_FALSE(local.hasRawHeader("Authorization"));
    EXPECT_EQ(local.url(), QUrl(QStringLiteral("http://localhost:11434/v1/chat/completions")));
}

TEST(LLMClientFailure, HttpErrorKeepsWholeBodyAndShowsItsStart)
{
    LoopbackServer server;
    const QByteArray body = QByteArray(290, 'a') + QByteArray(110, 'b');
    server.route(QStringLiteral("/v1/chat/completions"), HttpResponse::text(500, body));
    const LLMClient client{endpointAt(server, LLMProviderID::OpenAI, QStringLiteral("/v1"), QStringLiteral("gpt-4.1"))};
    try {
        test::await(client.complete(systemAndUser, 0.2));
        FAIL();
    } catch (const LLMClientError &error) {
        EXPECT_EQ(error.kind(), LLMClientError::Kind::Http);
        EXPECT_EQ(error.status(), 500);
        EXPECT_EQ(error.body(), QString::fromLatin1(body));
        EXPECT_EQ(error.userMessage(), QStringLiteral("接口返回 HTTP 500：") + QString::fromLatin1(body.left(300)));
        EXPECT_EQ(error.reasonCode(), QStringLiteral("llm_server"));
    }
}

// Each provider's error shape, served over its own wire format: the message shows the service's
// words, never its JSON; a body in no known shape still shows as it came.
struct ErrorShapeCase {
    const char *what;
    LLMProviderID provider;
    const char *base;
    const char *path;
    int status;
    QByteArray body;
    const char *message;
    std::optional<QString> said;
};

class LLMClientErrorShape : public ::testing::TestWithParam<ErrorShapeCase> {};

TEST_P(LLMClientErrorShape, ShowsTheServicesOwnMessage)
{
    const ErrorShapeCase &c = GetParam();
    LoopbackServer server;
    server.route(QString::fromLatin1(c.path), HttpResponse::json(c.body, c.status));
    const LLMClient client{endpointAt(server, c.provider, QString::fromLatin1(c.base), QStringLiteral("m"))};
    try {
        test::await(client.complete(systemAndUser, 0.2));
        FAIL() << c.what;
    } catch (const LLMClientError &error) {
        EXPECT_EQ(error.userMessage(), QString::fromUtf8(c.message)) << c.what;
        EXPECT_EQ(error.serverMessage(), c.said) << c.what;
        EXPECT_EQ(error.body(), QString::fromUtf8(c.body)) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Providers, LLMClientErrorShape, ::testing::Values(
    ErrorShapeCase{"OpenAI", LLMProviderID::OpenAI, "/v1", "/v1/chat/completions", 500,
                   R"({"error":{"message":"scripted failure","type":"server_error","code":null}})",
                   "接口返回 HTTP 500：scripted failure", QStringLiteral("scripted failure")},
    ErrorShapeCase{"Anthropic", LLMProviderID::Anthropic, "/v1", "/v1/messages", 529,
                   R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})",
                   "接口返回 HTTP 529：Overloaded", QStringLiteral("Overloaded")},
    ErrorShapeCase{"Gemini", LLMProviderID::Gemini, "/v1beta", "/v1beta/models/m:generateContent", 429,
                   R"({"error":{"code":429,"message":"Resource has been exhausted (e.g. check quota).","status":"RESOURCE_EXHAUSTED"}})",
                   "接口返回 HTTP 429：Resource has been exhausted (e.g. check quota).",
                   QStringLiteral("Resource has been exhausted (e.g. check quota).")},
    ErrorShapeCase{"Gemini as a list", LLMProviderID::Gemini, "/v1beta", "/v1beta/models/m:generateContent", 400,
                   R"([{"error":{"code":400,"message":"API key not valid.","status":"INVALID_ARGUMENT"}}])",
                   "接口返回 HTTP 400：API key not valid.", QStringLiteral("API key not valid.")},
    ErrorShapeCase{"Ollama", LLMProviderID::Ollama, "/v1", "/v1/chat/completions", 404,
                   R"({"error":"model \"m\" not found, try pulling it first"})",
                   "接口返回 HTTP 404：model \"m\" not found, try pulling it first",
                   QStringLiteral("model \"m\" not found, try pulling it first")},
    ErrorShapeCase{"no message in the shape", LLMProviderID::Custom, "/v1", "/v1/chat/completions", 502,
                   R"({"error":{"code":502}})", R"(接口返回 HTTP 502：{"error":{"code":502}})", std::nullopt}),
    [](const auto &info) { return std::string("Case") + std::to_string(info.index); });

TEST(LLMClientFailure, RepliesWithoutTextAreEmptyResponses)
{
    LoopbackServer server;
    const QList<QByteArray> replies = {
        R"({"choices":[{"message":{"content":"<think>only thinking</think>\n"}}]})",
        R"({"choices":[]})",
        R"({"choices":[{"message":{"content":[{"type":"image","text":"x"}]}}]})",
        R"(["not", "an", "object"])",
    };
    for (const QByteArray &reply : replies) {
        server.route(QStringLiteral("/v1/chat/completions"), HttpResponse::json(reply));
        const LLMClient client{endpointAt(server, LLMProviderID::Custom, QStringLiteral("/v1"), QStringLiteral("m"))};
        try {
            test::await(client.complete(systemAndUser, 0.2));
            ADD_FAILURE() << reply.constData();
        } catch (const LLMClientError &error) {
            EXPECT_EQ(error.kind(), LLMClientError::Kind::EmptyResponse) << reply.constData();
            EXPECT_EQ(error.userMessage(), QStringLiteral("接口没有返回内容"));
        }
    }
}

TEST(LLMClientFailure, ContentPartsAndUnclosedThinkBlocks)
{
    const QJsonObject parts = QJsonDocument::fromJson(
        R"({"choices":[{"message":{"content":[{"type":"text","text":"a"},{"text":"b"},{"type":7,"text":"c"},{"type":"image"},{"type":"reasoning","text":"no"}]}}]})").object();
    EXPECT_EQ(LLMClient::replyText(parts, LLMAPIFormat::OpenAI), QStringLiteral("abc"));
    EXPECT_EQ(LLMClient::stripThinkBlocks(QStringLiteral("<think>a</think>x<think>b\n</think> y ")), QStringLiteral("x y"));
    EXPECT_EQ(LLMClient::stripThinkBlocks(QStringLiteral("<think>open\nanswer")), QStringLiteral("<think>open\nanswer"));
}

TEST(LLMClientFailure, UnusableBaseAddressSendsNothing)
{
    for (const QString &base : {QStringLiteral("ftp://example.com/v1"), QStringLiteral("localhost:11434"),
                                QStringLiteral("http://"), QString()}) {
        LLMEndpoint endpoint;
        endpoint.baseURL = base;
        endpoint.model = QStringLiteral("m");
        try {
            test::await(LLMClient{endpoint}.complete(systemAndUser, 0.2));
            ADD_FAILURE() << base.toStdString();
        } catch (const LLMClientError &error) {
            EXPECT_EQ(error.kind(), LLMClientError::Kind::InvalidBaseURL);
            EXPECT_EQ(error.userMessage(), QStringLiteral("Base URL 无效"));
        }
    }
}

TEST(LLMClientFailure, RefusedConnectionIsANetworkError)
{
    quint16 port = 0;
    {
        LoopbackServer gone;
        port = gone.port();
    }
    LLMEndpoint endpoint;
    endpoint.baseURL = QStringLiteral("http://127.0.0.1:%1/v1").arg(port);
    endpoint.model = QStringLiteral("m");
    EXPECT_THROW(test::await(LLMClient{endpoint}.complete(systemAndUser, 0.2)), LLMNetworkError);
}

// Whatever goes wrong below the service's own answer is said in Chinese with its cause, in
// every wire shape; none of the network layer's or the JSON reader's English reaches a user.
struct WireShape {
    const char *name;
    LLMProviderID provider;
    const char *base;  // the endpoint's base path
    const char *route; // where its completions go
};

const WireShape wireShapes[] = {
    {"OpenAI", LLMProviderID::Custom, "/v1", "/v1/chat/completions"},
    {"Anthropic", LLMProviderID::Anthropic, "/v1", "/v1/messages"},
    {"Gemini", LLMProviderID::Gemini, "/v1beta", "/v1beta/models/m:generateContent"},
    {"Ollama", LLMProviderID::Ollama, "/v1", "/v1/chat/completions"},
};

// English words, beside the names the settings and the other messages show.
bool hasLatinWords(QString text)
{
    static const QRegularExpression words(QStringLiteral("[A-Za-z]{4,}"));
    text.remove(QStringLiteral("Base URL")).remove(QStringLiteral("API Key")).remove(QStringLiteral("JSON"));
    return text.contains(words);
}

TEST(LLMClientFailure, NetworkAndReplyFailuresSayTheirCauseInChineseInEveryShape)
{
    quint16 closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    for (const WireShape &shape : wireShapes) {
        SCOPED_TRACE(shape.name);
        LoopbackServer server;
        HttpResponse reset = HttpResponse::json(QByteArray(R"({"choices":[{"message":{"content":")") + QByteArray(4000, 'x') + R"("}}]})");
        reset.dropAfterBodyBytes = 100;
        server.route(QStringLiteral("/html") + shape.route,
                     HttpResponse::text(200, "<!DOCTYPE html>\n<html><head><title>Welcome</title></head><body>nginx</body></html>",
                                        "text/html"));
        server.route(QStringLiteral("/reset") + shape.route, reset);
        server.route(QStringLiteral("/garbage") + shape.route, HttpResponse::text(200, "ok then", "text/plain"));
        const struct {
            const char *base;
            const char *starts;
        } cases[] = {
            {"/html", "接口返回了一个网页，而不是服务的回答，Base URL 可能填错了"},
            {"/reset", "127.0.0.1 在回复途中断开了连接"},
            {"/garbage", "接口返回的内容不是 JSON，无法读出服务的回答"},
        };
        for (const auto &c : cases) {
            const LLMClient client{endpointAt(server, shape.provider, QString::fromUtf8(c.base) + shape.base, QStringLiteral("m"))};
            try {
                test::await(client.complete(systemAndUser, 0.2));
                ADD_FAILURE() << c.base;
            } catch (const AppError &error) {
                EXPECT_TRUE(error.userMessage().startsWith(QString::fromUtf8(c.starts))) << c.base << ": " << error.userMessage().toStdString();
                EXPECT_FALSE(hasLatinWords(error.userMessage())) << error.userMessage().toStdString();
            }
        }
        LLMEndpoint refused;
        refused.provider = shape.provider;
        refused.baseURL = QStringLiteral("http://127.0.0.1:%1").arg(closedPort) + shape.base;
        refused.model = QStringLiteral("m");
        try {
            test::await(LLMClient{refused}.complete(systemAndUser, 0.2));
            ADD_FAILURE();
        } catch (const LLMNetworkError &error) {
            EXPECT_TRUE(error.userMessage().startsWith(QStringLiteral("无法连接到 127.0.0.1：对方拒绝了连接"))) << error.userMessage().toStdString();
            EXPECT_FALSE(hasLatinWords(error.userMessage())) << error.userMessage().toStdString();
            EXPECT_FALSE(error.detail().isEmpty());
        }
    }
}

TEST(LLMClientFailure, RetryAfterIsReadAsSecondsOrAnHttpDate)
{
    const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-28T10:00:00Z"), Qt::ISODate);
    const struct {
        const char *header;
        std::optional<qint64> seconds;
    } cases[] = {
        {"2", 2},
        {" 120 ", 120},
        {"0", 0},
        {"Mon, 28 Dec 2026 10:00:30 GMT", 30},
        {"Mon, 28 Dec 2026 09:59:00 GMT", 0},
        {"", std::nullopt},
        {"-5", std::nullopt},
        {"soon", std::nullopt},
    };
    for (const auto &c : cases) {
        const std::optional<std::chrono::seconds> wait = LLMNetwork::retryAfter(c.header, now);
        EXPECT_EQ(wait.has_value(), c.seconds.has_value()) << c.header;
        if (wait && c.seconds)
            EXPECT_EQ(wait->count(), *c.seconds) << c.header;
    }
}

TEST(LLMClientFailure, CancellingAbortsTheRequest)
{
    LoopbackServer server;
    HttpResponse slow = HttpResponse::json(R"({"choices":[{"message":{"content":"late"}}]})");
    slow.delayMs = 10000;
    server.route(QStringLiteral("/v1/chat/completions"), slow);
    const LLMClient client{endpointAt(server, LLMProviderID::Custom, QStringLiteral("/v1"), QStringLiteral("m"))};
    CancelSource source;
    QTimer::singleShot(100, [&source] { source.cancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(test::await(client.complete(systemAndUser, 0.2, source.token())), CancelledError);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(LLMClientConnection, TestSendsAGreetingRequest)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/chat/completions"), HttpResponse::json(R"({"choices":[{"message":{"content":" 你好！ "}}]})"));
    const LLMClient client{endpointAt(server, LLMProviderID::Custom, QStringLiteral("/v1"), QStringLiteral("m"))};
    EXPECT_EQ(test::await(client.testConnection(QStringLiteral("Simplified Chinese"))), QStringLiteral("你好！"));
    EXPECT_EQ(server.requests().value(0).body,
              R"({"messages":[{"content":"Reply with a short greeting in Simplified Chinese.","role":"system"},)"
              R"({"content":"Hello","role":"user"}],"model":"m","temperature":0.2})");
}

TEST(LLMModelList, OpenAICompatibleListIsUniqueAndNaturallySorted)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/models"), HttpResponse::json(
        R"({"data":[{"id":"model-10"},{"id":"model-9"},{"id":"Beta"},{"id":"alpha"},{"id":"model-9"},{"id":"ALPHA"},{"name":"x"},{"id":3}]})"));
    LLMEndpoint endpoint = endpointAt(server, LLMProviderID::DeepSeek, QStringLiteral("/v1/chat/completions"), QString());
    const QStringList ids = test::await(LLMClient{endpoint}.listModels());
    ASSERT_EQ(ids.size(), 5);
    EXPECT_EQ(ids.mid(2), (QStringList{QStringLiteral("Beta"), QStringLiteral("model-9"), QStringLiteral("model-10")}));
    EXPECT_TRUE(ids.mid(0, 2).contains(QStringLiteral("alpha")) && ids.mid(0, 2).contains(QStringLiteral("ALPHA")));
    const HttpRequest request = server.requests().value(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, QStringLiteral("/v1/models"));
    EXPECT_EQ(request.header("authorization"), "Bearer sk-test");
    EXPECT_EQ(request.header("content-type"), "");
}

TEST(LLMModelList, QueriesAndShapesFollowTheFormat)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/models"), [](const HttpRequest &request) {
        if (request.path.endsWith(QLatin1String("?limit=1000")))
            return HttpResponse::json(R"({"data":[{"id":"claude-b"},{"id":"claude-a"}]})");
        return HttpResponse::json(R"({"data":[{"id":"sf"}]})");
    });
    server.route(QStringLiteral("/v1beta/models"), HttpResponse::json(
        R"({"models":[{"name":"models/gemini-3.8-flash","supportedGenerationMethods":["generateContent","countTokens"]},)"
        R"({"name":"models/embedding","supportedGenerationMethods":["embedContent"]},{"name":"models/bare"}]})"));

    EXPECT_EQ(test::await(LLMClient{endpointAt(server, LLMProviderID::Anthropic, QStringLiteral("/v1"), {})}.listModels()),
              (QStringList{QStringLiteral("claude-a"), QStringLiteral("claude-b")}));
    EXPECT_EQ(test::await(LLMClient{endpointAt(server, LLMProviderID::SiliconFlow, QStringLiteral("/v1"), {})}.listModels()),
              QStringList{QStringLiteral("sf")});
    EXPECT_EQ(test::await(LLMClient{endpointAt(server, LLMProviderID::Gemini, QStringLiteral("/v1beta"), {})}.listModels()),
              QStringList{QStringLiteral("gemini-3.8-flash")});
    const QList<HttpRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].path, QStringLiteral("/v1/models?limit=1000"));
    EXPECT_EQ(requests[0].header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(requests[1].path, QStringLiteral("/v1/models?type=text&sub_type=chat"));
    EXPECT_EQ(requests[2].path, QStringLiteral("/v1beta/models?pageSize=1000"));
}

TEST(LLMModelList, MissingListIsEmptyNotAFailure)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/models"), HttpResponse::json(R"({"data":[{"id":"a"},"stray"]})"));
    EXPECT_TRUE(test::await(LLMClient{endpointAt(server, LLMProviderID::Custom, QStringLiteral("/v1"), {})}.listModels()).isEmpty());
}

// A key stored with a line break inside it (by an older version, or set from elsewhere) is
// still sent, without the break, in each wire format's own header.
struct StoredKeyCase {
    LLMProviderID provider;
    const char *header;
    const char *value;
};
class LLMClientStoredKey : public ::testing::TestWithParam<StoredKeyCase> {};

TEST_P(LLMClientStoredKey, IsSentWithoutItsLineBreaks)
{
    LLMEndpoint endpoint;
    endpoint.provider = GetParam().provider;
    endpoint.baseURL = QStringLiteral("https://llm.example/v1");
    endpoint.model = QStringLiteral("m");
    endpoint.apiKey = QStringLiteral(" sk-good-AUDIT\r\n KEY-7731\n");
    const QNetworkRequest request = LLMClient::makeRequest(endpoint, {ChatMessage::user(QStringLiteral("U"))}, 0.2).request;
    EXPECT_EQ(request.rawHeader(GetParam().header), QByteArray(GetParam().value));
}

INSTANTIATE_TEST_SUITE_P(Formats, LLMClientStoredKey, ::testing::Values(
    StoredKeyCase{LLMProviderID::OpenAI, "Authorization", "Bearer sk-good-AUDITKEY-7731"},
    StoredKeyCase{LLMProviderID::Anthropic, "x-api-key", "sk-good-AUDITKEY-7731"},
    StoredKeyCase{LLMProviderID::Gemini, "x-goog-api-key", "sk-good-AUDITKEY-7731"}));

TEST(LLMClientStoredKeyText, KeepsSpacesInsideALineAndDropsNul)
{
    EXPECT_EQ(cleanedAPIKey(QStringLiteral("a b")), QStringLiteral("a b"));
    EXPECT_EQ(cleanedAPIKey(QString(QStringLiteral("ab")).insert(1, QChar(0))), QStringLiteral("ab"));
    EXPECT_EQ(cleanedAPIKey(QStringLiteral("\n\r\t ")), QString());
}

} // namespace
