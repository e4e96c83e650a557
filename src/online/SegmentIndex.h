#pragma once

#include <QByteArray>
#include <QList>

namespace pelko {

// Where the initialisation section and the media segments of one remote fragmented MP4 lie,
// read from the "sidx" box near its start.
struct SegmentIndex {
    struct Segment {
        qint64 offset = 0; // absolute byte offset in the remote file
        qint64 length = 0;
        double duration = 0; // seconds
        bool operator==(const Segment &) const = default;
    };

    qint64 initLength = 0; // bytes 0 … end of "moov"
    QList<Segment> segments;

    bool operator==(const SegmentIndex &) const = default;

    // Walks the top-level boxes of the first bytes of a file. Throws StreamError::noIndex for
    // anything but a "moov" followed by a well-formed "sidx" of direct media references; every
    // field is checked against both the fetched bytes and the box's own size.
    static SegmentIndex parse(const QByteArray &bytes);
};

} // namespace pelko
