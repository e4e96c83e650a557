/*
 * Turns cues into chat requests and the replies back into translated cues. translate() copies the
 * settings into a shared Run; runTranslate answers what it can from the cache, cuts the rest into
 * batches and hands them to a TaskGroup. Each batch goes through askFor, which builds the
 * messages, sends them with runRequestWithRetry and merges the accepted lines into the Run. The
 * batch coroutines share its maps, counters and notices without a lock, because they stay on one
 * thread. Positions, costs and the context key must be ready before the first batch starts, and
 * cache writes are awaited before a result or an error leaves.
 */
#include "translation/SubtitleTranslator.h"

#include "async/MainThread.h"
#include "async/Sleep.h"
#include "async/TaskGroup.h"
#include "translation/LLMClient.h"
#include "translation/LLMClientError.h"
#include "translation/ProviderRequestLimiter.h"
#include "translation/TranslationResponseParser.h"

#include <QCoreApplication>
#include <QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QSet>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <exception>

namespace pelko {
namespace {

const QString languagePlaceholder = QStringLiteral("{{language}}");

const QString builtInPrompt = QStringLiteral(
    "You are a professional subtitle translator. Translate every subtitle line into {{language}}.\n"
    "- Keep each translation natural, concise and suitable for on-screen subtitles.\n"
    "- Lines may be sentence fragments that continue in the next line; translate them so they read "
    "naturally in order.");

// Appended by systemPrompt after whatever prompt is in use, so a custom prompt cannot drop the
// reply format. The "translations" key is the one the response parser looks for first.
const QString outputRules = QStringLiteral(
    "Output rules (always apply):\n"
    "- Keep line ids unchanged and return exactly one translation per id; never merge or split lines.\n"
    "- Output ONLY a JSON object: {\"translations\":[{\"id\":<id>,\"text\":\"<translation>\"}]}");

QString tr(const char *text) { return QCoreApplication::translate("Subtitles", text); }

// What a run tells the user while it waits on the service. Lives on the main thread, with
// the requests.
struct NoticeBoard {
    SubtitleTranslator::NoticeSink sink;
    std::chrono::milliseconds slowAfter;
    // Runs while requests are out: restarted by every reply, so it fires only when none has
    // come back for `slowAfter`.
    QTimer silence;
    // Requests between requestStarted and requestEnded; the silence timer is only armed while
    // there are some.
    int inFlight = 0;
    bool slow = false;
    int waiting = 0;
    qint64 waitSeconds = 0;
    // The text last handed to the sink. It starts empty, so a run that never has to wait posts
    // nothing at all.
    QString shown;

    NoticeBoard(SubtitleTranslator::NoticeSink notice, std::chrono::milliseconds after)
        : sink(std::move(notice)), slowAfter(after)
    {
        // One firing per silence: `slow` then stays set until a request ends or the board is
        // finished.
        silence.setSingleShot(true);
        QObject::connect(&silence, &QTimer::timeout, [this] {
            slow = true;
            publish();
        });
    }
    // The board made by requestWithRetry has no other caller of finish(), so its last notice is
    // withdrawn here.
    ~NoticeBoard() { finish(); }

    // Nothing is awaited any more: whatever was said no longer holds.
    void finish()
    {
        silence.stop();
        inFlight = 0;
        waiting = 0;
        slow = false;
        publish();
    }

    void requestStarted()
    {
        // Only the first request out arms the timer. If later ones restarted it, a steady flow of
        // new requests could put the notice off although nothing comes back.
        if (inFlight++ == 0 && !silence.isActive())
            silence.start(slowAfter);
    }
    void requestEnded()
    {
        // The floor keeps a request that ends after finish() from taking the count below zero,
        // where the next requestStarted would no longer see 0 and would leave the timer unarmed.
        inFlight = std::max(0, inFlight - 1);
        // A failed request counts as a sign of life too, since runRequestWithRetry also calls this
        // when the request throws.
        slow = false;
        if (inFlight > 0)
            silence.start(slowAfter);
        else
            silence.stop();
        publish();
    }
    // Several batches may wait at once: the notice names the seconds of the one that began last
    // and stays until all have ended. The caller rounds up, so 1500 ms arrives as (1500 + 999) /
    // 1000 = 2.
    void waitStarted(qint64 seconds)
    {
        ++waiting;
        waitSeconds = seconds;
        publish();
    }
    void waitEnded()
    {
        waiting = std::max(0, waiting - 1);
        publish();
    }

