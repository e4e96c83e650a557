#include "speech/WhisperModelHeader.h"

#include "speech/WhisperTensorLayout.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>

namespace pelko {
namespace {

constexpr uint32_t ggmlMagic = 0x67676d6c;
constexpr int32_t quantisationFactor = 1000;
// F32, F16, Q4_0, Q4_1, Q8_0, Q5_0, Q5_1 and the k-quants Q2_K…Q6_K: the weight types whisper
// model files are published in.
constexpr std::array<int32_t, 12> knownWeightTypes{0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14};

// ggml keeps a tensor's name in 64 bytes; whisper's names are well below that.
constexpr int32_t maxTensorName = 64;
constexpr int32_t maxTensorDimensions = 4;
// The decoder needs room for its start sequence and a line's tokens: every published model has 448.
constexpr int32_t minTextContext = 64;
// The library's computation graphs hold so many layers and no more (beyond about 60 decoder
// layers it aborts); published models have up to 32.
constexpr int32_t maxLayers = 48;
// English, multilingual, and large-v3's multilingual vocabulary with one more language. The
// library places its special tokens by the size: any other size points them outside the
// vocabulary, and the first decoding step aborts.
constexpr std::array<int32_t, 3> vocabularySizes{51864, 51865, 51866};

// Reads little-endian integers from the mapped file, remembering the first failure.
class Reader {
public:
    Reader(const uchar *data, qint64 size) : m_data(data), m_size(size) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_ok && m_pos == m_size; }
    int32_t int32()
    {
        if (!m_ok || m_size - m_pos < 4) {
            m_ok = false;
            return 0;
        }
        int32_t value;
        std::memcpy(&value, m_data + m_pos, 4);
        m_pos += 4;
        return value;
    }
    // The next `count` bytes, which must all be there.
    QByteArray bytes(qsizetype count)
    {
        if (!m_ok || count < 0 || m_size - m_pos < count) {
            m_ok = false;
            return QByteArray();
        }
        const QByteArray read(reinterpret_cast<const char *>(m_data + m_pos), count);
        m_pos += count;
        return read;
    }
    // Moves over `count` bytes that must all be there.
    void skip(qint64 count)
    {
        if (!m_ok || count < 0 || m_size - m_pos < count)
            m_ok = false;
        else
            m_pos += count;
    }

private:
    const uchar *m_data;
    qint64 m_size;
    qint64 m_pos = 0;
    bool m_ok = true;
};

bool between(int32_t value, int32_t low, int32_t high)
{
    return value >= low && value <= high;
}

// The decoder attends to the encoder's output: the two states must be of one width.
bool plausible(const WhisperModelHeader &h)
{
    const int32_t weightType = h.fileType % quantisationFactor;
    return std::find(vocabularySizes.begin(), vocabularySizes.end(), h.vocabularySize) != vocabularySizes.end()
        && between(h.audioContext, 1, 1 << 16)
        && between(h.textContext, minTextContext, 1 << 16) && between(h.audioState, 1, 1 << 16) && h.textState == h.audioState
        && between(h.audioHeads, 1, 256) && between(h.textHeads, 1, 256) && h.audioState % h.audioHeads == 0
        && h.textState % h.textHeads == 0 && between(h.audioLayers, 1, maxLayers) && between(h.textLayers, 1, maxLayers)
        && (h.melBands == 80 || h.melBands == 128) && between(h.fileType, 0, 9 * quantisationFactor)
        && std::find(knownWeightTypes.begin(), knownWeightTypes.end(), weightType) != knownWeightTypes.end();
}

// One tensor record after the vocabulary: dimensions, name length and type, the extent of each
// dimension, the name, then the data, all of which must lie in the file. The record must be
// one of the tensors the header implies, not met before, of its shape and its size in bytes.
bool readTensor(Reader &in, const QList<WhisperTensorLayout::Tensor> &expected, const QHash<QByteArray, qsizetype> &byName,
                QList<bool> &met)
{
    const int32_t dimensions = in.int32();
    const int32_t nameLength = in.int32();
    const int32_t typeID = in.int32();
    if (!in.ok() || !between(dimensions, 1, maxTensorDimensions) || !between(nameLength, 1, maxTensorName))
        return false;
    const std::optional<WhisperTensorLayout::TensorType> type = WhisperTensorLayout::tensorType(typeID);
    if (!type)
        return false;
    std::array<int64_t, 4> extents{1, 1, 1, 1};
    int64_t elements = 1;
    for (int32_t d = 0; d < dimensions; ++d) {
        const int32_t extent = in.int32();
        // A row is whole blocks; no tensor of a whisper model comes near 2^40 elements.
        if (!in.ok() || extent < 1 || (d == 0 && extent % type->blockElements != 0) || elements > (int64_t(1) << 40) / extent)
            return false;
        extents[d] = extent;
        elements *= extent;
    }
    const QByteArray name = in.bytes(nameLength);
    const qsizetype index = byName.value(name, -1);
    if (!in.ok() || index < 0 || met[index])
        return false;
    met[index] = true;
    const WhisperTensorLayout::Tensor &tensor = expected[index];
    const int64_t bytes = elements / type->blockElements * type->blockBytes;
    // The library reads as many bytes as its own tensor holds, after this comparison of sizes.
    const int64_t ownBlock = WhisperTensorLayout::tensorType(tensor.type)->blockElements;
    if (extents != tensor.extents || bytes != tensor.bytes() || elements * type->blockBytes / ownBlock != tensor.bytes())
        return false;
    in.skip(bytes);
    return in.ok();
}

} // namespace

