#pragma once

#include <QHashFunctions>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <utility>

namespace pelko {

// A stretch of a film cut in the studio, with the horizontal centre (0…1) of its crop window.
struct Clip {
    QUuid id;
    QString title;
    double start = 0;
    double end = 0;
    double cropCenter = 0.5;

    bool operator==(const Clip &) const = default;

    double duration() const { return end > start ? end - start : 0; }
    // Closed range start…max(start, end).
    std::pair<double, double> range() const { return {start, end > start ? end : start}; }

    // Every field written; throws RecordJsonError for a number that is not finite. Decoding
    // fills missing keys with defaults (a fresh id, end = start) and throws for a wrong kind.
    QJsonObject toJson() const;
    static Clip fromJson(const QJsonObject &object);
};

size_t qHash(const Clip &clip, size_t seed = 0);

} // namespace pelko
