/*
 * Runs the subtitle translator against a loopback server that plays the LLM service. Cues go out
 * in batches, several at a time within the limiter; replies are matched to lines by id, gaps are
 * asked for again, and finished lines go to the cache. Handlers read the lines back out of each
 * request and answer well, badly, late or not at all, and the tests then compare cues, progress
 * reports, request sizes and cache entries. The fixture holds the server, the limiter and what the
 * last run reported. Reports add up over runs, so a test that runs twice must clear them.
 */
#include "translation/SubtitleTranslator.h"

#include "translation/LLMClientError.h"
#include "translation/ProviderRequestLimiter.h"
#include "translation/TranslationResponseParser.h"

#include "support/LoopbackServer.h"
#include "support/TestTask.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace pelko;
using pelko::test::HttpRequest;
using pelko::test::HttpResponse;
using pelko::test::LoopbackServer;

namespace {

const QString completions = QStringLiteral("/v1/chat/completions");

QList<SubtitleCue> makeCues(int count)
{
    QList<SubtitleCue> cues;
    for (int i = 1; i <= count; ++i)
        cues.append({i, i * 2.0, i * 2.0 + 1.5, QStringLiteral("line %1").arg(i)});
    return cues;
}

// The ids and texts of the batch a request carries.
QList<TranslationResponseParser::Item> linesOf(const HttpRequest &request)
{
    // The batch is in the last message; the system prompt, with any context, is in the first.
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value(QLatin1String("messages")).toArray();
    const QString user = messages.last().toObject().value(QLatin1String("content")).toString();
    // 23 is the length of "Translate these lines:\n". Searching for it skips a block of previous
    // lines that may come first, and what follows it up to the end is the JSON.
    const QString json = user.mid(user.indexOf(QStringLiteral("Translate these lines:\n")) + 23);
    QList<TranslationResponseParser::Item> items;
    for (const QJsonValue &line : QJsonDocument::fromJson(json.toUtf8()).object().value(QLatin1String("lines")).toArray())
        items.append(*TranslationResponseParser::Item::fromJson(line));
    return items;
}

QString systemOf(const HttpRequest &request)
{
    const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value(QLatin1String("messages")).toArray();
    return messages.first().toObject().value(QLatin1String("content")).toString();
}

// The smallest reply in the shape of a chat completion: one choice with one assistant message.
HttpResponse completion(const QString &content)
{
    QJsonObject message{{QStringLiteral("role"), QStringLiteral("assistant")}, {QStringLiteral("content"), content}};
    QJsonObject reply{{QStringLiteral("choices"), QJsonArray{QJsonObject{{QStringLiteral("message"), message}}}}};
    return HttpResponse::json(QJsonDocument(reply).toJson(QJsonDocument::Compact));
}

// Answers every line of the batch with "译" + its text, in a code fence after some prose.
HttpResponse translateAll(const HttpRequest &request, int delayMs = 0)
{
    QJsonArray translations;
    for (const auto &item : linesOf(request))
        translations.append(TranslationResponseParser::Item{item.id, QStringLiteral("译") + item.text}.toJson());
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("translations"), translations}}).toJson();
    // The prose and the fence make the parser find the JSON inside other text, as chat models
    // often wrap it.
    HttpResponse response = completion(QStringLiteral("Here you go:\n```json\n") + QString::fromUtf8(json) + QStringLiteral("\n```"));
    response.delayMs = delayMs;
    return response;
}

struct TranslatorFixture : ::testing::Test {
    // The translator gets this server's address and a pointer to the limiter, so both have to live
    // through the run.
    LoopbackServer server;
    ProviderRequestLimiter limiter;
    QList<std::pair<int, int>> reports;
    QList<qint64> untranslated;

    SubtitleTranslator translator(int batchSize = 30, int concurrency = 3)
    {
        SubtitleTranslator t;
        // Custom needs no API key, so none is set here.
        t.configuration.endpoint.provider = LLMProviderID::Custom;
        t.configuration.endpoint.baseURL = server.url(QStringLiteral("/v1")).toString();
        t.configuration.endpoint.model = QStringLiteral("m");
        t.configuration.targetLanguage = QStringLiteral("Simplified Chinese");
        t.configuration.batchSize = batchSize;
        t.configuration.concurrency = concurrency;
        t.limiter = &limiter;
        // Keeps retries short; tests that measure pauses set their own value.
        t.retryBaseDelay = std::chrono::milliseconds(10);
        return t;
    }

