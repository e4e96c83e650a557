/*
 * Packs rules as JSON text into anonymous memory mappings and indexes where each text lies. Adding
 * serialises a rule into a reused buffer and copies it behind the previous one; writing out walks
 * the index in order. A released chunk leaves an empty entry in the vector, so the chunk numbers
 * in the index stay valid.
 */
#include "blocker/EncodedRules.h"

#include "blocker/RuleJson.h"

#include <sys/mman.h>

#include <cstring>
#include <new>

namespace pelko {

void EncodedRules::Unmap::operator()(char *data) const
{
    ::munmap(data, size);
}

void EncodedRules::add(const FilterListConverter::Rule &rule)
{
    m_scratch.clear();
    RuleJson::appendRule(m_scratch, rule);
    const size_t size = size_t(m_scratch.size());
    // A text is not split: one that does not fit behind the last opens a new chunk, and one above
    // 4194304 bytes gets a mapping of its own length.
    if (m_chunks.empty() || m_lastChunkUsed + size > m_chunks.back().get_deleter().size) {
        const size_t length = std::max(chunkSize, size);
        void *pages = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pages == MAP_FAILED)
            throw std::bad_alloc();
        m_chunks.emplace_back(static_cast<char *>(pages), Unmap{length});
        m_lastChunkUsed = 0;
    }
    std::memcpy(m_chunks.back().get() + m_lastChunkUsed, m_scratch.constData(), size);
    m_places.push_back(Place{static_cast<quint32>(m_chunks.size() - 1), static_cast<quint32>(m_lastChunkUsed),
                             static_cast<quint32>(size)});
    m_lastChunkUsed += size;
}

qsizetype EncodedRules::bytes(qsizetype begin, qsizetype end) const
{
    qsizetype total = 0;
    for (qsizetype i = begin; i < end; ++i)
        total += m_places[size_t(i)].size + 1;
    return total;
}

void EncodedRules::appendTo(QByteArray &out, qsizetype begin, qsizetype end, bool release)
{
    for (qsizetype i = begin; i < end; ++i) {
        if (!out.endsWith('['))
            out += ',';
        const Place &place = m_places[size_t(i)];
        out.append(m_chunks[place.chunk].get() + place.offset, place.size);
        // A range that ends inside a chunk leaves it mapped for the next call.
        if (release && (size_t(i) + 1 == m_places.size() || m_places[size_t(i) + 1].chunk != place.chunk))
            m_chunks[place.chunk].reset();
    }
}

} // namespace pelko
