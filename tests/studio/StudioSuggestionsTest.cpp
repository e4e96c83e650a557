/*
 * Drives StudioModel through clip suggestion requests answered by an HTTP server inside the test
 * process, then through choosing among stored suggestions without a network. A request test
 * scripts a route, calls findSuggestions, which returns while the request is still running, and
 * runs the event loop until the model is idle. Results are then read from the item, the save
 * counter, the recorded usage events and the requests the server saw. The route has to be set
 * before findSuggestions is called. Tests that interrupt a request use a delayed reply and wait
 * for signals from the server's thread, so that the request is known to be in flight.
 */
#include "StudioFixture.h"

#include "studio/ClipSuggester.h"
#include "translation/ProviderRequestLimiter.h"

#include "support/LoopbackServer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::cue;
using pelko::test::HttpRequest;
using pelko::test::HttpResponse;
using pelko::test::LoopbackServer;
using pelko::test::Studio;

namespace {

const QString completions = QStringLiteral("/v1/chat/completions");

QList<ComposedCue> transcript()
{
    QList<ComposedCue> made;
    for (int i = 0; i < 12; ++i)
        made.append(cue(i * 10.0, i * 10.0 + 9, QStringLiteral("第 %1 句").arg(i), QStringLiteral("line %1").arg(i)));
    return made;
}

// The base URL stops at /v1, and the requests must still arrive at the `completions` route, so the
// rest of the path is added by the code under test. The provider and model named here come back in
// the usage events and the limiter checks.
LLMEndpoint endpointAt(const LoopbackServer &server)
{
    LLMEndpoint endpoint;
    endpoint.provider = LLMProviderID::DeepSeek;
    endpoint.baseURL = server.url(QStringLiteral("/v1")).toString();
    endpoint.apiKey = QStringLiteral("sk-test");
    endpoint.model = QStringLiteral("deepseek-chat");
    return endpoint;
}

// Wraps the text as choices[0].message.content, the shape of a chat completion. The content is
// free text, so a test can pass JSON, JSON surrounded by prose, or no JSON at all.
HttpResponse chatReply(const QString &content)
{
    const QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    const QJsonObject body{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}};
    return HttpResponse::json(QJsonDocument(body).toJson(QJsonDocument::Compact));
}

// Runs the event loop until the request has ended.
void waitUntilIdle(StudioModel &model)
{
    // A request that has already ended sends no further signal, so waiting for one would run into
    // the time-out.
    if (!model.isSuggesting())
        return;
    QSignalSpy idle(&model, &StudioModel::isSuggestingChanged);
    ASSERT_TRUE(idle.wait(10000));
    // The signal tells of a change in either direction, so the state itself is checked too.
    ASSERT_FALSE(model.isSuggesting());
}

// Runs a loop that the server's thread ends by posting `quit`; false after the time-out.
class ServerEvent {
public:
    // The returned function runs on the server's thread and must not touch the loop directly. The
    // queued call carries quit over to the loop's own thread, and a call posted shortly before
    // wait() is delivered once the loop runs.
    std::function<void()> poster()
    {
        return [loop = &m_loop] { QMetaObject::invokeMethod(loop, &QEventLoop::quit, Qt::QueuedConnection); };
    }
    bool wait(int ms = 10000)
    {
        // quit() ends the loop with code 0 and the time-out with code 1, which is how wait() tells
        // them apart. With m_loop as its context, the timer is dropped if the loop is destroyed
        // first.
        QTimer::singleShot(ms, &m_loop, [this] { m_loop.exit(1); });
        return m_loop.exec() == 0;
    }

private:
    QEventLoop m_loop;
};

// Adds a transcript and a title to the base fixture. Tests that need an empty transcript use plain
// Studio instead.
struct StudioWithServer : Studio {
    StudioWithServer()
    {
        player.lines = transcript();
        item->setTitle(QStringLiteral("访谈"));
    }
    LoopbackServer server;
};

