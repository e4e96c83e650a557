// A hostile or broken LLM server: a reply without end, or one that drips a byte at a time, ends
// the request with a clear error instead of exhausting memory or waiting for ever.
#include "translation/LLMClient.h"
#include "translation/LLMClientError.h"
#include "translation/LLMNetwork.h"

#include "support/LoopbackServer.h"
#include "support/TestTask.h"

#include <QNetworkRequest>

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::HttpResponse;
using pelko::test::LoopbackServer;

namespace {

// The Custom provider takes any base URL, so the client can be pointed at the loopback server. The
// client adds /chat/completions or /models to the /v1 given here, matching the routes set below.
LLMEndpoint endpointAt(const LoopbackServer &server)
{
    LLMEndpoint endpoint;
    endpoint.provider = LLMProviderID::Custom;
    endpoint.baseURL = server.url(QStringLiteral("/v1")).toString();
    endpoint.apiKey = QStringLiteral("sk-test");
    endpoint.model = QStringLiteral("m");
    return endpoint;
}

// Gives the server a byte count instead of a body, so the test need not build 64 or 256 MiB
// itself.
HttpResponse without(qint64 bytes, bool chunked)
{
    HttpResponse response = HttpResponse::json({});
    response.generatedBodyBytes = bytes;
    response.chunked = chunked;
    return response;
}

struct OversizeCase {
    const char *name;
    qint64 bytes;
    bool chunked;
};
class LLMOversizeReply : public ::testing::TestWithParam<OversizeCase> {};

} // namespace

TEST_P(LLMOversizeReply, EndsWithATooLargeErrorForCompletionsAndModelLists)
{
    LoopbackServer server;
    server.route(QStringLiteral("/v1/chat/completions"), without(GetParam().bytes, GetParam().chunked));
    server.route(QStringLiteral("/v1/models"), without(GetParam().bytes, GetParam().chunked));
    const LLMClient client{endpointAt(server)};
    // Both calls meet the same oversized body, but each has its own cap and its own message.
    for (int which = 0; which < 2; ++which) {
        try {
            if (which == 0)
                test::await(client.complete({ChatMessage::user(QStringLiteral("U"))}, 0.2));
            else
                test::await(client.listModels());
            // Records the failure without leaving the loop, so the model list is still tried when
            // the completion wrongly succeeds.
            ADD_FAILURE() << GetParam().name << ": no error";
        } catch (const LLMClientError &error) {
            EXPECT_EQ(error.kind(), LLMClientError::Kind::ReplyTooLarge) << GetParam().name;
            // A model list is capped tighter than an answer.
            EXPECT_EQ(error.userMessage(), which == 0 ? QStringLiteral("接口返回的内容超过 8 MiB，已停止接收")
                                                      : QStringLiteral("模型列表太大（超过 2 MiB），已停止接收"));
            // Asking again would only fetch the same flood once more.
            EXPECT_FALSE(error.isRetryable());
        }
    }
}

// The first body states its length up front, so it can be refused early. A chunked one carries no
// length, so the client has to count bytes as they arrive. Both sizes lie far above the 8 MiB and
// 2 MiB caps.
INSTANTIATE_TEST_SUITE_P(Bodies, LLMOversizeReply, ::testing::Values(
    OversizeCase{"announced length", 64LL * 1024 * 1024, false},
    OversizeCase{"chunked, far past the limit", 256LL * 1024 * 1024, true}));

TEST(LLMReplyLimits, AReplyJustUnderTheLimitIsRead)
{
    LoopbackServer server;
    // 8 * 1024 * 1024 = 8388608 bytes, exactly 8 MiB. The cap is inclusive: a body of that size is
    // delivered whole under the default limits.
    server.route(QStringLiteral("/big"), without(8LL * 1024 * 1024, true));
    QNetworkRequest request(server.url(QStringLiteral("/big")));
    const QByteArray body = test::await(LLMNetwork::send(LLMNetwork::uncachedSession(), request, false, {}, {}));
    EXPECT_EQ(body.size(), 8LL * 1024 * 1024);
}

TEST(LLMReplyLimits, AServerThatDripsMeetsTheOverallDeadline)
{
    LoopbackServer server;
    // 4002 bytes at 40 a second would take about 100 seconds. The leading spaces are legal JSON
    // whitespace, so nothing but the time is wrong with this reply.
    HttpResponse drip = HttpResponse::json(QByteArray(4000, ' ') + "{}");
    drip.bytesPerSecond = 40; // never idle long enough for the idle timeout
    server.route(QStringLiteral("/drip"), drip);
    QNetworkRequest request(server.url(QStringLiteral("/drip")));
    // This timeout runs out only when no bytes move, so the drip keeps it from firing and the
    // error has to come from the one-second deadline below.
    request.setTransferTimeout(30000);
    LLMNetwork::SendLimits limits;
    limits.deadline = std::chrono::seconds(1);
    try {
        test::await(LLMNetwork::send(LLMNetwork::uncachedSession(), request, false, {}, {}, limits));
        ADD_FAILURE() << "no error";
    } catch (const LLMClientError &error) {
        EXPECT_EQ(error.kind(), LLMClientError::Kind::DeadlineExceeded);
        // The message takes its number from the limit that was set.
        EXPECT_EQ(error.userMessage(), QStringLiteral("接口在 1 秒内没有返回完整的回复"));
    }
}
