#pragma once

#include "common/AppError.h"
#include "model/SubtitleCue.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pelko {

class SpeakerMapError : public AppError {
public:
    using AppError::AppError;
};

// A film's speaker turns and the names the user gave its speakers, stored beside the
// original track as "video.speakers.json".
struct SpeakerMap {
    struct Turn {
        double start = 0;
        double end = 0;
        qint64 speaker = 0;
        bool operator==(const Turn &) const = default;
    };

    QList<Turn> turns;           // ascending by start
    QMap<QString, QString> names; // decimal speaker number → name

    bool operator==(const SpeakerMap &) const = default;

    // Pairs cues and speaker numbers by position (extra elements ignored), stable-sorted by start.
    static SpeakerMap fromCues(const QList<SubtitleCue> &cues, const QList<qint64> &speakers);

    static QString fileName() { return QStringLiteral("video.speakers.json"); }
    static QString filePath(const QString &folder);

    // Absent on any failure: missing, unreadable, not JSON, a missing or wrong-kind member.
    static std::optional<SpeakerMap> load(const QString &folder);
    // Writes atomically; throws RecordJsonError (a time not finite) or SpeakerMapError.
    void save(const QString &folder) const;
    // Never fails, also when there is no file.
    static void remove(const QString &folder);

    qint64 speakerCount() const;
    bool hasMultipleSpeakers() const { return speakerCount() > 1; }
    // The speaker of the last turn starting at or before the midpoint, when the midpoint is
    // at most that turn's end.
    std::optional<qint64> speaker(double start, double end) const;
    std::optional<QString> customName(qint64 speaker) const;
    // "说话人 %1" of the "Subtitles" table.
    static QString defaultName(qint64 speaker);
    QString name(qint64 speaker) const;

    QJsonObject toJson() const;
    static SpeakerMap fromJson(const QJsonObject &object); // throws RecordJsonError
};

size_t qHash(const SpeakerMap::Turn &turn, size_t seed = 0);
size_t qHash(const SpeakerMap &map, size_t seed = 0);

} // namespace pelko
