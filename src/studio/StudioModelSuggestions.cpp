// The clip-suggestion request of the studio model and the operations on its suggestions.
#include "studio/StudioModel.h"

#include "common/AppError.h"
#include "common/RawValue.h"
#include "common/TextFormat.h"
#include "platform/UsageEvents.h"
#include "platform/UsageValues.h"
#include "studio/ClipSuggester.h"
#include "translation/LLMClient.h"
#include "translation/ProviderRequestLimiter.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcClipSuggestions, "pelko.studio.suggestions")

namespace pelko {
namespace {

// Both comparisons are strict, so ranges that merely touch don't clash: 10–20 and 20–30 give 20 >
// 20, which is false.
bool overlaps(double startA, double endA, double startB, double endB)
{
    return endA > startB && endB > startA;
}

// Each call draws a new id, so the clip shares none with its suggestion, and two calls for one
// suggestion give two different clips.
Clip clipOf(const ClipSuggestion &suggestion)
{
    return Clip{QUuid::createUuid(), suggestion.title, suggestion.start, suggestion.end, 0.5};
}

QString timedOutMessage(std::chrono::milliseconds limit)
{
    // The cast drops the fraction: a limit of 1500 ms reads as 1 second, and one of 400 ms comes
    // out as 0, which the next line raises to 1.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit).count();
    return QCoreApplication::translate("Studio", "AI 服务 %1 秒内没有回答，请稍后再试").arg(std::max<qint64>(seconds, 1));
}

// Only the start of a long transcript fits the request: which part the suggestions come from.
QString trimmedNotice(const ClipSuggester::Prompt &prompt, const QList<ComposedCue> &lines)
{
    // `sentLines` is a count, so the last line sent sits one before it; with none sent the index
    // would be -1, hence the zero.
    const double until = prompt.sentLines > 0 ? lines[prompt.sentLines - 1].end : 0;
    return QCoreApplication::translate("Studio", "字幕较长，只发送了前 %1 句（到 %2）")
        .arg(prompt.sentLines)
        .arg(formatPlaybackTime(until));
}

} // namespace

// Looks the id up afresh on each call and returns a copy, so an id whose suggestion has left the
// list counts as no selection.
std::optional<ClipSuggestion> StudioModel::selectedSuggestion() const
{
    if (!m_selectedSuggestionID)
        return std::nullopt;
    for (const ClipSuggestion &suggestion : m_item->clipSuggestions()) {
        if (suggestion.id == *m_selectedSuggestionID)
            return suggestion;
    }
    return std::nullopt;
}

double StudioModel::suggestionsDuration() const
{
    // Adds plain lengths: suggestions that overlap each other count their shared part twice, and
    // an empty list gives 0.
    double total = 0;
    for (const ClipSuggestion &suggestion : m_item->clipSuggestions())
        total += suggestion.end - suggestion.start;
    return total;
}

// Starts one request. It does nothing while another runs or when there is no transcript; otherwise
// it resets what the last request left on show, marks the model busy and hands everything the
// request needs to `runSuggestions`, which ends the busy state unless `stopSuggesting` does so
// first.
void StudioModel::findSuggestions(const LLMEndpoint &endpoint, ClipAmount amount, int concurrency)
{
    if (m_isSuggesting)
        return;
    QList<ComposedCue> lines = m_player.transcript();
    if (lines.isEmpty())
        return;
    // The prompt is made first, so that the request counts, from its first moment, the lines
    // it sends rather than those the film has.
    ClipSuggester::Prompt prompt = ClipSuggester::makePrompt(lines, m_item->title(), amount);
    m_suggestionSentLines = prompt.sentLines;
    // Set in both cases, so that a notice from an earlier, trimmed request doesn't stay beside one
    // that sends every line.
    setSuggestionNotice(prompt.isTrimmed() ? trimmedNotice(prompt, lines) : QString());
    setIsSuggesting(true);
    setSuggestionError({}, {});
    setFoundNoSuggestions(false);
    m_usage.capture(QStringLiteral("clip_suggestions_requested"),
                    {{QStringLiteral("provider"), rawValue(endpoint.provider)},
                     {QStringLiteral("model"), endpoint.model},
                     {QStringLiteral("amount"), rawValue(amount)},
                     {QStringLiteral("media_minutes"), UsageValues::mediaMinutes(m_item->duration())}});
    // A source of its own for each request: cancelling it later reaches this request's token and
    // no earlier one's.
    m_suggesting = CancelSource{};
    // The reply is read against exactly the lines the prompt contained, so the rest of the
    // transcript is cut off before the list is handed on.
    lines.resize(prompt.sentLines);
    runSuggestions(endpoint, concurrency, std::move(prompt), std::move(lines), m_suggesting.token());
}

// Sets the busy flag here because the cancelled request, once it resumes, returns without touching
// the model. The fresh source leaves nothing cancelled behind for later tokens. Suggestions
// already stored stay as they are.
void StudioModel::stopSuggesting()
{
    m_suggesting.cancel();
    m_suggesting = CancelSource{};
    setIsSuggesting(false);
}

// Takes its arguments by value, since the caller has returned by the time it resumes. It waits for
// a limiter slot, then for the model's answer, and afterwards sorts the outcome in a fixed order:
// model gone or stopped, cancelled otherwise, timed out or failed, unreadable, and last a usable
// reply, which goes to `finishSuggestions`.
Task<> StudioModel::runSuggestions(LLMEndpoint endpoint, int concurrency, ClipSuggester::Prompt prompt,
                                   QList<ComposedCue> lines, CancelToken token)
{
    // The model may be destroyed while this is suspended. The guarded pointer shows that
    // afterwards, and the copied services are used in the meantime instead of the member.
    QPointer<StudioModel> self(this);
    const StudioServices services = m_services;
    // The request's own source: cancelled with the model's, or when the time limit passes.
    CancelSource request(token);
    // A timeout and a stop both surface as `CancelledError`; this flag tells them apart. The timer
    // is declared after the two variables its handler refers to, so it is destroyed before them.
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&request, &timedOut] {
        timedOut = true;
        request.cancel();
    });
    // Runs from before the slot is acquired, so time spent queueing behind other requests counts
    // towards the limit too.
    limit.start(m_suggestionTimeLimit);
    // Copied before the first suspension, so that the message names the limit the timer was
    // started with.
    const std::chrono::milliseconds timeLimit = m_suggestionTimeLimit;

    QString reply;
    bool cancelled = false;
    std::exception_ptr failure;
    try {
        // Held until the try block ends, which keeps the provider's place taken for the whole
        // completion call. Without a limiter it stays empty and the request goes out at once.
        ProviderRequestLimiter::Slot slot;
        if (services.limiter)
            slot = co_await services.limiter->acquire(endpoint.provider, concurrency, request.token());
        const LLMClient client{endpoint, services.session};
        reply = co_await client.complete(prompt.messages, 0.4, request.token());
    } catch (const CancelledError &) {
        cancelled = true;
    } catch (...) {
        // Kept rather than handled here, because the model must first be known to be alive and
        // still interested.
        failure = std::current_exception();
    }
    limit.stop();
    // Stopped, superseded or destroyed: touch nothing.
    if (!self || token.isCancelled())
        co_return;

    // The model's own token was ruled out above, so this cancellation came from neither a stop nor
    // the time limit. It ends quietly, with no error shown.
    if (cancelled && !timedOut) {
        setIsSuggesting(false);
        co_return;
    }
    // A cancellation that gets this far is a timeout, so the texts start out as the timeout's and
    // a stored failure replaces them.
    if (cancelled || failure) {
        QString message = timedOutMessage(timeLimit);
        QString reason = QStringLiteral("timeout");
        QString advice = QCoreApplication::translate("Studio", "可以重试，或换一个模型。");
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const AppError &error) {
                message = error.userMessage();
                advice = ClipSuggester::adviceFor(error);
                // An error without a reason code is still counted, under "unknown", so that the
                // event's field isn't blank.
                reason = error.reasonCode().isEmpty() ? QStringLiteral("unknown") : error.reasonCode();
                qCWarning(lcClipSuggestions) << "request failed:" << error.reasonCode() << error.detail();
            } catch (const std::exception &error) {
                message = QCoreApplication::translate("Studio", "找精彩片段失败：%1").arg(QString::fromUtf8(error.what()));
                reason = QStringLiteral("unknown");
                qCWarning(lcClipSuggestions) << "request failed:" << error.what();
            }
        }
        m_usage.capture(QStringLiteral("clip_suggestions_failed"), {{QStringLiteral("error"), reason}});
        // The error is in place before the busy flag falls, so whoever looks at that moment finds
        // the reason.
        setSuggestionError(message, advice);
        setIsSuggesting(false);
        co_return;
    }
    // No value means the reply couldn't be read, which is an error. An empty list is a valid
    // answer and goes on to `finishSuggestions`.
    const std::optional<QList<ClipSuggestion>> found = ClipSuggester::readReply(reply, lines);
    if (!found) {
        qCWarning(lcClipSuggestions).noquote() << "reply not in the asked form:" << reply.left(300);
        m_usage.capture(QStringLiteral("clip_suggestions_failed"), {{QStringLiteral("error"), QStringLiteral("reply_format")}});
        setSuggestionError(ClipSuggester::unreadableReplyMessage(), QCoreApplication::translate("Studio", "可以重试，或换一个模型。"));
        setIsSuggesting(false);
        co_return;
    }
    finishSuggestions(*found);
}