TEST(StudioSuggestions, OverlapsWithClipsAreDroppedAndTheRestStoredWithOneSave)
{
    StudioWithServer studio;
    // The reply has prose before its JSON, and its three clips become 10–29, 50–69 and 80–99 s.
    // The middle one overlaps the existing clip at 55–60 s and must be dropped.
    studio.server.route(completions, chatReply(QStringLiteral(
        R"(好的：{"clips": [{"title": "开场", "reason": "有趣", "first": 1, "last": 2},
                          {"title": "撞上", "first": 5, "last": 6}, {"title": "结尾", "first": 8, "last": 9}]})")));
    studio.item->setClips({Clip{QUuid::createUuid(), QStringLiteral("已有"), 55, 60, 0.5}});
    // The old suggestion, its selection and the hidden timeline display are set up so that the
    // checks below can see a successful answer replace, clear and turn on each of them.
    const ClipSuggestion old{QUuid::createUuid(), 1, QStringLiteral("旧的"), {}, 100, 110};
    studio.item->setClipSuggestions({old});
    studio.model->setSelectedSuggestionID(old.id);
    studio.model->setShowsSuggestionsOnTimeline(false);

    studio.model->findSuggestions(endpointAt(studio.server), ClipAmount::Few);
    EXPECT_TRUE(studio.model->isSuggesting());
    studio.model->findSuggestions(endpointAt(studio.server), ClipAmount::Few); // ignored while one runs
    waitUntilIdle(*studio.model);

    const QList<ClipSuggestion> stored = studio.item->clipSuggestions();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].number, 1);
    EXPECT_EQ(stored[0].title, QStringLiteral("开场"));
    EXPECT_EQ(stored[0].reason, QStringLiteral("有趣"));
    EXPECT_EQ(stored[0].start, 10);
    EXPECT_EQ(stored[0].end, 29);
    // Numbers are given before overlaps are removed: the third clip of the reply stays number 3
    // although only two are stored.
    EXPECT_EQ(stored[1].number, 3) << "numbers keep their gaps";
    EXPECT_EQ(studio.saves, 1);
    EXPECT_FALSE(studio.model->selectedSuggestionID());
    EXPECT_TRUE(studio.model->showsSuggestionsOnTimeline());
    EXPECT_FALSE(studio.model->foundNoSuggestions());
    EXPECT_EQ(studio.model->suggestionError(), QString());

    const QList<HttpRequest> requests = studio.server.requestsTo(completions);
    // A single request shows that the second findSuggestions call sent nothing.
    ASSERT_EQ(requests.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(requests[0].body).object();
    EXPECT_EQ(body.value(QStringLiteral("temperature")).toDouble(), 0.4);
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    ASSERT_EQ(messages.size(), 2);
    // Each transcript line is sent as its index in brackets, its start time, then the source and
    // translated text. The reply's `first` and `last` refer to these indexes, which begin at 0.
    EXPECT_TRUE(messages[1].toObject().value(QStringLiteral("content")).toString().startsWith(
        QStringLiteral("Video: 访谈\n[0] 0:00 第 0 句 / line 0\n[1] 0:10 第 1 句 / line 1")));

    const auto requested = studio.usage.named(QStringLiteral("clip_suggestions_requested"));
    ASSERT_EQ(requested.size(), 1);
    EXPECT_EQ(requested[0].second, (QVariantMap{{QStringLiteral("provider"), QStringLiteral("deepseek")},
                                                {QStringLiteral("model"), QStringLiteral("deepseek-chat")},
                                                {QStringLiteral("amount"), QStringLiteral("few")},
                                                {QStringLiteral("media_minutes"), qint64(10)}}));
    ASSERT_EQ(studio.usage.named(QStringLiteral("clip_suggestions_found")).size(), 1);
    // The count is of stored suggestions, after the overlapping one was dropped, not of the three
    // in the reply.
    EXPECT_EQ(studio.usage.named(QStringLiteral("clip_suggestions_found"))[0].second.value(QStringLiteral("count")), 2);
}

TEST(StudioSuggestions, AReplyWithNothingUsableKeepsTheOldSuggestions)
{
    StudioWithServer studio;
    // The reply opens with a bracketed word, which could be taken for the start of a JSON array,
    // yet nothing in it can be parsed as clips.
    studio.server.route(completions, chatReply(QStringLiteral("[抱歉] 这段字幕没有合适的片段。")));
    const ClipSuggestion old{QUuid::createUuid(), 1, QStringLiteral("旧的"), {}, 100, 110};
    studio.item->setClipSuggestions({old});

    studio.model->findSuggestions(endpointAt(studio.server), ClipAmount::Some);
    waitUntilIdle(*studio.model);
    // Prose instead of the asked form is said as such, not as an answer without clips.
    EXPECT_FALSE(studio.model->foundNoSuggestions());
    EXPECT_TRUE(studio.model->suggestionError().startsWith(ClipSuggester::unreadableReplyMessage()))
        << studio.model->suggestionError().toStdString();
    // A failed reading leaves the stored list as it was and saves nothing, unlike a successful
    // answer, which replaces the list.
    EXPECT_EQ(studio.item->clipSuggestions(), QList<ClipSuggestion>{old});
    EXPECT_EQ(studio.saves, 0);
}

