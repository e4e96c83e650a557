#pragma once

#include "blocker/RuleSet.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace pelko {

// The stored form of a built rule list: its arrays as they are in memory after a header that
// names the format, the index keys it was built with, and the size and hash of the rule JSON
// it was built from. It loads without parsing or indexing. A file of another version or other
// rules, cut short or changed, is refused whole and never read past its end: the caller builds
// the list from its JSON instead. Any thread.
class RuleSetFile {
public:
    static QByteArray encode(const RuleSet &set, QByteArrayView sourceJson);
    // Null when `file` is not the stored form of a list built from `sourceJson`.
    static std::shared_ptr<const RuleSet> decode(QByteArrayView file, QByteArrayView sourceJson);

    // A 64-bit hash of the bytes, quick enough for the whole JSON at every start.
    static quint64 hash(QByteArrayView bytes);
};

} // namespace pelko