// Keeps the suggestions that overlap no clip. The clips are read now, not when the request began,
// so those made while it ran count as well.
void StudioModel::finishSuggestions(const QList<ClipSuggestion> &parsed)
{
    const QList<Clip> &clips = m_item->clips();
    QList<ClipSuggestion> kept;
    for (const ClipSuggestion &suggestion : parsed) {
        const bool clashes = std::any_of(clips.cbegin(), clips.cend(), [&suggestion](const Clip &clip) {
            return overlaps(suggestion.start, suggestion.end, clip.start, clip.end);
        });
        if (!clashes)
            kept.append(suggestion);
    }
    m_usage.capture(QStringLiteral("clip_suggestions_found"), {{QStringLiteral("count"), qint64(kept.size())}});
    // With nothing left, the earlier suggestions stay and nothing is saved; just the flag is
    // raised, until the next request lowers it.
    if (kept.isEmpty()) {
        setFoundNoSuggestions(true);
    } else {
        m_item->setClipSuggestions(kept);
        m_onSave();
        // The selected id belonged to the list just replaced.
        setSelectedSuggestionID(std::nullopt);
        setShowsSuggestionsOnTimeline(true);
    }
    setIsSuggesting(false);
}

// A suggestion and a clip aren't selected together, so choosing one here drops the clip and the
// other selection. The lane is switched on because the choice could otherwise be hidden.
void StudioModel::selectSuggestion(const ClipSuggestion &suggestion, bool seek)
{
    setSelectedSuggestionID(suggestion.id);
    setSelectedClipID(std::nullopt);
    clearSelection();
    setShowsSuggestionsOnTimeline(true);
    if (seek)
        m_player.seek(suggestion.start);
}