TEST(StudioSuggestions, Http401IsShownWithTheServicesText)
{
    StudioWithServer studio;
    // Here `error` is a plain string, while the 500 reply in the next test has an object with a
    // `message`. Both forms must lead to readable text.
    studio.server.route(completions, HttpResponse::json(R"({"error":"invalid api key"})", 401));

    studio.model->findSuggestions(endpointAt(studio.server), ClipAmount::Some);
    waitUntilIdle(*studio.model);
    EXPECT_TRUE(studio.model->suggestionError().startsWith(QStringLiteral("接口返回 HTTP 401：")))
        << studio.model->suggestionError().toStdString();
    EXPECT_TRUE(studio.model->suggestionError().contains(QStringLiteral("invalid api key")));
    const auto failed = studio.usage.named(QStringLiteral("clip_suggestions_failed"));
    ASSERT_EQ(failed.size(), 1);
    // The usage event carries a fixed category, not the service's own text.
    EXPECT_EQ(failed[0].second.value(QStringLiteral("error")), QStringLiteral("llm_auth"));

    // The next request starts clean.
    studio.server.route(completions, chatReply(QStringLiteral("无")));
    studio.model->findSuggestions(endpointAt(studio.server), ClipAmount::Some);
    // Checked before the event loop runs again, so the old error has to be cleared inside
    // findSuggestions itself and not when the new reply arrives.
    EXPECT_EQ(studio.model->suggestionError(), QString());
    waitUntilIdle(*studio.model);
}

TEST(StudioSuggestions, AServerErrorShowsTheServicesMessageNotItsJson)
{
    StudioWithServer studio;
    studio.server.route(completions, HttpResponse::json(R"({"error":{"message":"scripted failure"}})", 500));

    studio.model->findSuggestions(endpointAt(studio.server), ClipAmount::Some);
    waitUntilIdle(*studio.model);
    // The comparison is exact, so any leftover JSON around the message would fail it.
    EXPECT_EQ(studio.model->suggestionError(), QStringLiteral("接口返回 HTTP 500：scripted failure"));
}

TEST(StudioSuggestions, StopInFlightChangesNothingAndClosesTheConnection)
{
    StudioWithServer studio;
    ProviderRequestLimiter limiter;
    // The fixture's model is replaced by one that is given a request limiter, so that the slot
    // taken by the request can be watched. The save callback counts into the same counter as
    // before.
    studio.model = std::make_unique<StudioModel>(studio.item, studio.player, [&studio] { ++studio.saves; },
                                                 studio.usage, StudioServices{&limiter, nullptr});
    ServerEvent arrived;
    // The handler reports the request's arrival and then holds the reply back for 3 seconds. That
    // reply contains a usable clip, so a stop that failed to take effect would show up as a stored
    // suggestion and a save.
    studio.server.route(completions, [post = arrived.poster()](const HttpRequest &) {
        post();
        HttpResponse late = chatReply(QStringLiteral(R"({"clips": [{"title": "A", "first": 1, "last": 2}]})"));
        late.delayMs = 3000;
        return late;
    });
    ServerEvent closed;
    studio.server.setOnConnectionClosed(closed.poster());
    const ClipSuggestion old{QUuid::createUuid(), 1, QStringLiteral("旧的"), {}, 100, 110};
    studio.item->setClipSuggestions({old});

    // The last argument is the number of parallel requests allowed, which the limiter reports as
    // its limit of 2 below.
    studio.model->findSuggestions(endpointAt(studio.server), ClipAmount::Some, 2);
    ASSERT_TRUE(arrived.wait());
    EXPECT_EQ(limiter.inFlight(LLMProviderID::DeepSeek), 1);
    EXPECT_EQ(limiter.limit(LLMProviderID::DeepSeek), 2);

    studio.model->stopSuggesting();
    // Stopping takes effect at once, before the connection is seen to close.
    EXPECT_FALSE(studio.model->isSuggesting());
    ASSERT_TRUE(closed.wait());
    // Delivers whatever the closed connection still left in the queue, so that a late completion
    // would show in the checks that follow.
    QCoreApplication::processEvents();
    EXPECT_EQ(limiter.inFlight(LLMProviderID::DeepSeek), 0);
    EXPECT_EQ(studio.item->clipSuggestions(), QList<ClipSuggestion>{old});
    EXPECT_EQ(studio.model->suggestionError(), QString());
    EXPECT_FALSE(studio.model->foundNoSuggestions());
    EXPECT_FALSE(studio.model->isSuggesting());
    EXPECT_EQ(studio.saves, 0);
    // A stop by the user is not a failure: it leaves no error text and records no failure event.
    EXPECT_TRUE(studio.usage.named(QStringLiteral("clip_suggestions_failed")).isEmpty());
}

