#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace pelko {

// One timed cue of an SRT file. Times are seconds from the start of the video; `id` is the
// cue's 1-based number in its list. Nothing forces `end` after `start`.
struct SubtitleCue {
    qint64 id = 0;
    double start = 0;
    double end = 0;
    QString text; // lines separated by "\n"

    bool operator==(const SubtitleCue &) const = default;

    // {"id", "start", "end", "text"}, all required; throws RecordJsonError on a bad cue or a
    // time that is not finite.
    QJsonObject toJson() const;
    static SubtitleCue fromJson(const QJsonObject &object);
};

size_t qHash(const SubtitleCue &cue, size_t seed = 0);

} // namespace pelko
