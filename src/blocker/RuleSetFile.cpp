/*
 * Stores a built rule set as bytes and restores it. Encoding writes a header and then nine
 * sections of raw records, each padded to 8 bytes. Decoding checks the header, points the arrays
 * of a new set at those sections without copying them, and checks ranges and indices before the
 * set is handed out. The header ties the bytes to the rules' JSON by size and hash, so a null
 * result tells the caller that the bytes do not serve for that JSON. Both directions must handle
 * the sections in the same order.
 */
#include "blocker/RuleSetFile.h"

#include <re2/re2.h>

#include <QLoggingCategory>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <cstring>
#include <future>
#include <type_traits>

namespace pelko {

Q_LOGGING_CATEGORY(lcRuleSetFile, "pelko.blocker.storedform")

namespace {

// Raise with every change to the records below or to how a rule list is compiled.
constexpr quint32 formatVersion = 2;
constexpr char magic[8] = {'P', 'E', 'L', 'K', 'O', 'R', 'S', '\n'};

using Compiled = RuleSet::Compiled;
// Records are written as raw memory, so their layout is the file format. Eight single bytes, two
// 16-bit fields, seven 32-bit fields and two Text ranges make 8 + 4 + 28 + 16 = 56, leaving no
// room for padding bytes.
static_assert(std::is_trivially_copyable_v<Compiled> && sizeof(Compiled) == 56);
static_assert(std::is_trivially_copyable_v<RuleSet::Domain> && sizeof(RuleSet::Domain) == 12);
static_assert(std::is_trivially_copyable_v<RuleSet::Text> && sizeof(RuleSet::Text) == 8);

// Indices into Header::counts. A new section also needs an append in encode and a read at the same
// place in decode.
enum Section { Rules, Pieces, Domains, Text, Slots, Postings, Unindexed, Hiding, KeyBits, SectionCount };

// Takes 8 + 4 + 4 + 4 * 8 + 9 * 8 = 120 bytes, a multiple of 8, so the payload is aligned whenever
// the file is. The counts are of elements, not bytes.
struct Header {
    char magic[8];
    quint32 version;
    quint32 byteOrder;
    quint64 indexFingerprint;
    quint64 sourceSize;
    quint64 sourceHash;
    quint64 payloadHash;
    quint64 counts[SectionCount];
};
static_assert(std::is_trivially_copyable_v<Header>);

// Written in the machine's own order; a machine of the opposite order reads it as 0x04030201 and
// refuses the file.
constexpr quint32 byteOrderMark = 0x01020304u;
constexpr quint64 alignment = 8;

// Rounds up to a multiple of 8: 13 gives 16, and 16 stays 16. The sum wraps for sizes near the
// 64-bit limit, so a size from a file must be bounded first.
quint64 padded(quint64 size) { return (size + alignment - 1) / alignment * alignment; }

template <typename T>
void appendSection(QByteArray &out, std::span<const T> items)
{
    out.append(reinterpret_cast<const char *>(items.data()), static_cast<qsizetype>(items.size() * sizeof(T)));
    // Padding is measured on the whole output, which works because the header and each earlier
    // section end on a multiple of 8. Three Domain records, 36 bytes, get 4 zero bytes.
    out.append(static_cast<qsizetype>(padded(out.size()) - out.size()), '\0');
}

// Needs bits from 1 to 63, as a shift by 64 is undefined.
quint64 rotate(quint64 value, int bits) { return (value << bits) | (value >> (64 - bits)); }

quint64 load64(const char *at)
{
    // Copied rather than dereferenced, since the JSON may start at any address.
    quint64 value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

// Stored files hold these results, so any change to the arithmetic makes them all fail their
// check. An input of 45 bytes takes one round of 32, one word of 8 and 5 single bytes.
quint64 RuleSetFile::hash(QByteArrayView bytes)
{
    constexpr quint64 k1 = 0x9e3779b185ebca87ull;
    constexpr quint64 k2 = 0xc2b2ae3d27d4eb4full;
    const char *at = bytes.data();
    qsizetype left = bytes.size();
    // Four independent lanes keep the multiplier busy.
    std::array<quint64, 4> lanes{k1 + k2, k2, 0, ~k1};
    for (; left >= 32; at += 32, left -= 32) {
        for (size_t lane = 0; lane < lanes.size(); ++lane)
            lanes[lane] = rotate(lanes[lane] + load64(at + lane * 8) * k2, 31) * k1;
    }
    // Mixing in the length separates inputs that differ only in size. Under 32 bytes the lanes
    // still hold their starting values.
    quint64 hash = static_cast<quint64>(bytes.size()) * k1;
    for (const quint64 lane : lanes)
        hash = rotate(hash ^ lane * k2, 27) * k1 + k2;
    for (; left >= 8; at += 8, left -= 8)
        hash = rotate(hash ^ load64(at) * k2, 27) * k1 + k2;
    for (; left > 0; ++at, --left)
        hash = rotate(hash ^ static_cast<unsigned char>(*at) * k1, 11) * k2;
    hash ^= hash >> 33;
    hash *= k2;
    hash ^= hash >> 29;
    return hash;
}

// The JSON itself is not stored, only its size and hash; it must be the text the set was built
// from, or decode will pair the set with the wrong rules.
QByteArray RuleSetFile::encode(const RuleSet &set, QByteArrayView sourceJson)
{
    Header header{};
    std::memcpy(header.magic, magic, sizeof magic);
    header.version = formatVersion;
    header.byteOrder = byteOrderMark;
    header.indexFingerprint = RuleSet::indexFingerprint();
    header.sourceSize = static_cast<quint64>(sourceJson.size());
    header.sourceHash = hash(sourceJson);
    header.counts[Rules] = set.m_rules.size();
    header.counts[Pieces] = set.m_pieces.size();
    header.counts[Domains] = set.m_domains.size();
    header.counts[Text] = set.m_text.size();
    header.counts[Slots] = set.m_slots.size();
    header.counts[Postings] = set.m_postings.size();
    header.counts[Unindexed] = set.m_unindexed.size();
    header.counts[Hiding] = set.m_hiding.size();
    header.counts[KeyBits] = set.m_keyBits.size();

    // Room for the header, which is filled in last because its payload hash needs the finished
    // sections.
    QByteArray out(sizeof(Header), '\0');
    appendSection(out, set.m_rules);
    appendSection(out, set.m_pieces);
    appendSection(out, set.m_domains);
    out.append(set.m_text.data(), static_cast<qsizetype>(set.m_text.size()));
    out.append(static_cast<qsizetype>(padded(out.size()) - out.size()), '\0');
    appendSection(out, set.m_slots);
    appendSection(out, set.m_postings);
    appendSection(out, set.m_unindexed);
    appendSection(out, set.m_hiding);
    appendSection(out, set.m_keyBits);
    header.payloadHash = hash(QByteArrayView(out).sliced(sizeof(Header)));
    std::memcpy(out.data(), &header, sizeof header);
    return out;
}

namespace {

// Reads the sections in order, as views into the payload; every read is checked against the
// end of the file.
class SectionReader {
public:
    explicit SectionReader(QByteArrayView payload) : m_payload(payload) {}

    template <typename T>
    bool read(quint64 count, std::span<const T> &out)
    {
        // Dividing first keeps the product below from wrapping: 2^61 elements of 8 bytes would
        // otherwise come out as size 0 and pass.
        if (count > static_cast<quint64>(m_payload.size()) / sizeof(T))
            return false;
        const quint64 size = count * sizeof(T);
        // m_at never passes the payload's end, so the subtraction cannot wrap.
        if (padded(size) > static_cast<quint64>(m_payload.size()) - m_at)
            return false;
        out = std::span<const T>(reinterpret_cast<const T *>(m_payload.data() + m_at), count);
        m_at += padded(size);
        return true;
    }
    bool read(quint64 size, std::string_view &out)
    {
        // The plain size is tested before it is padded, because padding a size near the 64-bit
        // limit wraps to 0.
        if (size > static_cast<quint64>(m_payload.size()) || padded(size) > static_cast<quint64>(m_payload.size()) - m_at)
            return false;
        out = std::string_view(m_payload.data() + m_at, size);
        m_at += padded(size);
        return true;
    }
    bool atEnd() const { return m_at == static_cast<quint64>(m_payload.size()); }

private:
    QByteArrayView m_payload;
    quint64 m_at = 0;
};

bool isFlag(quint8 value) { return value <= 1; }

} // namespace

// The three-argument overload comes here for misaligned bytes and is called back with an aligned
// copy, so the two recurse only once. The caller's bytes are not needed after the return.
std::shared_ptr<const RuleSet> RuleSetFile::decode(QByteArrayView file, QByteArrayView sourceJson)
{
    // A copy of the bytes, aligned for the records, that the set keeps.
    auto copy = std::make_shared<std::vector<quint64>>((static_cast<size_t>(file.size()) + 7) / 8);
    if (!file.isEmpty())
        std::memcpy(copy->data(), file.data(), static_cast<size_t>(file.size()));
    const QByteArrayView bytes(reinterpret_cast<const char *>(copy->data()), file.size());
    return decode(bytes, sourceJson, std::move(copy));
}

// The set's arrays point into the file's bytes, so keeper must own them; the set holds it for its
// whole life.
std::shared_ptr<const RuleSet> RuleSetFile::decode(QByteArrayView file, QByteArrayView sourceJson, std::shared_ptr<const void> keeper)
{
    const auto refuse = [](const char *why) {
        qCDebug(lcRuleSetFile) << "stored rule list refused:" << why;
        return std::shared_ptr<const RuleSet>();
    };
    if (reinterpret_cast<quintptr>(file.data()) % alignment != 0)
        return decode(file, sourceJson);
    Header header;
    if (file.size() < static_cast<qsizetype>(sizeof header))
        return refuse("cut short");
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.magic, magic, sizeof magic) != 0 || header.byteOrder != byteOrderMark)
        return refuse("not a stored rule list");
    if (header.version != formatVersion || header.indexFingerprint != RuleSet::indexFingerprint())
        return refuse("another version");
    if (header.sourceSize != static_cast<quint64>(sourceJson.size()))
        return refuse("built from other rules");
    // The rules' JSON is about as large as the stored form: its hash is taken beside the
    // payload's and the checks of the records.
    std::future<quint64> sourceHash = std::async(std::launch::async, [sourceJson] { return hash(sourceJson); });
    // The task reads the caller's JSON, so no early return may leave it running. After get() the
    // future is no longer valid and there is nothing to wait for.
    const auto waitForSource = qScopeGuard([&sourceHash] {
        if (sourceHash.valid())
            sourceHash.wait();
    });
    const QByteArrayView payload = file.sliced(sizeof header);
    if (header.payloadHash != hash(payload))
        return refuse("changed or cut short");