TEST(StudioSuggestions, DestroyingTheModelInFlightClosesTheConnection)
{
    StudioWithServer studio;
    ServerEvent arrived;
    studio.server.route(completions, [post = arrived.poster()](const HttpRequest &) {
        post();
        HttpResponse late = chatReply(QStringLiteral("{}"));
        late.delayMs = 3000;
        return late;
    });
    ServerEvent closed;
    studio.server.setOnConnectionClosed(closed.poster());
    studio.model->findSuggestions(endpointAt(studio.server), ClipAmount::Some);
    ASSERT_TRUE(arrived.wait());
    // Destroys the model while the server still holds its reply, so its destruction has to end the
    // request without a call to stopSuggesting.
    studio.model.reset();
    ASSERT_TRUE(closed.wait());
    QCoreApplication::processEvents();
    EXPECT_EQ(studio.saves, 0);
}

TEST(StudioSuggestions, ARequestPastItsTimeLimitFails)
{
    StudioWithServer studio;
    HttpResponse late = chatReply(QStringLiteral("{}"));
    late.delayMs = 5000;
    studio.server.route(completions, late);
    // The reply comes after 5 seconds, far beyond this limit, so only the limit can end the
    // request. The message gives whole seconds, and 200 ms reads as 1 second, not 0.
    studio.model->setSuggestionTimeLimit(std::chrono::milliseconds(200));

    studio.model->findSuggestions(endpointAt(studio.server), ClipAmount::Some);
    waitUntilIdle(*studio.model);
    EXPECT_EQ(studio.model->suggestionError(), QStringLiteral("AI 服务 1 秒内没有回答，请稍后再试"));
    const auto failed = studio.usage.named(QStringLiteral("clip_suggestions_failed"));
    ASSERT_EQ(failed.size(), 1);
    EXPECT_EQ(failed[0].second.value(QStringLiteral("error")), QStringLiteral("timeout"));
}

TEST(StudioSuggestions, ALongTranscriptIsSentTrimmedAndSaysSo)
{
    StudioWithServer studio;
    studio.server.route(completions, chatReply(QStringLiteral(R"({"clips": [{"title": "A", "first": 1, "last": 2}]})")));
    QList<ComposedCue> lines;
    // A thousand cues of 200 characters make 200,000, twice the 100,000 allowed for the user
    // message. Each character is one UTF-16 unit, so size() counts them directly.
    const QString text(200, QChar(u'字'));
    for (int i = 0; i < 1000; ++i)
        lines.append(cue(i * 5.0, i * 5.0 + 4, text));
    studio.player.lines = lines;

    studio.model->findSuggestions(endpointAt(studio.server), ClipAmount::Some);
    // The notice is there as soon as the request starts, before any reply.
    EXPECT_TRUE(studio.model->suggestionNotice().startsWith(QStringLiteral("字幕较长，只发送了前 ")))
        << studio.model->suggestionNotice().toStdString();
    waitUntilIdle(*studio.model);
    const QJsonObject body = QJsonDocument::fromJson(studio.server.requestsTo(completions).value(0).body).object();
    const QString user = body.value(QStringLiteral("messages")).toArray()[1].toObject().value(QStringLiteral("content")).toString();
    EXPECT_LE(user.size(), 100000);
    // The lower bound makes sure the limit is nearly used up. A transcript line takes a little
    // over 200 characters, so fewer than five lines' worth of room may be left over.
    EXPECT_GT(user.size(), 99000);
    EXPECT_EQ(studio.item->clipSuggestions().size(), 1);
}