    QList<SubtitleCue> run(const SubtitleTranslator &t, const QList<SubtitleCue> &cues, CancelToken token = {},
                           std::optional<QString> title = std::nullopt)
    {
        // The channel name carries spaces so that the full-context test can see them trimmed. When
        // the run throws, untranslated keeps its earlier value.
        SubtitleTranslator::Outcome result = test::await(t.translate(cues, title, QStringLiteral(" Channel "),
            [this](int done, int total) { reports.append({done, total}); }, token));
        // Gives progress callbacks still waiting in the event loop a chance to land in reports
        // before the test reads them.
        QCoreApplication::processEvents();
        untranslated = result.untranslatedIDs;
        return result.cues;
    }
};

TEST(SubtitleTranslatorPrompt, DefaultCustomAndBlankPrompts)
{
    const QString rules = QStringLiteral(
        "\n\nOutput rules (always apply):\n- Keep line ids unchanged and return exactly one translation per id; never "
        "merge or split lines.\n- Output ONLY a JSON object: {\"translations\":[{\"id\":<id>,\"text\":\"<translation>\"}]}");
    const QString language = QStringLiteral("Japanese");
    // An empty prompt selects the built-in one, and so does one of whitespace only. The output
    // rules are appended whatever the prompt, since the parser depends on the format they ask for.
    const QString byDefault = SubtitleTranslator::systemPrompt(QString(), language);
    EXPECT_TRUE(byDefault.startsWith(QStringLiteral(
        "You are a professional subtitle translator. Translate every subtitle line into Japanese.\n")));
    EXPECT_TRUE(byDefault.endsWith(rules));
    EXPECT_FALSE(byDefault.contains(QStringLiteral("Target language:")));
    EXPECT_EQ(SubtitleTranslator::systemPrompt(QStringLiteral(" \n "), language), byDefault);
    // With the placeholder present, both occurrences are filled in, the outer whitespace goes, and
    // no separate target language line is added.
    EXPECT_EQ(SubtitleTranslator::systemPrompt(QStringLiteral("  Into {{language}}, {{language}}! \n"), language),
              QStringLiteral("Into Japanese, Japanese!") + rules);
    // Without a placeholder the language would not be mentioned at all, so a line naming it is
    // added before the rules.
    EXPECT_EQ(SubtitleTranslator::systemPrompt(QStringLiteral("Be casual."), language),
              QStringLiteral("Be casual.\nTarget language: Japanese.") + rules);
}

TEST(SubtitleTranslatorPrompt, BatchPreviousLinesAndContextTexts)
{
    const QList<SubtitleCue> cues = {{3, 0, 1, QStringLiteral("a \"q\"")}, {4, 1, 2, QStringLiteral("b/c")}};
    // Only id and text are sent, not the timing. Quotes are escaped and the slash is not; the
    // compact form is compared character by character.
    EXPECT_EQ(SubtitleTranslator::batchPrompt(cues),
              QStringLiteral("Translate these lines:\n{\"lines\":[{\"id\":3,\"text\":\"a \\\"q\\\"\"},{\"id\":4,\"text\":\"b/c\"}]}"));

    SubtitleTranslator t;
    t.configuration.targetLanguage = QStringLiteral("French");
    // Returns the full pair of messages, system then user. With no earlier lines the user message
    // is just the batch.
    const QList<ChatMessage> first = t.previousLinesBlock(cues, {});
    EXPECT_EQ(first.at(0), ChatMessage::system(t.systemPrompt()));
    EXPECT_EQ(first.at(1).content, SubtitleTranslator::batchPrompt(cues));
    // Earlier lines go ahead of the batch without ids, so the model has no id under which to
    // return them.
    const QList<ChatMessage> later = t.previousLinesBlock(cues, {{1, 0, 1, QStringLiteral("one")}, {2, 0, 1, QStringLiteral("two")}});
    EXPECT_EQ(later.at(1).content, QStringLiteral("Previous lines for context (do not translate):\n- one\n- two\n\n")
                                       + SubtitleTranslator::batchPrompt(cues));

    // The line break in the first cue has to become a space, since the transcript gives a cue one
    // line.
    const QList<SubtitleCue> window = {{1, 0, 1, QStringLiteral("x\ny")}, {2, 0, 1, QStringLiteral("z")}};
    const QString intro = QStringLiteral(
        "Context: the video these subtitles belong to. Use it to keep names, terms and tone consistent, to resolve "
        "pronouns and fragments, and to translate what was meant where speech recognition clearly misheard a word. "
        "Do not translate or output the context itself.\n");
    // The title is used as given, spaces included, while the channel is trimmed.
    EXPECT_EQ(SubtitleTranslator::contextBlock(QStringLiteral(" Title "), QStringLiteral("  Chan \n"), window),
              intro + QStringLiteral("Video title:  Title \nChannel: Chan\nTranscript (id: text):\n1: x y\n2: z"));
    // Without a title the channel is dropped as well, even though one was passed.
    EXPECT_EQ(SubtitleTranslator::contextBlock(std::nullopt, QStringLiteral("Chan"), window),
              intro + QStringLiteral("Transcript (id: text):\n1: x y\n2: z"));
    // A blank channel leaves no line behind, and an empty transcript ends right after its heading.
    EXPECT_EQ(SubtitleTranslator::contextBlock(QStringLiteral("T"), QStringLiteral("  "), {}),
              intro + QStringLiteral("Video title: T\nTranscript (id: text):"));
}