    // A requested wait takes precedence over silence, and an empty text withdraws the notice. A
    // text equal to the last one is not sent again, so this may be called after every change of
    // state.
    void publish()
    {
        QString text;
        if (waiting > 0)
            text = tr("服务要求稍候，%1 秒后重试").arg(waitSeconds);
        else if (slow)
            text = tr("服务回复很慢，已经 %1 秒没有收到回复")
                       .arg(std::chrono::duration_cast<std::chrono::seconds>(slowAfter).count());
        if (text == shown || !sink)
            return;
        shown = text;
        // The sink and the text are captured by value because the destructor publishes too, and
        // the board may be gone when the notice is delivered.
        postToMainThread([sink = sink, notice = SubtitleTranslator::Notice{text, waiting == 0 && slow}] { sink(notice); });
    }
};

// What one run shares between its batch tasks, all on the run's thread.
struct Run {
    // A copy, so the coroutines do not depend on the caller's value. `session` and `limiter`
    // remain plain pointers and must outlive the run.
    SubtitleTranslator translator;
    QList<SubtitleCue> cues;
    std::optional<QString> title;
    std::optional<QString> channel;
    std::optional<QString> contextKey;
    SubtitleTranslator::Progress progress;
    std::shared_ptr<NoticeBoard> notices;
    // Index of each id in `cues`, cached lines included; when an id occurs twice the later index
    // wins.
    QHash<qint64, qsizetype> positions;
    QList<int> costs; // only with full context
    QList<QList<SubtitleCue>> batches;
    // Translations by cue id, from the cache and from replies alike.
    QHash<qint64, QString> results;
    QSet<qint64> untranslated;
    int done = 0;
    // Cache writes of finished batches, on workers so that a slow disk never holds up the
    // next request; the run ends only once they are done.
    QList<QFuture<void>> cacheWrites;

    void report() const
    {
        if (!progress)
            return;
        const int total = int(cues.size());
        postToMainThread([progress = progress, done = std::min(done, total), total] { progress(done, total); });
    }

    // The batch must not be empty. It holds only uncached lines, so the span from its first to its
    // last line can also cover lines the cache has answered.
    QList<ChatMessage> messagesFor(const QList<SubtitleCue> &batch) const
    {
        const qsizetype first = positions.value(batch.first().id);
        const qsizetype end = positions.value(batch.last().id) + 1;
        if (translator.configuration.usesFullContext) {
            // With a repeated id the end can fall before the start: for ids 1, 2, 3, 1 and the
            // batch 1, 2, first is 3 and end is 2. The max makes that span empty instead of
            // reversed.
            const auto [lo, hi] = SubtitleTranslator::transcriptWindow(costs, first, std::max(first, end));
            return translator.fullContextMessages(batch, cues.mid(lo, hi - lo), title, channel);
        }
        // Up to three source lines before the batch: one starting at index 10 gets 7 to 9, one
        // starting at index 2 gets 0 and 1.
        const qsizetype from = std::max<qsizetype>(first - 3, 0);
        return translator.previousLinesBlock(batch, cues.mid(from, first - from));
    }

