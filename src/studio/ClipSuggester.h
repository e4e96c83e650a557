#pragma once

#include "model/ClipSuggestion.h"
#include "model/ComposedCue.h"
#include "settings/SettingsChoices.h"
#include "translation/ChatMessage.h"

#include <QJsonDocument>
#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The request for highlight clips and the reading of its reply: stateless.
namespace ClipSuggester {

// How many clips an amount asks for.
int minimumCount(ClipAmount amount);
int maximumCount(ClipAmount amount);

// The numbered transcript the user message may hold, in characters: a long film's transcript
// is sent only up to this, so that the request fits the models' context.
inline constexpr qsizetype transcriptCharacterLimit = 100'000;

struct Prompt {
    QList<ChatMessage> messages; // the instructions, then the transcript
    qsizetype sentLines = 0;     // the transcript's first lines that were sent
    qsizetype totalLines = 0;

    bool isTrimmed() const { return sentLines < totalLines; }
};

// The system message's six lines, for `amount`.
QStringList instructionLines(ClipAmount amount);
// "[3] 1:05 你好 / Hello": one transcript line as sent, on one line even when a text breaks.
QString transcriptLine(qsizetype index, const ComposedCue &line);
Prompt makePrompt(const QList<ComposedCue> &lines, const QString &title, ClipAmount amount,
                  qsizetype characterLimit = transcriptCharacterLimit);

// One clip of a reply: "first" and "last" are line numbers of the transcript as sent.
struct Item {
    QString title;
    std::optional<QString> reason;
    qint64 first = 0;
    qint64 last = 0;
};
// {"clips": [items]}, else a bare array of items; none when an item lacks "title", "first" or
// "last" or has a value of the wrong kind.
std::optional<QList<Item>> decodeItems(const QJsonDocument &document);

// The most suggestions one reply gives: a handful are asked for, and a reply that runs on would
// otherwise fill the film's record and the inspector with hundreds of rows.
inline constexpr qsizetype replySuggestionLimit = 50;

// The suggestions of a reply against the lines that were sent, sorted by start and numbered
// from 1: items outside the lines, shorter than 3 s or longer than 300 s, or overlapping an
// earlier item of the reply are dropped, and after `replySuggestionLimit` taken the rest of
// the reply is; a title left empty becomes "片段 N" (N its number). Never fails; an unreadable
// reply gives none.
QList<ClipSuggestion> parseReply(const QString &reply, const QList<ComposedCue> &lines);
// The same, but none when the reply is not in the asked form at all, which is told apart from
// a reply in that form that holds no usable clip.
std::optional<QList<ClipSuggestion>> readReply(const QString &reply, const QList<ComposedCue> &lines);

// What a failed request says: the reply not in the asked form.
QString unreadableReplyMessage();
// What the user can do about a failure: a refused key is set right in the settings; for the
// rest, another try or another model. A whole sentence.
QString adviceFor(const std::exception &error);

} // namespace ClipSuggester

} // namespace pelko