TEST(SubtitleTranslatorPrompt, TranscriptWindowGrowsAlternatelyWithinTheBudget)
{
    EXPECT_EQ(SubtitleTranslator::transcriptWindow({100, 100, 100}, 1, 2), std::make_pair(qsizetype(0), qsizetype(3)));
    // Ten cues of 10000: the span [4, 6) leaves 40000 — two lines before and two after.
    const QList<int> costs(10, 10000);
    // The budget is 60000: the span costs 20000 and four more lines of 10000 use up the rest,
    // shared evenly between the two sides.
    EXPECT_EQ(SubtitleTranslator::transcriptWindow(costs, 4, 6), std::make_pair(qsizetype(2), qsizetype(8)));
    // At the start the window can only grow after the span.
    EXPECT_EQ(SubtitleTranslator::transcriptWindow(costs, 0, 1), std::make_pair(qsizetype(0), qsizetype(6)));
    // The last line added may overshoot; a span over budget goes alone.
    EXPECT_EQ(SubtitleTranslator::transcriptWindow({30000, 25000, 25000, 30000}, 1, 2), std::make_pair(qsizetype(0), qsizetype(3)));
    // 70000 is already over the budget, so not even neighbours that cost 1 are added.
    EXPECT_EQ(SubtitleTranslator::transcriptWindow({1, 70000, 1}, 1, 2), std::make_pair(qsizetype(1), qsizetype(2)));
    // Characters are counted as a reader sees them: the accented e and the thumb with its skin
    // tone make 2, though they take six UTF-16 units. The other 8 is added for the line itself.
    EXPECT_EQ(SubtitleTranslator::cueCost({1, 0, 1, QStringLiteral("e\u0301👍🏽")}), 2 + 8);
}

TEST_F(TranslatorFixture, BatchesWithinConcurrencyKeepOrderAndTimingThenTheCacheAnswers)
{
    QMutex mutex;
    QList<qint64> arrivals;
    QElapsedTimer clock;
    clock.start();
    // The delay holds the first two answers back long enough to show whether a third request is
    // sent too early.
    server.route(completions, [&](const HttpRequest &request) {
        QMutexLocker lock(&mutex);
        arrivals.append(clock.elapsed());
        return translateAll(request, 300);
    });
    // 95 lines in batches of 30 give 30, 30, 30 and 5, with at most two requests under way.
    SubtitleTranslator t = translator(30, 2);
    t.cache = std::make_shared<InMemoryTranslationCache>();
    const QList<SubtitleCue> cues = makeCues(95);

    const QList<SubtitleCue> result = run(t, cues);

    ASSERT_EQ(result.size(), 95);
    // Batches may finish in any order, yet each cue must keep its place, id and times, with
    // nothing but the text changed.
    for (int i = 0; i < 95; ++i) {
        EXPECT_EQ(result[i].id, cues[i].id);
        EXPECT_EQ(result[i].start, cues[i].start);
        EXPECT_EQ(result[i].end, cues[i].end);
        EXPECT_EQ(result[i].text, QStringLiteral("译") + cues[i].text);
    }
    const QList<HttpRequest> requests = server.requestsTo(completions);
    ASSERT_EQ(requests.size(), 4);
    QList<qsizetype> sizes;
    for (const HttpRequest &request : requests)
        sizes.append(linesOf(request).size());
    // Sorted, because requests sent side by side may arrive in either order.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (QList<qsizetype>{5, 30, 30, 30}));
    // Two at once: the third and fourth wait for the first two answers.
    EXPECT_GE(arrivals[2] - arrivals[0], 250);
    EXPECT_EQ(reports.first(), std::make_pair(0, 95));
    EXPECT_EQ(reports.last(), std::make_pair(95, 95));
    // Slots must be back once the run has returned, or later runs for this provider would wait for
    // them.
    EXPECT_EQ(limiter.inFlight(LLMProviderID::Custom), 0);

    server.clearLog();
    reports.clear();
    // The second run is served from the cache: no request goes out, and progress is a single
    // report that is complete from the start.
    EXPECT_EQ(run(t, cues), result);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(reports, (QList<std::pair<int, int>>{{95, 95}}));
}

