/*
 * Defines the messages between the recognition helper and the program, one JSON object per line.
 * The writers build a line each for progress, cues, turns, the language and a failure, and parse()
 * turns such a line back into the matching type. The object's key tells the kind of message, so
 * writers and parser must agree on the key names.
 */
#include "speech/RecognitionProtocol.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pelko::RecognitionProtocol {
namespace {

// Compact JSON escapes line breaks inside strings, so the newline added here is the only one and a
// cue of two text lines still travels as one line.
QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

} // namespace

QByteArray progressLine(double fraction)
{
    return line({{QStringLiteral("progress"), fraction}});
}

QByteArray cueLine(const SubtitleCue &cue)
{
    return line({{QStringLiteral("cue"),
                  QJsonObject{{QStringLiteral("start"), cue.start}, {QStringLiteral("end"), cue.end}, {QStringLiteral("text"), cue.text}}}});
}

QByteArray turnLine(const MossTranscriber::Turn &turn)
{
    return line({{QStringLiteral("turn"), QJsonObject{{QStringLiteral("start"), turn.start},
                                                      {QStringLiteral("end"), turn.end},
                                                      {QStringLiteral("speaker"), turn.speaker},
                                                      {QStringLiteral("text"), turn.text}}}});
}

QByteArray languageLine(const QString &code)
{
    return line({{QStringLiteral("language"), code}});
}

// The only message with two top-level keys; parse() recognises it by "error" and accepts it
// without a reason.
QByteArray failureLine(const QString &message, const QString &reason)
{
    return line({{QStringLiteral("error"), message}, {QStringLiteral("reason"), reason}});
}

std::optional<Message> parse(const QString &text)
{
    // A cheap test that drops ordinary text before any JSON is parsed.
    if (!text.startsWith(QLatin1Char('{')))
        return std::nullopt;
    // Broken JSON gives an empty object, which matches no key below and ends as nullopt.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    // The type is checked along with the key, so a progress of null or "0.5" in quotes is not
    // taken as a number.
    if (const QJsonValue p = o.value(QStringLiteral("progress")); p.isDouble())
        return Progress{p.toDouble()};
    if (const QJsonValue c = o.value(QStringLiteral("cue")); c.isObject()) {
        const QJsonObject cue = c.toObject();
        // The id is not sent; the receiver numbers the cues. Missing times read as 0 and a missing
        // text as empty.
        return SubtitleCue{0, cue.value(QStringLiteral("start")).toDouble(), cue.value(QStringLiteral("end")).toDouble(),
                           cue.value(QStringLiteral("text")).toString()};
    }
    if (const QJsonValue t = o.value(QStringLiteral("turn")); t.isObject()) {
        const QJsonObject turn = t.toObject();
        // A missing or non-integral speaker reads as 0, the value for "none".
        return MossTranscriber::Turn{turn.value(QStringLiteral("start")).toDouble(), turn.value(QStringLiteral("end")).toDouble(),
                                     turn.value(QStringLiteral("speaker")).toInteger(), turn.value(QStringLiteral("text")).toString()};
    }
    if (const QJsonValue l = o.value(QStringLiteral("language")); l.isString())
        return Language{l.toString()};
    if (const QJsonValue e = o.value(QStringLiteral("error")); e.isString())
        return Failure{e.toString(), o.value(QStringLiteral("reason")).toString()};
    return std::nullopt;
}

} // namespace pelko::RecognitionProtocol