TEST(StudioSuggestions, AnEmptyTranscriptAsksNothing)
{
    // Plain Studio has no lines set, so the call must return before a request starts or a usage
    // event is recorded.
    Studio studio;
    LoopbackServer server;
    studio.model->findSuggestions(endpointAt(server), ClipAmount::Some);
    EXPECT_FALSE(studio.model->isSuggesting());
    EXPECT_TRUE(studio.usage.events.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST(StudioSuggestionChoices, SelectAcceptAndDismiss)
{
    Studio studio;
    const ClipSuggestion a{QUuid::createUuid(), 1, QStringLiteral("甲"), {}, 30, 40};
    const ClipSuggestion b{QUuid::createUuid(), 2, QStringLiteral("乙"), {}, 50, 60};
    const ClipSuggestion c{QUuid::createUuid(), 3, QStringLiteral("丙"), {}, 70, 80};
    studio.item->setClipSuggestions({a, b, c});
    studio.item->setClips({Clip{QUuid::createUuid(), QStringLiteral("后"), 100, 110, 0.5}});
    // Marks, a selected clip and hidden suggestions are set first, because selecting a suggestion
    // has to undo all three.
    studio.model->setRange(1, 5);
    studio.model->setSelectedClipID(studio.item->clips()[0].id);
    studio.model->setShowsSuggestionsOnTimeline(false);

    // With true the player also seeks to the suggestion's start, here 50 s.
    studio.model->selectSuggestion(b, true);
    EXPECT_EQ(studio.model->selectedSuggestionID(), b.id);
    EXPECT_FALSE(studio.model->selectedClipID());
    EXPECT_FALSE(studio.model->inPoint());
    EXPECT_TRUE(studio.model->showsSuggestionsOnTimeline());
    EXPECT_EQ(studio.player.seeks, QList<double>{50.0});
    EXPECT_EQ(studio.model->selectedSuggestion(), b);
    EXPECT_EQ(studio.model->suggestionsDuration(), 30);

    // Without marks, Ctrl+B takes in the selected suggestion.
    studio.model->makeClipOrAcceptSuggestion();
    ASSERT_EQ(studio.item->clips().size(), 2);
    EXPECT_EQ(studio.item->clips()[0].title, QStringLiteral("乙")) << "sorted by start";
    EXPECT_EQ(studio.item->clips()[0].start, 50);
    EXPECT_EQ(studio.model->selectedClipID(), studio.item->clips()[0].id);
    EXPECT_FALSE(studio.model->selectedSuggestionID());
    // The accepted suggestion leaves the list and the others keep their order.
    EXPECT_EQ(studio.item->clipSuggestions(), (QList<ClipSuggestion>{a, c}));
    EXPECT_EQ(studio.saves, 1);

    studio.model->selectSuggestion(c, false);
    studio.model->dismissSuggestion(a);
    EXPECT_EQ(studio.model->selectedSuggestionID(), c.id) << "dismissing another keeps the selection";
    studio.model->dismissSuggestion(c);
    EXPECT_FALSE(studio.model->selectedSuggestionID());
    EXPECT_TRUE(studio.item->clipSuggestions().isEmpty());
    // One save for accepting and one for each of the two dismissals; selecting a suggestion saves
    // nothing.
    EXPECT_EQ(studio.saves, 3);

    // With no suggestions left this still saves once and records an event with a count of 0. It is
    // the second clip_created event, after the one for the single suggestion accepted above.
    studio.model->acceptAllSuggestions();
    EXPECT_EQ(studio.saves, 4);
    const auto created = studio.usage.named(QStringLiteral("clip_created"));
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[1].second, (QVariantMap{{QStringLiteral("source"), QStringLiteral("suggestion_all")},
                                              {QStringLiteral("count"), qint64(0)}}));
}

TEST(StudioSuggestionChoices, AcceptAllSortsAndEmpties)
{
    Studio studio;
    studio.item->setClips({Clip{QUuid::createUuid(), QStringLiteral("中"), 45, 48, 0.5}});
    const Clip kept = studio.item->clips()[0];
    studio.model->setSelectedClipID(kept.id);
    // The suggestions are given in reverse order of time around the clip at 45 s, so the expected
    // order 10, 45, 60 can only come from sorting.
    studio.item->setClipSuggestions({ClipSuggestion{QUuid::createUuid(), 1, QStringLiteral("后"), {}, 60, 70},
                                     ClipSuggestion{QUuid::createUuid(), 2, QStringLiteral("前"), {}, 10, 20}});
    studio.model->acceptAllSuggestions();
    QStringList titles;
    for (const Clip &clip : studio.item->clips())
        titles << clip.title;
    EXPECT_EQ(titles, (QStringList{QStringLiteral("前"), QStringLiteral("中"), QStringLiteral("后")}));
    EXPECT_TRUE(studio.item->clipSuggestions().isEmpty());
    EXPECT_EQ(studio.model->selectedClipID(), kept.id);
    // Both suggestions are taken in with a single save, and the selection follows the clip's id
    // although its position in the list has changed.
    EXPECT_EQ(studio.saves, 1);
}

} // namespace