    // The constructor is private and open to this class as a friend, which make_shared could not
    // use.
    std::shared_ptr<RuleSet> set(new RuleSet);
    set->m_stored = std::move(keeper);
    SectionReader reader(payload);
    if (!reader.read(header.counts[Rules], set->m_rules) || !reader.read(header.counts[Pieces], set->m_pieces) ||
        !reader.read(header.counts[Domains], set->m_domains) || !reader.read(header.counts[Text], set->m_text) ||
        !reader.read(header.counts[Slots], set->m_slots) || !reader.read(header.counts[Postings], set->m_postings) ||
        !reader.read(header.counts[Unindexed], set->m_unindexed) || !reader.read(header.counts[Hiding], set->m_hiding) ||
        !reader.read(header.counts[KeyBits], set->m_keyBits) || !reader.atEnd())
        return refuse("sections do not fit");

    // The hash catches damage; these checks keep even a file made to pass it from reading
    // outside the arrays.
    const quint64 textSize = set->m_text.size();
    // Widened to 64 bits before adding: in 32 bits, offset 0xffffffff with size 2 would wrap to 1
    // and seem to fit.
    const auto textFits = [textSize](RuleSet::Text text) { return quint64(text.offset) + text.size <= textSize; };
    const auto rangeFits = [](quint32 first, quint32 count, size_t size) { return quint64(first) + count <= size; };
    for (const RuleSet::Text &piece : set->m_pieces) {
        if (!textFits(piece))
            return refuse("a piece outside the texts");
    }
    for (const RuleSet::Domain &domain : set->m_domains) {
        if (!textFits(domain.name) || !isFlag(static_cast<quint8>(domain.subdomains)))
            return refuse("a domain outside the texts");
    }
    quint32 regexes = 0;
    for (const Compiled &rule : set->m_rules) {
        // Expressions must be numbered 0, 1, 2 in rule order, so each index stays below the final
        // count; 0 followed by 2 is refused. A rule without an expression must have at least one
        // literal piece.
        const bool valid = quint8(rule.action) <= quint8(Compiled::Action::None) && quint8(rule.anchor) <= quint8(Compiled::Anchor::Host) &&
                           rule.load <= 2 && isFlag(rule.caseSensitive) && isFlag(rule.matchesAll) && isFlag(rule.endAnchor) &&
                           isFlag(rule.hasIfDomain) && rangeFits(rule.firstPiece, rule.pieceCount, set->m_pieces.size()) &&
                           rangeFits(rule.firstIfDomain, rule.ifDomainCount, set->m_domains.size()) &&
                           rangeFits(rule.firstUnlessDomain, rule.unlessDomainCount, set->m_domains.size()) &&
                           textFits(rule.pattern) && textFits(rule.selector) &&
                           (rule.regex == RuleSet::noRegex ? rule.pieceCount > 0 : rule.regex == regexes);
        if (!valid)
            return refuse("a rule out of range");
        regexes += rule.regex != RuleSet::noRegex;
    }
    // The expressions compile at their first use: one that no longer compiles matches nothing.
    set->m_regexCount = regexes;
    // The entries start as null pointers, meaning not yet compiled.
    set->m_regexes = std::make_unique<std::atomic<re2::RE2 *>[]>(regexes);
    const quint64 slotCount = set->m_slots.size();
    // A power of two has a single bit set, so ANDing it with itself minus one gives 0: 16 & 15 is
    // 0, but 24 & 23 is 16.
    if (slotCount < 16 || (slotCount & (slotCount - 1)) != 0)
        return refuse("an index of another size");
    // In an open-addressing table a free slot ends the search for an absent key; a full table
    // would give it no place to stop.
    bool hasFreeSlot = false;
    for (const auto &slot : set->m_slots) {
        hasFreeSlot = hasFreeSlot || slot.key == 0;
        if (!rangeFits(slot.begin, slot.count, set->m_postings.size()))
            return refuse("an index entry out of range");
    }
    if (!hasFreeSlot)
        return refuse("an index without a free slot");
    const quint64 keyBitWords = set->m_keyBits.size();
    if (keyBitWords < 16 || (keyBitWords & (keyBitWords - 1)) != 0)
        return refuse("key bits of another size");
    // With 16 words the mask is 1023, so mayHold reaches at most bit 63 of word 15. Only a power
    // of two gives a mask without gaps.
    set->m_keyBitMask = keyBitWords * 64 - 1;
    const size_t ruleCount = set->m_rules.size();
    for (const std::span<const quint32> list : {set->m_postings, set->m_unindexed, set->m_hiding}) {
        if (std::any_of(list.begin(), list.end(), [ruleCount](quint32 index) { return index >= ruleCount; }))
            return refuse("an index naming a missing rule");
    }
    // Waits for the task if it is still running. Equal size was only a quick first test; the hash
    // decides whether the JSON is the same.
    if (sourceHash.get() != header.sourceHash)
        return refuse("built from other rules");
    return set;
}

} // namespace pelko