    void merge(const QList<SubtitleCue> &batch, const QMap<qint64, QString> &reply)
    {
        QList<TranslationCache::Entry> entries;
        // Walks the batch, not the reply, because the cache key is built from the source text. The
        // key must be formed exactly as in the lookup of runTranslate, or stored lines are not
        // found again.
        for (const SubtitleCue &cue : batch) {
            auto it = reply.constFind(cue.id);
            if (it == reply.constEnd())
                continue;
            results.insert(cue.id, *it);
            if (translator.cache)
                entries.append({translationCacheKey(cue.text, translator.configuration, contextKey), *it});
        }
        if (!entries.isEmpty()) {
            cacheWrites.append(QtConcurrent::run([cache = translator.cache, entries = std::move(entries)] {
                cache->storeAll(entries);
            }));
        }
        // Lines still missing are not counted, so a run that leaves some untranslated ends below
        // the total.
        done += int(reply.size());
        report();
    }
};

Task<QMap<qint64, QString>> runRequestWithRetry(SubtitleTranslator translator, QList<SubtitleCue> batch,
                                                QList<ChatMessage> messages, std::shared_ptr<NoticeBoard> notices,
                                                CancelToken token);

QList<SubtitleCue> missingFrom(const QList<SubtitleCue> &batch, const QMap<qint64, QString> &reply)
{
    QList<SubtitleCue> missing;
    for (const SubtitleCue &cue : batch) {
        if (!reply.contains(cue.id))
            missing.append(cue);
    }
    return missing;
}

// One round trip: whatever was accepted is merged at once, and the lines still missing come back
// in batch order. The parameters are taken by value so that the coroutine owns them across its
// suspensions. A request that fails for good throws through here before anything is merged.
Task<QList<SubtitleCue>> askFor(std::shared_ptr<Run> run, QList<SubtitleCue> batch, CancelToken token)
{
    QList<ChatMessage> messages = run->messagesFor(batch);
    const QMap<qint64, QString> reply =
        co_await runRequestWithRetry(run->translator, batch, std::move(messages), run->notices, token);
    run->merge(batch, reply);
    co_return missingFrom(batch, reply);
}

// Models drop or merge lines of long batches far more often than of short ones, so what a
// reply leaves out is asked for on its own: first together, then line by line.
Task<> runBatch(std::shared_ptr<Run> run, qsizetype index, CancelToken token)
{
    const QList<SubtitleCue> batch = run->batches.at(index);
    QList<SubtitleCue> missing = co_await askFor(run, batch, token);
    if (missing.size() > 1 && missing.size() < batch.size())
        missing = co_await askFor(run, missing, token);
    // A batch of one is not asked for again, since the request would be the same. A line sent
    // alone has no neighbours in its batch, so only its own missing or empty text can refuse it.
    if (missing.size() > 1 || (missing.size() == 1 && batch.size() > 1)) {
        QList<SubtitleCue> left;
        for (const SubtitleCue &cue : std::as_const(missing))
            left += co_await askFor(run, {cue}, token);
        missing = left;
    }
    for (const SubtitleCue &cue : std::as_const(missing))
        run->untranslated.insert(cue.id);
}

Task<SubtitleTranslator::Outcome> runTranslate(std::shared_ptr<Run> run, CancelToken token)
{
    run->notices = std::make_shared<NoticeBoard>(run->translator.notice, run->translator.slowAfter);
    const SubtitleTranslator &translator = run->translator;
    const TranslationConfiguration &configuration = translator.configuration;
    // Needed before the lookups below, because the context key is part of each line's cache key in
    // a full-context run.
    if (configuration.usesFullContext)
        run->contextKey = translationContextKey(run->title, run->cues);

    QList<SubtitleCue> pending;
    for (qsizetype i = 0; i < run->cues.size(); ++i) {
        const SubtitleCue &cue = run->cues.at(i);
        // Recorded for cached lines as well, since the context around a batch is cut from the
        // whole track.
        run->positions.insert(cue.id, i);
        std::optional<QString> cached;
        if (translator.cache && translator.reusesCachedLines)
            cached = translator.cache->cachedText(translationCacheKey(cue.text, configuration, run->contextKey));
        if (cached)
            run->results.insert(cue.id, *cached);
        else
            pending.append(cue);
    }
    run->done = int(run->results.size());
    run->report();

    // At least 1, or the loop below would not advance. With a size of 30, 65 pending lines become
    // batches of 30, 30 and 5.
    const qsizetype batchSize = std::max(1, configuration.batchSize);
    for (qsizetype from = 0; from < pending.size(); from += batchSize)
        run->batches.append(pending.mid(from, batchSize));
    // Counting characters means walking every text, so it is done once for all batches, and not at
    // all when the cache answered everything.
    if (configuration.usesFullContext && !run->batches.isEmpty()) {
        run->costs.reserve(run->cues.size());
        for (const SubtitleCue &cue : run->cues)
            run->costs.append(SubtitleTranslator::cueCost(cue));
    }

    // Kept until after the try block: a handler cannot use co_await, and the cache writes must
    // still be awaited before the error goes on.
    std::exception_ptr failure;
    if (!run->batches.isEmpty()) {
        try {
            TaskGroup group(std::max(1, configuration.concurrency), token);
            for (qsizetype index = 0; index < run->batches.size(); ++index)
                group.add([run, index](CancelToken child) { return runBatch(run, index, child); });
            co_await group.run();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // No reply is awaited from here on, so the notice is withdrawn before the wait for the disk.
    run->notices->finish();
    // Lines finished before a failure stay cached too.
    for (QFuture<void> write : std::as_const(run->cacheWrites))
        co_await write;
    if (failure)
        std::rethrow_exception(failure);

    SubtitleTranslator::Outcome outcome;
    outcome.cues = run->cues;
    // Starts from the source cues, so a line without a result keeps its text. Walking them also
    // puts the untranslated ids in list order, which the QSet does not have.
    for (SubtitleCue &cue : outcome.cues) {
        auto it = run->results.constFind(cue.id);
        if (it != run->results.constEnd())
            cue.text = *it;
        else if (run->untranslated.contains(cue.id))
            outcome.untranslatedIDs.append(cue.id);
    }
    co_return outcome;
}

// Only the batch's own lines count: a stray id neither overwrites another cue nor enters the
// cache, and an empty text is a missing line. A model that leaves a line out has most often
// merged it into the line before or after, so the lines beside a gap are not taken either.
QMap<qint64, QString> acceptedLines(const QList<SubtitleCue> &batch, const QMap<qint64, QString> &parsed)
{
    QList<bool> whole;
    whole.reserve(batch.size());
    // value() gives an empty string for an absent id, so lines left out and lines with an empty
    // text are treated alike.
    for (const SubtitleCue &cue : batch)
        whole.append(!parsed.value(cue.id).isEmpty());
    QMap<qint64, QString> accepted;
    for (qsizetype i = 0; i < batch.size(); ++i) {
        const bool besideGap = (i > 0 && !whole.at(i - 1)) || (i + 1 < batch.size() && !whole.at(i + 1));
        if (whole.at(i) && !besideGap)
            accepted.insert(batch.at(i).id, parsed.value(batch.at(i).id));
    }
    return accepted;
}

// Each pass returns lines, throws, or records lastError and goes on to the pause. The pauses stand
// after the try block because a handler cannot use co_await; the handlers only note the error and
// the wait asked for.
Task<QMap<qint64, QString>> runRequestWithRetry(SubtitleTranslator translator, QList<SubtitleCue> batch,
                                                QList<ChatMessage> messages, std::shared_ptr<NoticeBoard> notices,
                                                CancelToken token)
{
    const LLMClient client{translator.configuration.endpoint, translator.session};
    std::exception_ptr lastError;
    for (int attempt = 0; attempt < translator.maxAttempts; ++attempt) {
        std::optional<std::chrono::milliseconds> asked;
        token.throwIfCancelled();
        const bool lastAttempt = attempt + 1 == translator.maxAttempts;
        try {
            ProviderRequestLimiter::Slot slot;
            // Taken before requestStarted, so time spent queueing for a slot does not count as
            // silence of the service.
            if (translator.limiter)
                slot = co_await translator.limiter->acquire(client.endpoint.provider,
                                                            translator.configuration.concurrency, token);
            QString reply;
            notices->requestStarted();
            try {
                reply = co_await client.complete(messages, 0.2, token);
            } catch (...) {
                // The notice count and the slot are given back before the error is sorted below,
                // so a pause that follows holds neither.
                notices->requestEnded();
                slot.release();
                throw;
            }
            notices->requestEnded();
            // The slot goes back before parsing, so a pausing batch leaves it to others.
            slot.release();
            QMap<qint64, QString> parsed;
            bool untrusted = false;
            try {
                parsed = TranslationResponseParser::parse(reply);
            } catch (const TranslationResponseParser::Failure &failure) {
                // On the last attempt a reply that repeats a line gives nothing, so that its
                // lines are asked for again in smaller requests.
                if (failure.kind() != TranslationResponseParser::Failure::Kind::RepeatedID || !lastAttempt)
                    throw;
                untrusted = true;
            }
            // The empty map makes missingFrom return the whole batch, and runBatch then goes
            // straight to single lines.
            if (untrusted)
                co_return QMap<qint64, QString>{};
            const QMap<qint64, QString> accepted = acceptedLines(batch, parsed);
            const int missing = int(batch.size() - accepted.size());
            // Lines a reply leaves out are the caller's to ask for again.
            if (missing == 0 || !accepted.isEmpty() || lastAttempt)
                co_return accepted;
            lastError = std::make_exception_ptr(TranslationResponseParser::Failure::incomplete(missing));
        } catch (const CancelledError &) {
            // Has to stand before the catch-all, which would otherwise record a cancellation as an
            // error and try again.
            throw;
        } catch (const LLMClientError &error) {
            if (!error.isRetryable())
                throw;
            lastError = std::current_exception();
            // "Retry-After: 0" asks for no wait of its own: the growing pause holds.
            if (error.retryAfter() && error.retryAfter()->count() > 0)
                asked = std::min<std::chrono::milliseconds>(*error.retryAfter(), translator.retryAfterCeiling);
        } catch (...) {
            // Unreadable replies end up here and are retried; on the last attempt their error
            // fails the batch, unlike a repeated id, which gives an empty map.
            lastError = std::current_exception();
        }
        // A batch that fails for good fails at once, without a last pause.
        if (lastAttempt)
            continue;
        // With a base of 1000 ms the pauses are 1 s after attempt 0 and 2 s after attempt 1; with
        // three attempts, a failure of attempt 2 leaves the loop without one.
        if (!asked) {
            co_await sleepFor(translator.retryBaseDelay * (qint64(1) << attempt), token);
            continue;
        }
        // The wait the service asked for, said on the way, in whole seconds rounded up.
        notices->waitStarted((asked->count() + 999) / 1000);
        // A cancelled sleep throws, and the wait must be taken back then too, or the notice would
        // go on announcing it.
        try {
            co_await sleepFor(*asked, token);
        } catch (...) {
            notices->waitEnded();
            throw;
        }
        notices->waitEnded();
    }
    if (lastError)
        std::rethrow_exception(lastError);
    // Reached only when maxAttempts is zero or less, so that the loop never ran.
    throw TranslationResponseParser::Failure::invalidFormat();
}

} // namespace

// Not a coroutine itself: the settings are copied into the Run before this returns, so the
// translator may be gone while the task is still going.
Task<SubtitleTranslator::Outcome> SubtitleTranslator::translate(QList<SubtitleCue> cues, std::optional<QString> title,
                                                       std::optional<QString> channel, Progress progress,
                                                       CancelToken token) const
{
    auto run = std::make_shared<Run>();
    run->translator = *this;
    run->cues = std::move(cues);
    run->title = std::move(title);
    run->channel = std::move(channel);
    run->progress = std::move(progress);
    return runTranslate(std::move(run), std::move(token));
}

// The retry loop alone, with a notice board of its own: nothing is cached, no progress is
// reported, and missing lines are not asked for again.
Task<QMap<qint64, QString>> SubtitleTranslator::requestWithRetry(QList<SubtitleCue> batch, QList<ChatMessage> messages,
                                                                 CancelToken token) const
{
    return runRequestWithRetry(*this, std::move(batch), std::move(messages),
                               std::make_shared<NoticeBoard>(notice, slowAfter), std::move(token));
}

const QString &SubtitleTranslator::defaultPrompt() { return builtInPrompt; }

QString SubtitleTranslator::systemPrompt() const
{
    return systemPrompt(configuration.prompt, configuration.targetLanguage);
}

// For "French", the prompt "Be brief." becomes "Be brief.\nTarget language: French.", while one
// that contains the placeholder has it replaced and gets no extra line. The output rules follow in
// both cases.
QString SubtitleTranslator::systemPrompt(const QString &prompt, const QString &targetLanguage)
{
    const QString trimmed = prompt.trimmed();
    QString text = trimmed.isEmpty() ? builtInPrompt : trimmed;
    text.replace(languagePlaceholder, targetLanguage);
    // Looks at the original prompt, as the placeholder is already replaced in `text`. A blank
    // prompt needs no extra line because the built-in one names the language.
    if (!prompt.contains(languagePlaceholder) && !trimmed.isEmpty())
        text += QStringLiteral("\nTarget language: ") + targetLanguage + QLatin1Char('.');
    return text + QStringLiteral("\n\n") + outputRules;
}

// A cue 7 saying "Hi" is sent as {"lines":[{"id":7,"text":"Hi"}]}. JSON escapes quotes and line
// breaks, so cue text cannot upset the structure.
QString SubtitleTranslator::batchPrompt(const QList<SubtitleCue> &batch)
{
    QJsonArray lines;
    for (const SubtitleCue &cue : batch)
        lines.append(TranslationResponseParser::Item{cue.id, cue.text}.toJson());
    const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("lines"), lines}}).toJson(QJsonDocument::Compact);
    return QStringLiteral("Translate these lines:\n") + QString::fromUtf8(json);
}

