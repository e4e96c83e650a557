/*
 * Builds the prompt that asks a language model for clips and turns its reply into checked
 * suggestions. makePrompt numbers the transcript lines from 0, and readReply uses the numbers in
 * the reply as indexes, so both must be given the same list of lines. Replies pass through two
 * stages: decoding, where one malformed entry rejects the whole reply, and checking, where an
 * unsuitable clip is merely left out. The functions keep no state between calls.
 */
#include "studio/ClipSuggester.h"

#include "common/TextFormat.h"
#include "studio/ReplyJson.h"
#include "translation/LLMClientError.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace pelko::ClipSuggester {
namespace {

// Keeps each cue on one prompt line, since the model refers to lines by number. The pair \r\n goes
// first so that it becomes one space, not two.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    for (const QChar breaking : {QChar(u'\n'), QChar(u'\r'), QChar(u'\u2028'), QChar(u'\u2029')})
        text.replace(breaking, QLatin1Char(' '));
    return text;
}

// Accepts 12 and 12.0 but not 12.5 or the string "12". The bound of 9.0e15 lies just under 2^53,
// up to which a double holds every integer exactly, so the conversion is exact.
std::optional<qint64> integerOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return qint64(number);
}

// Title, first and last are required. The reason may be missing or null, but one of another type,
// such as a number, makes the entry malformed.
std::optional<Item> decodeItem(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue title = object.value(QLatin1String("title"));
    const QJsonValue reason = object.value(QLatin1String("reason"));
    const std::optional<qint64> first = integerOf(object.value(QLatin1String("first")));
    const std::optional<qint64> last = integerOf(object.value(QLatin1String("last")));
    if (!title.isString() || !first || !last)
        return std::nullopt;
    Item item{title.toString(), std::nullopt, *first, *last};
    if (reason.isString())
        item.reason = reason.toString();
    else if (!reason.isUndefined() && !reason.isNull())
        return std::nullopt;
    return item;
}

// An empty array is a valid answer and gives an empty list; none means that the value isn't an
// array or holds a malformed entry.
std::optional<QList<Item>> decodeArray(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<Item> items;
    for (const QJsonValue &entry : value.toArray()) {
        std::optional<Item> item = decodeItem(entry);
        if (!item)
            return std::nullopt;
        items.append(std::move(*item));
    }
    return items;
}

// Spans that only touch don't overlap: 10–20 s and 20–30 s may both be kept.
bool overlaps(double startA, double endA, double startB, double endB)
{
    return endA > startB && endB > startA;
}

} // namespace

int minimumCount(ClipAmount amount)
{
    switch (amount) {
    case ClipAmount::Few: return 2;
    case ClipAmount::Some: return 4;
    case ClipAmount::Many: return 8;
    }
    // Reached only by a value outside the enumerators; it answers as for Some, and so does
    // maximumCount.
    return 4;
}

int maximumCount(ClipAmount amount)
{
    switch (amount) {
    case ClipAmount::Few: return 3;
    case ClipAmount::Some: return 6;
    case ClipAmount::Many: return 12;
    }
    return 6;
}

// The wording is tied to the code: the keys are those decodeItems and decodeItem look up, and the
// " / " is the separator transcriptLine writes. The lengths asked for here, 15 to 90 seconds, are
// narrower than the 3 to 300 that readReply accepts.
QStringList instructionLines(ClipAmount amount)
{
    return {
        QStringLiteral("You pick moments from a video's transcript that work as short clips on their own, for social media."),
        QStringLiteral("A good clip is one complete thought with a clear point, a story or a strong opinion, and makes "
                       "sense without the rest of the video."),
        QStringLiteral("Choose %1 to %2 clips, each 15 to 90 seconds long, not overlapping. If the transcript doesn't "
                       "have that many good moments, choose fewer rather than weak ones.")
            .arg(minimumCount(amount))
            .arg(maximumCount(amount)),
        QStringLiteral("Give each a short title that says what the clip is about, in the language of each line's main "
                       "text (before any \" / \"): at most 14 Chinese characters or 7 English words."),
        QStringLiteral("Give each a reason, in the same language, that says why it works on its own: at most 20 "
                       "Chinese characters or 10 English words."),
        QStringLiteral("Reply with JSON only, no other text: {\"clips\": [{\"title\": \"…\", \"reason\": \"…\", "
                       "\"first\": 12, \"last\": 18}]} where first and last are line numbers."),
    };
}

QString transcriptLine(qsizetype index, const ComposedCue &line)
{
    // Time and text are filled in by one arg() call, so a "%3" or similar inside the cue's text
    // stays as it is.
    QString text = QStringLiteral("[%1] %2 %3").arg(index).arg(formatPlaybackTime(line.start), oneLine(line.primary));
    if (line.secondary)
        text += QStringLiteral(" / ") + oneLine(*line.secondary);
    return text;
}