std::optional<int> WhisperModelHeader::alignmentHeadsPreset() const
{
    struct Shape {
        int32_t audioState, audioLayers, textLayers, melBands;
        int english, multilingual; // presets; 0: none
    };
    // tiny, base, small, medium, large-v3, large-v3-turbo
    static constexpr Shape shapes[] = {
        {384, 4, 4, 80, 3, 4},    {512, 6, 6, 80, 5, 6},       {768, 12, 12, 80, 7, 8},
        {1024, 24, 24, 80, 9, 10}, {1280, 32, 32, 128, 0, 13}, {1280, 32, 4, 128, 0, 14},
    };
    for (const Shape &s : shapes) {
        if (s.audioState == audioState && s.audioLayers == audioLayers && s.textLayers == textLayers && s.melBands == melBands
            && audioState == textState) {
            const int preset = isMultilingual() ? s.multilingual : s.english;
            return preset ? std::optional<int>(preset) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<WhisperModelHeader> WhisperModelHeader::read(const QString &path)
{
    // Mapped: the walk over the vocabulary touches only the first megabyte or so of the file.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 4)
        return std::nullopt;
    const uchar *data = file.map(0, file.size());
    if (!data)
        return std::nullopt;
    return parse(data, file.size());
}

std::optional<WhisperModelHeader> WhisperModelHeader::parse(const uchar *data, qint64 size)
{
    Reader in(data, size);
    if (uint32_t(in.int32()) != ggmlMagic)
        return std::nullopt;
    WhisperModelHeader h;
    for (int32_t *field : {&h.vocabularySize, &h.audioContext, &h.audioState, &h.audioHeads, &h.audioLayers, &h.textContext,
                           &h.textState, &h.textHeads, &h.textLayers, &h.melBands, &h.fileType})
        *field = in.int32();
    if (!in.ok() || !plausible(h))
        return std::nullopt;

    const int32_t filterBands = in.int32();
    const int32_t filterLength = in.int32();
    if (!in.ok() || filterBands != h.melBands || !between(filterLength, 1, 4096))
        return std::nullopt;
    in.skip(qint64(filterBands) * filterLength * 4);

    const int32_t words = in.int32();
    if (!in.ok() || !between(words, 1, h.vocabularySize))
        return std::nullopt;
    for (int32_t i = 0; i < words && in.ok(); ++i) {
        const int32_t length = in.int32();
        if (!between(length, 0, 1 << 16))
            return std::nullopt;
        in.skip(length);
    }
    if (!in.ok())
        return std::nullopt;
    // The library reads records until the file ends: they must end exactly there, which also
    // tells every truncation, and it needs every tensor of the header's shape once. A file of
    // no records is the library's empty test model.
    const std::optional<QList<WhisperTensorLayout::Tensor>> expected = WhisperTensorLayout::tensorsOf(h);
    if (!expected)
        return std::nullopt;
    QHash<QByteArray, qsizetype> byName;
    for (qsizetype i = 0; i < expected->size(); ++i)
        byName.insert(expected->at(i).name, i);
    QList<bool> met(expected->size(), false);
    qsizetype records = 0;
    for (; !in.atEnd(); ++records) {
        if (!readTensor(in, *expected, byName, met))
            return std::nullopt;
    }
    if (records != 0 && records != expected->size())
        return std::nullopt;
    return h;
}

} // namespace pelko
