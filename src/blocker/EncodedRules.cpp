#include "blocker/EncodedRules.h"

#include "blocker/RuleJson.h"

namespace pelko {

void EncodedRules::add(const FilterListConverter::Rule &rule)
{
    m_scratch.clear();
    RuleJson::appendRule(m_scratch, rule);
    if (m_chunks.empty() || m_chunks.back().size() + m_scratch.size() > std::max(chunkSize, m_chunks.back().capacity())) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(std::max(chunkSize, m_scratch.size()));
    }
    QByteArray &chunk = m_chunks.back();
    m_places.push_back(Place{static_cast<quint32>(m_chunks.size() - 1), static_cast<quint32>(chunk.size()),
                             static_cast<quint32>(m_scratch.size())});
    chunk.append(m_scratch);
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
        out.append(m_chunks[place.chunk].constData() + place.offset, place.size);
        if (release && (size_t(i) + 1 == m_places.size() || m_places[size_t(i) + 1].chunk != place.chunk))
            m_chunks[place.chunk] = QByteArray();
    }
}

} // namespace pelko