TEST_F(TranslatorFixture, PreviousLinesMayComeFromTheCacheAndFreshRunsOverwrite)
{
    server.route(completions, [](const HttpRequest &request) { return translateAll(request); });
    SubtitleTranslator t = translator(2, 1);
    auto cache = std::make_shared<InMemoryTranslationCache>();
    t.cache = cache;
    const QList<SubtitleCue> cues = makeCues(4);
    // The key covers the text and the configuration; nullopt stands for a run without full
    // context. Changing the configuration after this point could make the stored entries miss.
    cache->store(QStringLiteral("cached 1"), translationCacheKey(cues[0].text, t.configuration, std::nullopt));
    cache->store(QStringLiteral("cached 3"), translationCacheKey(cues[2].text, t.configuration, std::nullopt));

    const QList<SubtitleCue> result = run(t, cues);
    EXPECT_EQ(result[0].text, QStringLiteral("cached 1"));
    EXPECT_EQ(result[1].text, QStringLiteral("译line 2"));
    EXPECT_EQ(result[2].text, QStringLiteral("cached 3"));
    const QList<HttpRequest> requests = server.requestsTo(completions);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(linesOf(requests[0]).size(), 2);
    EXPECT_TRUE(QJsonDocument::fromJson(requests[0].body).toJson().contains("Previous lines for context (do not translate):\\n- line 1\\n\\n"));

    server.clearLog();
    // Turns off reading from the cache but not writing to it: all four lines go out in two
    // batches, and the new text replaces "cached 1".
    t.reusesCachedLines = false;
    EXPECT_EQ(run(t, cues)[0].text, QStringLiteral("译line 1"));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(cache->cachedText(translationCacheKey(cues[0].text, t.configuration, std::nullopt)), QStringLiteral("译line 1"));
}

TEST_F(TranslatorFixture, RepliesForOtherLinesNeitherOverwriteNorEnterTheCache)
{
    server.route(completions, [](const HttpRequest &request) {
        const auto lines = linesOf(request);
        if (lines.first().id == 1)
            return completion(R"({"translations":[{"id":1,"text":"一"},{"id":2,"text":"二"},{"id":3,"text":"bogus"},{"id":42,"text":"x"}]})");
        return completion(R"({"translations":[{"id":4,"text":"四"},{"id":3,"text":"  "}]})");
    });
    SubtitleTranslator t = translator(2, 1);
    // One attempt per request keeps the repeats short; the line missing from the reply is still
    // asked for again.
    t.maxAttempts = 1;
    auto cache = std::make_shared<InMemoryTranslationCache>();
    t.cache = cache;
    const QList<SubtitleCue> cues = makeCues(4);

    const QList<SubtitleCue> result = run(t, cues);
    EXPECT_EQ(result[0].text, QStringLiteral("一"));
    EXPECT_EQ(result[2].text, QStringLiteral("line 3"));
    EXPECT_EQ(result[3].text, QStringLiteral("四"));
    // A line left in its source text must not be cached, or a later run would take it for
    // translated and never ask again.
    EXPECT_FALSE(cache->cachedText(translationCacheKey(cues[2].text, t.configuration, std::nullopt)).has_value());
    // Progress stops at 3 of 4, since it counts translated lines and not lines dealt with.
    EXPECT_EQ(reports.last(), std::make_pair(3, 4));
}

TEST_F(TranslatorFixture, ALineNeverTranslatedIsAskedForAloneThenLeftInItsSourceText)
{
    // A bare array inside a fence without a language name is accepted as well as the object the
    // prompt asks for.
    server.route(completions, HttpResponse(completion(R"(```[{"id":1,"text":"一"}]```)")));
    SubtitleTranslator t = translator();
    auto cache = std::make_shared<InMemoryTranslationCache>();
    t.cache = cache;
    const QList<SubtitleCue> cues = makeCues(2);
    const QList<SubtitleCue> result = run(t, cues);
    // The batch on every attempt (line 1 lies beside the gap, so none of it counts), then each
    // line alone: the first at once, the missing one on every attempt.
    QList<qsizetype> sizes;
    for (const HttpRequest &request : server.requests())
        sizes.append(linesOf(request).size());
    EXPECT_EQ(sizes, (QList<qsizetype>{2, 2, 2, 1, 1, 1, 1}));
    EXPECT_EQ(result[0].text, QStringLiteral("一"));
    EXPECT_EQ(result[1].text, QStringLiteral("line 2"));
    // The run succeeds and names the missing line instead of failing as a whole.
    EXPECT_EQ(untranslated, QList<qint64>{2});
    EXPECT_FALSE(cache->cachedText(translationCacheKey(cues[1].text, t.configuration, std::nullopt)).has_value());
    EXPECT_EQ(reports.last(), std::make_pair(1, 2));
}

