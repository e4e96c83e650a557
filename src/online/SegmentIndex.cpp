/*
 * Finds the media segments of a fragmented MP4 from its first bytes. The parser hops from box to
 * box until it meets the index, noting on the way where the first "moov" ends, then turns the
 * index's references into consecutive byte ranges. BoxReader answers a read out of bounds with
 * nullopt, which need() turns into the noIndex error; checkedAdd() does the same for sums that
 * overflow.
 */
#include "online/SegmentIndex.h"

#include "online/StreamSource.h"

#include <limits>
#include <optional>

namespace pelko {
namespace {

// Big-endian reads that fail instead of running past `end`.
class BoxReader {
public:
    BoxReader(const QByteArray &bytes) : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size()) {}

    qint64 size() const { return m_size; }

    std::optional<quint64> read(qint64 at, int width, qint64 end) const
    {
        // Compared against `end - width`, because `at + width` could overflow for a huge `at`.
        if (at < 0 || width <= 0 || at > end - width || end > m_size)
            return std::nullopt;
        quint64 value = 0;
        for (int i = 0; i < width; ++i)
            value = (value << 8) | m_data[at + i];
        return value;
    }

private:
    const uchar *m_data;
    qint64 m_size;
};

quint64 need(std::optional<quint64> value)
{
    if (!value)
        throw StreamError::noIndex();
    return *value;
}

qint64 checkedAdd(qint64 a, quint64 b)
{
    if (b > quint64(std::numeric_limits<qint64>::max()) || a > std::numeric_limits<qint64>::max() - qint64(b))
        throw StreamError::noIndex();
    return a + qint64(b);
}

} // namespace

SegmentIndex SegmentIndex::parse(const QByteArray &bytes)
{
    const BoxReader reader(bytes);
    const qint64 total = reader.size();
    if (total < 8)
        throw StreamError::noIndex();

    SegmentIndex index;
    bool foundMoov = false;
    qint64 p = 0;
    quint64 boxSize = 0;
    for (;;) {
        quint64 size = need(reader.read(p, 4, total));
        const quint64 type = need(reader.read(p + 4, 4, total));
        // A size of 1 means that the real size is the 64-bit number after the type.
        if (size == 1)
            size = need(reader.read(p + 8, 8, total));
        // A box cannot be smaller than its own 8-byte header. This also refuses size 0, with which
        // the walk would never advance.
        if (size < 8)
            throw StreamError::noIndex();
        if (type == 0x73696478) { // "sidx"
            boxSize = size;
            break;
        }
        if (type == 0x6d6f6f76 && !foundMoov) { // "moov"
            // The initialisation section runs from byte 0: a "moov" of 700 bytes at position 32
            // gives 732.
            index.initLength = checkedAdd(p, size);
            foundMoov = true;
        }
        p = checkedAdd(p, size);
        if (p > total - 8)
            throw StreamError::noIndex();
    }

    const qint64 boxEnd = checkedAdd(p, boxSize);
    if (!foundMoov || boxEnd > total)
        throw StreamError::noIndex();

    // Every field lies inside the box itself, not merely inside the fetched bytes.
    const quint64 version = need(reader.read(p + 8, 1, boxEnd));
    const quint64 timescale = need(reader.read(p + 16, 4, boxEnd));
    quint64 firstOffset = 0;
    quint64 count = 0;
    qint64 references = 0;
    // Version 0 stores the time and offset fields in 4 bytes each, later versions in 8, which
    // moves the count and the references 8 bytes further on.
    if (version == 0) {
        firstOffset = need(reader.read(p + 24, 4, boxEnd));
        count = need(reader.read(p + 30, 2, boxEnd));
        references = p + 32;
    } else {
        firstOffset = need(reader.read(p + 28, 8, boxEnd));
        count = need(reader.read(p + 38, 2, boxEnd));
        references = p + 40;
    }
    if (timescale == 0)
        throw StreamError::noIndex();

    // Segments lie end to end, counted from the end of the index box: with that end at 1000, a
    // first offset of 0 and lengths 500 and 300, they start at 1000 and 1500.
    qint64 offset = checkedAdd(boxEnd, firstOffset);
    for (quint64 i = 0; i < count; ++i) {
        const qint64 at = references + qint64(i) * 12;
        const std::optional<quint64> word = reader.read(at, 4, boxEnd);
        const std::optional<quint64> ticks = reader.read(at + 4, 4, boxEnd);
        if (!word || !ticks || !reader.read(at + 8, 4, boxEnd))
            break; // an incomplete reference ends the list
        // A reference to another index box: playing it would need a second fetch.
        if (*word & 0x80000000u)
            throw StreamError::noIndex();
        // The top bit is the reference type, the other 31 are the length.
        const qint64 length = qint64(*word & 0x7fffffffu);
        index.segments.append({offset, length, double(*ticks) / double(timescale)});
        offset = checkedAdd(offset, quint64(length));
    }
    if (index.segments.isEmpty())
        throw StreamError::noIndex();
    return index;
}

} // namespace pelko
