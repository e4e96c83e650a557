#pragma once

#include "blocker/ContentRule.h"

#include <QByteArray>

#include <memory>
#include <vector>

namespace pelko {

// Rules of one group kept as their JSON texts (RuleJson's form), in order: a compile holds
// these instead of the rules themselves, a fraction of their size. The texts lie in chunks,
// so that a cut that has copied rules into its lists can free what lies behind it.
class EncodedRules {
public:
    EncodedRules() = default;
    EncodedRules(const EncodedRules &) = delete;
    EncodedRules &operator=(const EncodedRules &) = delete;

    void add(const FilterListConverter::Rule &rule);
    qsizetype size() const { return static_cast<qsizetype>(m_places.size()); }

    // The bytes rules [begin, end) take in a JSON array, commas included.
    qsizetype bytes(qsizetype begin, qsizetype end) const;
    // Appends rules [begin, end) to a JSON array being written: each after a comma unless
    // `out` ends with "[". With `release`, every chunk is freed as soon as its last rule is
    // copied: the range is the last use of these rules and of all before them.
    void appendTo(QByteArray &out, qsizetype begin, qsizetype end, bool release = false);

private:
    static constexpr size_t chunkSize = 1 << 22;
    // Mapped pages of their own: a freed chunk goes back to the system at once, where a heap
    // block would stay with the process for the lists that are being written.
    struct Unmap {
        size_t size;
        void operator()(char *data) const;
    };
    using Chunk = std::unique_ptr<char[], Unmap>;
    struct Place {
        quint32 chunk = 0;
        quint32 offset = 0;
        quint32 size = 0;
    };
    std::vector<Chunk> m_chunks; // a rule's text lies within one chunk
    size_t m_lastChunkUsed = 0;
    std::vector<Place> m_places;
    QByteArray m_scratch;
};

} // namespace pelko