QList<ChatMessage> SubtitleTranslator::previousLinesBlock(const QList<SubtitleCue> &batch,
                                                         const QList<SubtitleCue> &previous) const
{
    QString block;
    // The first lines of a track have nothing before them, and the heading is then left out too.
    if (!previous.isEmpty()) {
        QStringList lines;
        for (const SubtitleCue &cue : previous)
            lines.append(QStringLiteral("- ") + cue.text);
        block = QStringLiteral("Previous lines for context (do not translate):\n") + lines.join(QLatin1Char('\n'))
            + QStringLiteral("\n\n");
    }
    return {ChatMessage::system(systemPrompt()), ChatMessage::user(block + batchPrompt(batch))};
}

// The context goes into the system message and the batch alone into the user message. While the
// whole transcript fits the budget, the system message is the same for every batch of a run.
QList<ChatMessage> SubtitleTranslator::fullContextMessages(const QList<SubtitleCue> &batch,
                                                          const QList<SubtitleCue> &window,
                                                          const std::optional<QString> &title,
                                                          const std::optional<QString> &channel) const
{
    return {
        ChatMessage::system(systemPrompt() + QStringLiteral("\n\n") + contextBlock(title, channel, window)),
        ChatMessage::user(batchPrompt(batch)),
    };
}