// Services that leave lines out of long batches: what they drop or merge is asked for again
// on its own, first together, then line by line. A line beside a gap is asked again with it,
// since a model that leaves a line out has most often merged it into a neighbour, and a reply
// that gives one id twice is not taken at all.
struct LossyService {
    const char *name;
    // Which lines of a batch the reply leaves out (by position); the first kept line of a
    // merged pair carries both texts.
    std::function<QSet<qsizetype>(qsizetype size)> leavesOut;
    bool merges = false;
    QList<qint64> untranslated;   // of 65 lines in batches of 30
    QList<qsizetype> firstBatchAsks; // the sizes of the requests lines 1 to 30 went out in
    bool repeatsFirstID = false;  // the second item of a longer reply carries the first one's id
};

// The fixture supplies the server and the run, the interface adds the parameter; TestWithParam
// would bring in a second Test base.
class TranslatorLossyService : public TranslatorFixture, public ::testing::WithParamInterface<LossyService> {};

TEST_P(TranslatorLossyService, AsksForTheLeftOutLinesOnTheirOwn)
{
    const LossyService &service = GetParam();
    server.route(completions, [&service](const HttpRequest &request) {
        const auto lines = linesOf(request);
        // Positions within this request, not ids, so a line dropped from a long batch may be
        // answered when it is asked for in a shorter one.
        const QSet<qsizetype> out = service.leavesOut(lines.size());
        QJsonArray translations;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (out.contains(i))
                continue;
            QString text = QStringLiteral("译") + lines[i].text;
            // The line before a gap takes in its neighbour's text. Its id looks right and its text
            // does not, which is why lines beside a gap cannot be accepted.
            if (service.merges && out.contains(i + 1))
                text += QStringLiteral(" 译") + lines[i + 1].text;
            // Puts the text of the second line under the id of the first, so nothing in the reply
            // shows which of the two is right.
            const qint64 id = service.repeatsFirstID && i == 1 ? lines[0].id : lines[i].id;
            translations.append(TranslationResponseParser::Item{id, text}.toJson());
        }
        return completion(QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("translations"), translations}}).toJson()));
    });
    // One request at a time makes the order of the requests predictable, so the sizes can be
    // compared as a list.
    SubtitleTranslator t = translator(30, 1);
    const QList<SubtitleCue> cues = makeCues(65);
    const QList<SubtitleCue> result = run(t, cues);

    EXPECT_EQ(untranslated, service.untranslated) << service.name;
    for (qsizetype i = 0; i < result.size(); ++i) {
        const SubtitleCue &cue = result[i];
        const bool left = service.untranslated.contains(cue.id);
        // A translated line carries its own words only, never a neighbour's.
        EXPECT_EQ(cue.text, (left ? QString() : QStringLiteral("译")) + cues[i].text) << service.name << " line " << cue.id;
    }
    QList<qsizetype> asks;
    for (const HttpRequest &request : server.requests()) {
        const auto lines = linesOf(request);
        if (lines.first().id <= 30)
            asks.append(lines.size());
    }
    EXPECT_EQ(asks, service.firstBatchAsks) << service.name;
    EXPECT_EQ(reports.last(), std::make_pair(int(65 - service.untranslated.size()), 65)) << service.name;
}

// An empty set: no line is left out. It stands at namespace scope so that the lambdas, which
// capture nothing, can use it.
const QSet<qsizetype> keepsAll;

