#pragma once

#include "blocker/RuleSet.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>
#include <span>

namespace pelko {

// The stored form of a built rule list: its arrays as they are in memory after a header that
// names the format, the index keys it was built with, and the size and hash of the rule JSON
// it was built from. It loads without parsing, indexing or copying: the set reads its records
// where they lie. A file of another version or other
// rules, cut short or changed, is refused whole and never read past its end: the caller builds
// the list from its JSON instead. Any thread.
class RuleSetFile {
public:
    static QByteArray encode(const RuleSet &set, QByteArrayView sourceJson);
    // Null when `file` is not the stored form of a list built from `sourceJson`. The set keeps a
    // copy of the bytes.
    static std::shared_ptr<const RuleSet> decode(QByteArrayView file, QByteArrayView sourceJson);
    // The same, reading the records in place: `keeper` holds the bytes of `file` for as long as
    // the set lives (a stored file). Bytes not aligned for the records are copied.
    static std::shared_ptr<const RuleSet> decode(QByteArrayView file, QByteArrayView sourceJson, std::shared_ptr<const void> keeper);

    // A 64-bit hash of the bytes, quick enough for the whole JSON at every start.
    static quint64 hash(QByteArrayView bytes);
};

} // namespace pelko