// Sends as many lines from the start as fit, stopping at the first that doesn't, so the sent lines
// have no gaps. sentLines and totalLines let a caller see that the transcript was cut.
Prompt makePrompt(const QList<ComposedCue> &lines, const QString &title, ClipAmount amount, qsizetype characterLimit)
{
    Prompt prompt;
    prompt.totalLines = lines.size();
    QString user = QStringLiteral("Video: ") + oneLine(title);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = transcriptLine(i, lines[i]);
        // The 1 is the line break. With a limit of 1,000, a text of 980 takes a line of 19 but not
        // one of 20. The title counts towards the limit, the system message doesn't.
        if (user.size() + 1 + line.size() > characterLimit)
            break;
        user += QLatin1Char('\n') + line;
        prompt.sentLines = i + 1;
    }
    prompt.messages = {ChatMessage::system(instructionLines(amount).join(QLatin1Char('\n'))), ChatMessage::user(user)};
    return prompt;
}

// Takes the requested object or a bare array of clips. An object without "clips" yields an
// undefined value, which decodeArray turns into none.
std::optional<QList<Item>> decodeItems(const QJsonDocument &document)
{
    if (document.isObject()) {
        const QJsonValue clips = document.object().value(QLatin1String("clips"));
        return decodeArray(clips);
    }
    if (document.isArray())
        return decodeArray(document.array());
    return std::nullopt;
}

// Treats an unreadable reply like one without clips; readReply keeps the two apart.
QList<ClipSuggestion> parseReply(const QString &reply, const QList<ComposedCue> &lines)
{
    return readReply(reply, lines).value_or(QList<ClipSuggestion>{});
}

QString unreadableReplyMessage()
{
    return QCoreApplication::translate("Studio", "模型没有按要求的格式回答，读不出片段。");
}

// Goes from specific to general: a client error with another status, such as 429, passes on to the
// later checks and may end at the general advice.
QString adviceFor(const std::exception &error)
{
    if (const auto *llm = dynamic_cast<const LLMClientError *>(&error)) {
        if (llm->status() == 401 || llm->status() == 403)
            return QCoreApplication::translate("Studio", "请在 设置 › AI 服务 中检查 API Key。");
        if (llm->status() == 404)
            return QCoreApplication::translate("Studio", "请在 设置 › AI 服务 中检查接口地址和模型名称。");
    }
    if (const auto *reply = dynamic_cast<const LLMReplyError *>(&error); reply && reply->isWebPage())
        return QCoreApplication::translate("Studio", "请在 设置 › AI 服务 中检查 Base URL。");
    if (dynamic_cast<const LLMNetworkError *>(&error))
        return QCoreApplication::translate("Studio", "检查网络或代理后可以重试。");
    return QCoreApplication::translate("Studio", "可以重试，或换一个模型。");
}

// None means the reply couldn't be decoded, an empty list that no clip passed the checks. Where
// clips overlap, the one earlier in the reply wins.
std::optional<QList<ClipSuggestion>> readReply(const QString &reply, const QList<ComposedCue> &lines)
{
    const std::optional<QJsonDocument> document = ReplyJson::firstValue(reply);
    if (!document)
        return std::nullopt;
    const std::optional<QList<Item>> items = decodeItems(*document);
    if (!items)
        return std::nullopt;
    QList<ClipSuggestion> taken;
    for (const Item &item : *items) {
        // Counts accepted clips only, so rejected entries don't use up the limit.
        if (taken.size() == replySuggestionLimit)
            break;
        if (item.first < 0 || item.last < 0 || std::max(item.first, item.last) >= lines.size())
            continue;
        const double start = lines[qsizetype(std::min(item.first, item.last))].start;
        const double end = lines[qsizetype(std::max(item.first, item.last))].end;
        const double length = end - start;
        // The negated form also drops a length that is NaN.
        if (!(length >= 3.0 && length <= 300.0))
            continue;
        const bool clashes = std::any_of(taken.cbegin(), taken.cend(), [&](const ClipSuggestion &other) {
            return overlaps(start, end, other.start, other.end);
        });
        if (clashes)
            continue;
        ClipSuggestion suggestion;
        suggestion.title = item.title.trimmed();
        suggestion.reason = item.reason.value_or(QString()).trimmed();
        suggestion.start = start;
        suggestion.end = end;
        taken.append(suggestion);
    }
    std::stable_sort(taken.begin(), taken.end(),
                     [](const ClipSuggestion &a, const ClipSuggestion &b) { return a.start < b.start; });
    // Numbering follows the sort, so 1, 2, 3 run in the order of the video and a substitute title
    // carries the final number.
    for (qsizetype i = 0; i < taken.size(); ++i) {
        taken[i].number = i + 1;
        // A suggestion is listed and taken in by its title: one left empty gets a name.
        if (taken[i].title.isEmpty())
            taken[i].title = QCoreApplication::translate("Studio", "片段 %1").arg(taken[i].number);
    }
    return taken;
}

} // namespace pelko::ClipSuggester