INSTANTIATE_TEST_SUITE_P(DropsAndMerges, TranslatorLossyService, ::testing::Values(
    LossyService{"drops the last line of every request",
                 [](qsizetype size) { return QSet<qsizetype>{size - 1}; }, false, {29, 30, 59, 60, 64, 65},
                 {30, 2, 2, 2, 1, 1, 1, 1, 1, 1}},
    LossyService{"drops the last line of long requests only",
                 [](qsizetype size) { return size > 1 ? QSet<qsizetype>{size - 1} : keepsAll; }, false, {},
                 {30, 2, 2, 2, 1, 1}},
    LossyService{"merges the last two lines of long requests",
                 [](qsizetype size) { return size > 2 ? QSet<qsizetype>{size - 1} : keepsAll; }, true, {}, {30, 2}},
    LossyService{"merges the first two lines of every request of two or more",
                 [](qsizetype size) { return size > 1 ? QSet<qsizetype>{1} : keepsAll; }, true, {},
                 {30, 3, 3, 3, 1, 1, 1}},
    LossyService{"answers only the first half of requests of four lines or more",
                 [](qsizetype size) {
                     QSet<qsizetype> out;
                     // From four lines up the second half is left out: of 30 lines, positions 15
                     // to 29. Shorter requests start the loop at its end, so nothing is dropped.
                     for (qsizetype i = size >= 4 ? size / 2 : size; i < size; ++i)
                         out.insert(i);
                     return out;
                 },
                 false, {}, {30, 16, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    LossyService{"gives the first id twice in requests of two or more",
                 [](qsizetype) { return keepsAll; }, false, {},
                 QList<qsizetype>{30, 30, 30} + QList<qsizetype>(30, 1), true}),
    [](const auto &info) { return std::string("Case") + std::to_string(info.index); });

TEST_F(TranslatorFixture, ServerErrorsAreTriedAtGrowingPausesThenFailWithoutALastPause)
{
    QMutex mutex;
    QList<qint64> arrivals;
    QElapsedTimer clock;
    server.route(completions, [&](const HttpRequest &) {
        QMutexLocker lock(&mutex);
        arrivals.append(clock.elapsed());
        return HttpResponse::text(503, "busy");
    });
    SubtitleTranslator t = translator();
    // Long enough for the growth of the pauses to stand out from ordinary delays.
    t.retryBaseDelay = std::chrono::milliseconds(1000);
    // Started after the setup, so the arrivals count from the beginning of the run.
    clock.start();
    try {
        run(t, makeCues(3));
        FAIL();
    } catch (const LLMClientError &error) {
        EXPECT_EQ(error.status(), 503);
        EXPECT_EQ(error.userMessage(), QStringLiteral("接口返回 HTTP 503：busy"));
    }
    const qint64 total = clock.elapsed();
    // The pauses double: 1000 ms, then 2000 ms, which puts the three attempts near 0, 1000 and
    // 3000 ms. After the last one the error must come at once; a further pause would only delay
    // it.
    ASSERT_EQ(arrivals.size(), 3);
    EXPECT_LT(arrivals[0], 500);
    EXPECT_NEAR(double(arrivals[1]), 1000.0, 400.0);
    EXPECT_NEAR(double(arrivals[2]), 3000.0, 600.0);
    EXPECT_LT(total - arrivals[2], 700);
}

// A service that asks to wait is waited for as long as it asks, within the ceiling, and the
// wait is said while it lasts.
TEST_F(TranslatorFixture, RetryAfterIsHonouredWithinTheCeilingAndSaid)
{
    // Retry-After is in seconds. The first case waits the 2 seconds asked for; the second asks for
    // an hour and is held to 1500 ms, which the message rounds up to 2 seconds. The lower bounds
    // sit 100 ms under the wait to allow for timer slack.
    const struct {
        const char *header;
        std::chrono::milliseconds ceiling;
        qint64 waitsAtLeastMs;
        qint64 waitsAtMostMs;
        const char *said;
    } cases[] = {
        {"2", std::chrono::minutes(2), 1900, 3500, "服务要求稍候，2 秒后重试"},
        {"3600", std::chrono::milliseconds(1500), 1400, 3000, "服务要求稍候，2 秒后重试"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header);
        QMutex mutex;
        QList<qint64> arrivals;
        QElapsedTimer clock;
        clock.start();
        // Set anew on each pass, because the handler refers to that pass's own mutex, clock and
        // list.
        server.route(completions, [&](const HttpRequest &request) {
            QMutexLocker lock(&mutex);
            arrivals.append(clock.elapsed());
            // Only the first request is turned away, so exactly one retry is expected.
            if (arrivals.size() == 1)
                return HttpResponse::text(429, "slow down").withHeader("Retry-After", c.header);
            return translateAll(request);
        });
        SubtitleTranslator t = translator();
        t.retryAfterCeiling = c.ceiling;
        QList<SubtitleTranslator::Notice> notices;
        t.notice = [&notices](const SubtitleTranslator::Notice &notice) { notices.append(notice); };
        const QList<SubtitleCue> result = run(t, makeCues(3));
        EXPECT_EQ(result[2].text, QStringLiteral("译line 3"));
        ASSERT_EQ(arrivals.size(), 2);
        EXPECT_GE(arrivals[1] - arrivals[0], c.waitsAtLeastMs);
        EXPECT_LE(arrivals[1] - arrivals[0], c.waitsAtMostMs);
        ASSERT_GE(notices.size(), 2);
        EXPECT_EQ(notices.first().text, QString::fromUtf8(c.said));
        // A wait the service asked for is reported apart from slowness, so the flag stays false.
        EXPECT_FALSE(notices.first().slow);
        EXPECT_TRUE(notices.last().text.isEmpty()) << "the wait is no longer said once it is over";
        // The fixture is shared by both passes, and reports would otherwise carry over.
        reports.clear();
    }
}

// A service that sends nothing back for a while is said to be slow, with the run still going;
// the word goes once a reply has come.
TEST_F(TranslatorFixture, AServiceSilentForLongIsSaidToBeSlow)
{
    server.route(completions, [](const HttpRequest &request) {
        HttpResponse response = translateAll(request);
        response.bytesPerSecond = 100; // a drip of a reply, taking seconds
        return response;
    });
    SubtitleTranslator t = translator();
    // Shorter than the dripping reply takes, so the notice is due while the run is still waiting.
    // Bytes trickling in do not hold it back.
    t.slowAfter = std::chrono::milliseconds(1000);
    QList<SubtitleTranslator::Notice> notices;
    t.notice = [&notices](const SubtitleTranslator::Notice &notice) { notices.append(notice); };
    const QList<SubtitleCue> result = run(t, makeCues(3));
    EXPECT_EQ(result[0].text, QStringLiteral("译line 1"));
    // One notice when the limit is passed and an empty one to clear it: the message is not
    // repeated while the wait goes on.
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0].text, QStringLiteral("服务回复很慢，已经 1 秒没有收到回复"));
    EXPECT_TRUE(notices[0].slow);
    EXPECT_TRUE(notices[1].text.isEmpty());

    // A quick service is never called slow.
    notices.clear();
    server.route(completions, [](const HttpRequest &request) { return translateAll(request); });
    run(t, makeCues(3));
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(TranslatorFixture, ClientErrorsFailAtTheFirstAttempt)
{
    server.route(completions, HttpResponse::text(401, "bad key"));
    SubtitleTranslator t = translator();
    // A retry would cost at least five seconds, so the time limit below also shows that no pause
    // was made.
    t.retryBaseDelay = std::chrono::milliseconds(5000);
    QElapsedTimer clock;
    clock.start();
    try {
        run(t, makeCues(3));
        FAIL();
    } catch (const LLMClientError &error) {
        EXPECT_EQ(error.status(), 401);
        EXPECT_EQ(error.reasonCode(), QStringLiteral("llm_auth"));
    }
    // A wrong key will not become right by asking again, so one request is all that may go out.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_LT(clock.elapsed(), 2000);
}

TEST_F(TranslatorFixture, ReplyWithoutJsonIsRetriedAndFailsAsInvalidFormat)
{
    // Text without any JSON is retried like a server error. Unlike a reply with missing lines, it
    // ends the run with an error, and there is no asking line by line afterwards.
    server.route(completions, completion(QStringLiteral("Sorry, I can only chat.")));
    try {
        run(translator(), makeCues(2));
        FAIL();
    } catch (const TranslationResponseParser::Failure &failure) {
        EXPECT_EQ(failure.kind(), TranslationResponseParser::Failure::Kind::InvalidFormat);
        EXPECT_EQ(failure.userMessage(), QStringLiteral("模型返回的内容不是有效的 JSON"));
    }
    EXPECT_EQ(server.requests().size(), 3);
}

TEST_F(TranslatorFixture, AFailingBatchCancelsTheOthersAndKeepsFinishedOnesCached)
{
    server.route(completions, [](const HttpRequest &request) {
        const qint64 first = linesOf(request).first().id;
        if (first == 1)
            return translateAll(request);
        if (first == 3) {
            HttpResponse refusal = HttpResponse::text(403, "no");
            refusal.delayMs = 200;
            return refusal;
        }
        return translateAll(request, 10000);
    });
    SubtitleTranslator t = translator(2, 3);
    auto cache = std::make_shared<InMemoryTranslationCache>();
    t.cache = cache;
    const QList<SubtitleCue> cues = makeCues(6);
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(run(t, cues), LLMClientError);
    // Waiting for the third answer would take 10 seconds, so ending sooner shows that its request
    // was cancelled.
    EXPECT_LT(clock.elapsed(), 5000);
    // Work finished before the failure is kept, so another run need not pay for it again.
    EXPECT_EQ(cache->cachedText(translationCacheKey(cues[0].text, t.configuration, std::nullopt)), QStringLiteral("译line 1"));
    EXPECT_EQ(limiter.inFlight(LLMProviderID::Custom), 0);
}

// A disk that takes its time: each batch's lines arrive in one call, off the main thread.
struct SlowDiskCache final : TranslationCache {
    QMutex mutex;
    QHash<QString, QString> entries;
    // Atomic, because storeAll may run on several worker threads while the test reads from the
    // main one.
    std::atomic<int> callsOnMainThread{0};
    std::atomic<int> calls{0};

    std::optional<QString> cachedText(const QString &key) override
    {
        QMutexLocker lock(&mutex);
        auto it = entries.constFind(key);
        return it == entries.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    // Goes through storeAll, so single writes are counted and delayed too.
    void store(const QString &text, const QString &key) override { storeAll({{key, text}}); }
    void storeAll(const QList<Entry> &batch) override
    {
        ++calls;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++callsOnMainThread;
        // Sleeps before taking the lock, so reads are not blocked meanwhile. A run that did not
        // wait for its writes would return with these entries still missing.
        QThread::msleep(100);
        QMutexLocker lock(&mutex);
        for (const Entry &entry : batch)
            entries.insert(entry.key, entry.text);
    }
};

TEST_F(TranslatorFixture, CacheWritesLeaveTheMainThreadAndFinishBeforeTheRunEnds)
{
    server.route(completions, [](const HttpRequest &request) { return translateAll(request); });
    SubtitleTranslator t = translator(2, 2);
    auto cache = std::make_shared<SlowDiskCache>();
    t.cache = cache;
    const QList<SubtitleCue> cues = makeCues(5);

    run(t, cues);

    // Five lines in batches of two make three batches, each stored with one call and not one call
    // per line.
    EXPECT_EQ(cache->calls, 3);
    EXPECT_EQ(cache->callsOnMainThread, 0);
    // Read right after the run without waiting: the entries are there only if the run waited for
    // the writes.
    for (const SubtitleCue &cue : cues)
        EXPECT_EQ(cache->cachedText(translationCacheKey(cue.text, t.configuration, std::nullopt)), QStringLiteral("译") + cue.text);
}

TEST_F(TranslatorFixture, CancellingStopsRequestsAndPauses)
{
    HttpResponse slow = completion(QStringLiteral("[]"));
    // Far longer than the test may take, so only cancelling can end the run in time.
    slow.delayMs = 10000;
    server.route(completions, slow);
    CancelSource source;
    // Fires from the event loop while the run is being awaited. At that point two of the four
    // batches may be under way and the others have yet to start.
    QTimer::singleShot(150, [&source] { source.cancel(); });
    QElapsedTimer clock;
    clock.start();
    EXPECT_THROW(run(translator(1, 2), makeCues(4), source.token()), CancelledError);
    EXPECT_LT(clock.elapsed(), 5000);
    // Neither a slot nor a place in the queue may outlive the cancelled run, or the provider would
    // stay partly blocked.
    EXPECT_EQ(limiter.inFlight(LLMProviderID::Custom), 0);
    EXPECT_EQ(limiter.waiterCount(LLMProviderID::Custom), 0);
}

TEST_F(TranslatorFixture, FullContextSendsTheTranscriptAndKeysByIt)
{
    server.route(completions, [](const HttpRequest &request) { return translateAll(request); });
    SubtitleTranslator t = translator(2, 1);
    // Puts title, channel and transcript into the system prompt and makes them count in the cache
    // key.
    t.configuration.usesFullContext = true;
    auto cache = std::make_shared<InMemoryTranslationCache>();
    t.cache = cache;
    const QList<SubtitleCue> cues = makeCues(3);

    run(t, cues, {}, QStringLiteral("Film"));
    const QList<HttpRequest> requests = server.requestsTo(completions);
    ASSERT_EQ(requests.size(), 2);
    // Both requests, one of two lines and one of a single line, carry the transcript of all three.
    // The channel shows up without the spaces that run() passes.
    for (const HttpRequest &request : requests) {
        EXPECT_TRUE(systemOf(request).endsWith(QStringLiteral(
            "Video title: Film\nChannel: Channel\nTranscript (id: text):\n1: line 1\n2: line 2\n3: line 3")));
    }
    // The same line may be translated differently in another film, so the key includes the title
    // and the cues. A lookup without context must miss.
    const QString contextKey = translationContextKey(QStringLiteral("Film"), cues);
    EXPECT_TRUE(cache->cachedText(translationCacheKey(cues[0].text, t.configuration, contextKey)).has_value());
    EXPECT_FALSE(cache->cachedText(translationCacheKey(cues[0].text, t.configuration, std::nullopt)).has_value());
}

TEST_F(TranslatorFixture, EmptyTrackSendsNothing)
{
    EXPECT_TRUE(run(translator(), {}).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());
    // Even with nothing to do, one report arrives, so a caller waiting for progress still sees the
    // end.
    EXPECT_EQ(reports, (QList<std::pair<int, int>>{{0, 0}}));
}

} // namespace