QString SubtitleTranslator::contextBlock(const std::optional<QString> &title, const std::optional<QString> &channel,
                                         const QList<SubtitleCue> &window)
{
    QStringList lines = {QStringLiteral(
        "Context: the video these subtitles belong to. Use it to keep names, terms and tone consistent, to "
        "resolve pronouns and fragments, and to translate what was meant where speech recognition clearly "
        "misheard a word. Do not translate or output the context itself.")};
    // The channel is named only along with a title, and a blank one is left out.
    if (title) {
        lines.append(QStringLiteral("Video title: ") + *title);
        const QString trimmedChannel = channel.value_or(QString()).trimmed();
        if (!trimmedChannel.isEmpty())
            lines.append(QStringLiteral("Channel: ") + trimmedChannel);
    }
    lines.append(QStringLiteral("Transcript (id: text):"));
    for (const SubtitleCue &cue : window) {
        QString text = cue.text;
        // Each cue must stay on one row, or its second line would read as a row without an id.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines.append(QString::number(cue.id) + QStringLiteral(": ") + text);
    }
    return lines.join(QLatin1Char('\n'));
}

// Grows the span by one cue before and one after in turn until the budget is used up. With ten
// cues of cost 10000 and the span [4, 6), 40000 is left after the span; two rounds use it up and
// give [2, 8).
std::pair<qsizetype, qsizetype> SubtitleTranslator::transcriptWindow(const QList<int> &costs, qsizetype first,
                                                                     qsizetype end)
{
    const qsizetype n = costs.size();
    qint64 total = 0;
    for (int cost : costs)
        total += cost;
    if (total <= contextBudget)
        return {0, n};
    // The span itself is included whatever it costs; if it uses up the budget alone, it is
    // returned without any surroundings.
    qsizetype lo = first;
    qsizetype hi = end;
    qint64 budget = contextBudget;
    for (qsizetype i = lo; i < hi; ++i)
        budget -= costs.at(i);
    while (budget > 0) {
        qint64 rest = budget;
        if (lo > 0) {
            --lo;
            rest = budget - costs.at(lo);
        } else if (hi == n) {
            break;
        }
        // The cue after is added only if the one before left something over. The last cue added
        // may overshoot: with ten cues of cost 9000 and the span [4, 6), the result is [1, 8), at
        // 63000. Once one end of the track is reached, only the other side grows.
        if (hi < n && rest > 0) {
            budget = rest - costs.at(hi);
            ++hi;
        } else {
            budget = rest;
        }
    }
    return {lo, hi};
}

// Counts graphemes, so an emoji made of several code units is one character. "Hello" costs 5 + 8 =
// 13, and an empty text still costs 8.
int SubtitleTranslator::cueCost(const SubtitleCue &cue)
{
    int characters = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, cue.text);
    while (finder.toNextBoundary() > 0)
        ++characters;
    return characters + 8;
}

} // namespace pelko
