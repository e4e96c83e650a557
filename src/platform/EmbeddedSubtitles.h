#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace pelko {

// The text subtitle streams a media file carries inside it (an MKV's SubRip or ASS streams, an
// MP4's timed text), read in-process with libavformat and libavcodec. Picture subtitles (DVD,
// Blu-ray) carry no text: they are counted, not read. Stateless and safe on any thread.
namespace EmbeddedSubtitles {

struct Line {
    double start = 0; // seconds
    double end = 0;
    QString text;     // plain text, lines separated by "\n"
    bool operator==(const Line &) const = default;
};

struct Stream {
    QString language;       // the stream's "language" tag as written (often ISO 639-2, "eng"); may be empty
    bool isDefault = false; // marked as the file's default subtitle
    QList<Line> lines;      // in the file's order
    bool operator==(const Stream &) const = default;
};

// What a file holds beyond what can be read: a film with hundreds of streams or one of
// hundreds of megabytes would cost the import minutes and gigabytes for text nobody reads.
struct Limits {
    int streams = 32;                       // text streams read, the first ones in stream order
    qint64 streamBytes = 16 * 1024 * 1024;  // packet bytes of one stream
};

struct Contents {
    QList<Stream> streams;   // in stream order; streams whose lines all decode empty are left out
    int pictureStreams = 0;  // DVD, PGS, DVB subtitles: pictures, not text
    int tooManyStreams = 0;  // text streams beyond Limits::streams, not read
    int tooLargeStreams = 0; // text streams over Limits::streamBytes, dropped
    bool operator==(const Contents &) const = default;
};

// Every text subtitle stream of the file; nothing for a file without one or that cannot be read.
// Only the subtitle packets are read where the file's index finds them (Matroska cues, the MP4
// sample table), not the pictures and sound around them. `stopRequested` is asked between
// packets; when it says yes the reading ends with what it has.
Contents read(const QString &path, const std::function<bool()> &stopRequested = {}, Limits limits = {});

// How many picture and text subtitle streams the file holds, from its header alone.
struct Census {
    int textStreams = 0;
    int pictureStreams = 0;
};
Census census(const QString &path);

// The plain text of one ASS event's text field: override blocks ("{\i1}") dropped, "\N" and
// "\n" as line breaks, "\h" as a space, blank lines removed.
QString plainText(QStringView assText);

} // namespace EmbeddedSubtitles

} // namespace pelko