void StudioModel::acceptSuggestion(const ClipSuggestion &suggestion)
{
    // Made once and kept, because its new id is needed again below to select the clip.
    const Clip clip = clipOf(suggestion);
    appendClipsSorted({clip});
    m_item->editClipSuggestions([&suggestion](QList<ClipSuggestion> &list) {
        list.removeIf([&suggestion](const ClipSuggestion &s) { return s.id == suggestion.id; });
    });
    m_onSave();
    // The selection is cleared just when it pointed at this suggestion; then it moves to the new
    // clip.
    if (m_selectedSuggestionID == suggestion.id)
        setSelectedSuggestionID(std::nullopt);
    setSelectedClipID(clip.id);
    m_usage.capture(QStringLiteral("clip_created"), {{QStringLiteral("source"), QStringLiteral("suggestion")},
                                                     {QStringLiteral("count"), 1}});
}

void StudioModel::acceptAllSuggestions()
{
    // A copy, so the count and the loop don't depend on the item's list, which is emptied below.
    // All clips are added in one call and saved once, and unlike a single acceptance none of them
    // is selected.
    const QList<ClipSuggestion> suggestions = m_item->clipSuggestions();
    m_usage.capture(QStringLiteral("clip_created"), {{QStringLiteral("source"), QStringLiteral("suggestion_all")},
                                                     {QStringLiteral("count"), qint64(suggestions.size())}});
    QList<Clip> added;
    for (const ClipSuggestion &suggestion : suggestions)
        added.append(clipOf(suggestion));
    appendClipsSorted(added);
    m_item->setClipSuggestions({});
    m_onSave();
    setSelectedSuggestionID(std::nullopt);
}

// Removes the suggestion by id and makes no clip from it; a different selected suggestion stays
// selected.
void StudioModel::dismissSuggestion(const ClipSuggestion &suggestion)
{
    m_item->editClipSuggestions([&suggestion](QList<ClipSuggestion> &list) {
        list.removeIf([&suggestion](const ClipSuggestion &s) { return s.id == suggestion.id; });
    });
    m_onSave();
    if (m_selectedSuggestionID == suggestion.id)
        setSelectedSuggestionID(std::nullopt);
}

} // namespace pelko
