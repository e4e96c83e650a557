#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// A piece of recognised text and, when the engine knows it, the time at which it begins.
struct TimedPiece {
    QString text;
    std::optional<double> time; // seconds

    bool operator==(const TimedPiece &) const = default;
};

// One recogniser segment: its times and its text in pieces, which concatenated give the text.
struct TimedSegment {
    double start = 0;
    double end = 0;
    QList<TimedPiece> pieces;

    bool operator==(const TimedSegment &) const = default;
};

inline size_t qHash(const TimedPiece &piece, size_t seed = 0)
{
    return qHashMulti(seed, piece.text, piece.time.has_value(), piece.time.value_or(0.0));
}

inline size_t qHash(const TimedSegment &segment, size_t seed = 0)
{
    size_t hash = qHashMulti(seed, segment.start, segment.end);
    for (const TimedPiece &piece : segment.pieces)
        hash = qHash(piece, hash);
    return hash;
}

} // namespace pelko
