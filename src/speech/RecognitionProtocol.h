#pragma once

#include "model/SubtitleCue.h"
#include "speech/MossTranscriber.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace pelko {

// What the recognition helper writes on its standard output, one JSON object a line:
// {"progress": 0.42}                     the engine's own fraction
// {"cue": {"start", "end", "text"}}      a whisper cue, in order
// {"turn": {"start", "end", "speaker", "text"}}  a MOSS speaker turn, in order
// {"language": "en"}                     the spoken language, when known
// {"error": MESSAGE, "reason": CODE}     the engine's failure, before a non-zero exit
namespace RecognitionProtocol {

struct Progress {
    double fraction = 0;
};
struct Language {
    QString code;
};
struct Failure {
    QString message;
    QString reason;
};
using Message = std::variant<Progress, SubtitleCue, MossTranscriber::Turn, Language, Failure>;

QByteArray progressLine(double fraction);
QByteArray cueLine(const SubtitleCue &cue);
QByteArray turnLine(const MossTranscriber::Turn &turn);
QByteArray languageLine(const QString &code);
QByteArray failureLine(const QString &message, const QString &reason);

// None for a line that is no message (the helper writes nothing else, but a library might).
std::optional<Message> parse(const QString &line);

} // namespace RecognitionProtocol

} // namespace pelko
