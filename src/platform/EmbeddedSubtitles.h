#pragma once

#include <QList>
#include <QString>

namespace pelko {

// The text subtitle streams a media file carries inside it (an MKV's SubRip or ASS streams, an
// MP4's timed text), read in-process with libavformat and libavcodec. Picture subtitles (DVD,
// Blu-ray) carry no text and are left out. Stateless and safe on any thread.
namespace EmbeddedSubtitles {

struct Line {
    double start = 0; // seconds
    double end = 0;
    QString text;     // plain text, lines separated by "\n"
    bool operator==(const Line &) const = default;
};

struct Stream {
    QString language;  // the stream's "language" tag as written (often ISO 639-2, "eng"); may be empty
    QList<Line> lines; // in the file's order
    bool operator==(const Stream &) const = default;
};

// Every text subtitle stream of the file, in stream order; none for a file without one or that
// cannot be read. Streams whose lines all decode empty are left out.
QList<Stream> read(const QString &path);

// The plain text of one ASS event's text field: override blocks ("{\i1}") dropped, "\N" and
// "\n" as line breaks, "\h" as a space, blank lines removed.
QString plainText(QStringView assText);

} // namespace EmbeddedSubtitles

} // namespace pelko
