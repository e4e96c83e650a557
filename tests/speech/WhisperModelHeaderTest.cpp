/*
 * Checks that a Whisper model file is accepted only if its header, vocabulary and tensor records
 * fit together, so that a damaged file is refused before the library loads it. Small models are
 * built in memory, changed in one place and handed to parse() as bytes or to read() as a file; a
 * few tests use real fixture files and are skipped without them. A file that ends right after the
 * vocabulary is valid, which is why truncation tests treat that one length apart.
 */
#include "speech/ModelFileFormat.h"
#include "speech/WhisperModelHeader.h"
#include "speech/WhisperTensorLayout.h"

#include "support/SpeechModelFixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace pelko;
namespace fixtures = pelko::test::SpeechModelFixtures;

namespace {

// The QFile is closed when the function returns, so the bytes are on disk before the caller opens
// the returned path.
QString writeModel(const QByteArray &bytes, const QString &name = "model.bin")
{
    const QString path = test::TestEnvironment::makeFolder("header") + '/' + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Bytes that no generator of model files would write, from a fixed seed.
QByteArray randomBytes(qsizetype count)
{
    QByteArray bytes;
    // The seed must not be zero: shifts and XOR would then give zero for ever. Being fixed, it
    // makes a failure repeatable.
    uint32_t state = 2463534242u;
    for (qsizetype i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bytes.append(char(state & 0xff));
    }
    return bytes;
}

bool parses(const QByteArray &bytes)
{
    return WhisperModelHeader::parse(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size()).has_value();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void setField(QByteArray &bytes, int index, int32_t value)
{
    // The fields are 32-bit values after the 4-byte magic, so field 10 sits at offset 44. data()
    // detaches the array first, which leaves other copies of the same bytes unchanged.
    std::memcpy(bytes.data() + 4 + 4 * index, &value, 4);
}

} // namespace

TEST(WhisperModelHeader, ReadsTheVocabularyOnlyTinyModels)
{
    PELKO_SKIP_WITHOUT_SPEECH_FIXTURES(folder);
    // In file order: vocabulary, then context, state, heads and layers of the audio side, the same
    // four for the text side, mel bands and weight type. The indexes given to setField() follow
    // this order.
    const WhisperModelHeader tiny{51865, 1500, 384, 6, 4, 448, 384, 6, 4, 80, 1};
    EXPECT_EQ(WhisperModelHeader::read(folder + "/for-tests-ggml-tiny.bin"), tiny);
    EXPECT_EQ(WhisperModelHeader::read(folder + "/for-tests-ggml-tiny.bin")->alignmentHeadsPreset(), 4);
    const auto english = WhisperModelHeader::read(folder + "/for-tests-ggml-tiny.en.bin");
    ASSERT_TRUE(english);
    EXPECT_FALSE(english->isMultilingual());
    EXPECT_EQ(english->alignmentHeadsPreset(), 3);
    EXPECT_TRUE(ModelFileFormat::isUsableModelFile(folder + "/for-tests-ggml-tiny.bin", SpeechModel::Engine::Whisper));
}

TEST(WhisperModelHeader, RefusesTheVoiceActivityModelAndTruncatedCopies)
{
    PELKO_SKIP_WITHOUT_SPEECH_FIXTURES(folder);
    const QString silero = folder + "/for-tests-silero-v5.1.2-ggml.bin";
    EXPECT_TRUE(ModelFileFormat::isModelFile(silero)); // the ggml magic alone says nothing
    EXPECT_FALSE(WhisperModelHeader::read(silero));
    EXPECT_FALSE(ModelFileFormat::isUsableModelFile(silero, SpeechModel::Engine::Whisper));
    // The cut at 3 falls inside the 4-byte magic. The cut at 40 leaves the magic and nine of the
    // eleven header fields, as 4 + 9 * 4 = 40.
    const QByteArray whole = readAll(folder + "/for-tests-ggml-tiny.bin");
    // In the hyper-parameters, the filter bank, the vocabulary, and one byte short.
    for (const qsizetype length : {qsizetype(3), qsizetype(40), qsizetype(30000), whole.size() / 2, whole.size() - 1})
        EXPECT_FALSE(WhisperModelHeader::read(writeModel(whole.left(length)))) << length;
}

TEST(WhisperModelHeader, RefusesImplausibleHyperParameters)
{
    struct Case {
        const char *what;
        int field;
        int32_t value;
    };
    const Case cases[] = {{"no vocabulary", 0, 0},        {"heads do not divide the state", 2, 385},
                          {"an unknown quantisation", 10, 6}, {"a weight type beyond the known", 10, 40},
                          {"mel bands", 9, 81},             {"negative layers", 3, -4},
                          // The library asserts on the first, reads out of bounds on the second.
                          {"an audio state beside another text state", 2, 768}, {"a text context of one", 5, 1},
                          // The library aborts on these: its graphs cannot hold the layers, its
                          // special tokens lie outside a vocabulary of that size.
                          {"200 text layers", 8, 200}, {"256 text layers", 8, 256}, {"256 audio layers", 4, 256},
                          {"a vocabulary of 50257", 0, 50257}, {"a vocabulary of 51867", 0, 51867}};
    // The unchanged bytes must pass first. Otherwise the refusals below could come from something
    // other than the one field each case changes.
    EXPECT_TRUE(WhisperModelHeader::read(writeModel(fixtures::whisperModelBytes())));
    for (const Case &c : cases) {
        QByteArray bytes = fixtures::whisperModelBytes();
        setField(bytes, c.field, c.value);
        EXPECT_FALSE(WhisperModelHeader::read(writeModel(bytes))) << c.what;
    }
    EXPECT_FALSE(WhisperModelHeader::read(writeModel(fixtures::noiseAfterMagic())));
    EXPECT_FALSE(WhisperModelHeader::read("/nonexistent/model.bin"));
}

TEST(WhisperModelHeader, TakesTheWordTimingPresetFromTheShape)
{
    struct Case {
        WhisperModelHeader header;
        std::optional<int> preset;
    };
    // The vocabulary size separates English from multilingual models: 51864 against 51865 or
    // 51866. The two large-v3 shapes differ in their text layers, 32 against 4, and that alone
    // decides between 13 and 14. An unknown shape must give no preset rather than a near one: the
    // last case is tiny with five audio layers instead of four.
    const Case cases[] = {
        {{51865, 1500, 512, 8, 6, 448, 512, 8, 6, 80, 1}, 6},           // base
        {{51864, 1500, 768, 12, 12, 448, 768, 12, 12, 80, 1}, 7},       // small.en
        {{51865, 1500, 1024, 16, 24, 448, 1024, 16, 24, 80, 1}, 10},    // medium
        {{51866, 1500, 1280, 20, 32, 448, 1280, 20, 32, 128, 8}, 13},   // large-v3, q5_0
        {{51866, 1500, 1280, 20, 32, 448, 1280, 20, 4, 128, 1008}, 14}, // large-v3-turbo, q5_0
        {{51865, 1500, 1280, 20, 32, 448, 1280, 20, 32, 80, 1}, std::nullopt}, // large v1/v2: no certain preset
        {{51865, 1500, 384, 6, 5, 448, 384, 6, 4, 80, 1}, std::nullopt},       // no known shape
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.header.alignmentHeadsPreset(), c.preset) << c.header.audioState << "/" << c.header.textLayers;
}

// What follows the vocabulary: tensor records that the library reads until the file ends.
TEST(WhisperModelHeader, RefusesTensorRecordsTheLibraryWouldCrashOn)
{
    namespace f = fixtures;
    const QByteArray vocabulary = f::whisperVocabularyBytes();
    const QByteArray whole = f::wholeWhisperModelBytes();
    ASSERT_TRUE(parses(vocabulary)); // no records: the library's empty test model
    ASSERT_TRUE(parses(whole));
    // Whole models of F32, F16 and Q8_0 weights.
    for (const int32_t fileType : {0, 1, 7}) {
        // Works on a copy, since other tests build their models from the shared field list.
        QList<int32_t> fields = f::smallModelFields;
        fields[10] = fileType;
        EXPECT_TRUE(parses(f::wholeWhisperModelBytes(fields))) << fileType;
    }
    struct Case {
        const char *what;
        QByteArray records;
    };
    // Each record breaks one rule. The data case declares 1 << 20 = 1048576 elements but brings 64
    // bytes, so the size has to be checked against what is left of the file. The last case is
    // shorter than the 12 bytes with which a record begins.
    const Case cases[] = {
        {"200 kB of random bytes", randomBytes(200 * 1024)},
        {"64 dimensions", f::tensorRecord("w", QList<int32_t>(64, 1), QByteArray(4, 'x'))},
        {"no dimension", f::tensorRecord("w", {}, {})},
        {"five dimensions", f::tensorRecord("w", {1, 1, 1, 1, 1}, QByteArray(4, 'x'))},
        {"an extent of zero", f::tensorRecord("w", {4, 0}, {})},
        {"a negative extent", f::tensorRecord("w", {-4}, {})},
        {"an empty name", f::tensorRecord("", {1}, QByteArray(4, 'x'))},
        {"a name of 65 bytes", f::tensorRecord(QByteArray(65, 'n'), {1}, QByteArray(4, 'x'))},
        {"a type ggml does not have", f::tensorRecord("w", {1}, QByteArray(4, 'x'), 99)},
        {"a type no whisper file holds", f::tensorRecord("w", {1}, QByteArray(4, 'x'), 4)},
        {"a row of part of a block", f::tensorRecord("w", {16}, QByteArray(18, 'x'), 2)},
        {"data past the end", f::tensorRecord("w", {1 << 20}, QByteArray(64, 'x'))},
        {"three bytes", QByteArray(3, '\0')},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(parses(vocabulary + c.records)) << c.what;
        // After a whole model all expected tensors are already present, so this also shows that
        // reading goes on to the end of the file and does not stop when the set is complete.
        EXPECT_FALSE(parses(whole + c.records)) << c.what << " after a whole model";
    }
}

namespace {

// The records of the small whole model, each with its bytes.
struct Record {
    QByteArray name;
    QByteArray bytes;
};

// Splits the model by walking its records: three 32-bit numbers (dimensions, name length, type),
// one 32-bit extent per dimension, the name, then the data. With two dimensions the name starts 12
// + 8 = 20 bytes into the record. It expects well-formed input, as it dereferences the tensor type
// unchecked.
QList<Record> smallModelRecords()
{
    const QByteArray whole = fixtures::wholeWhisperModelBytes();
    qsizetype at = fixtures::whisperVocabularyBytes(fixtures::smallModelFields).size();
    QList<Record> records;
    while (at < whole.size()) {
        int32_t head[3];
        std::memcpy(head, whole.constData() + at, sizeof head);
        const auto [dimensions, nameLength, type] = head;
        int64_t elements = 1;
        for (int d = 0; d < dimensions; ++d) {
            int32_t extent;
            std::memcpy(&extent, whole.constData() + at + 12 + 4 * d, 4);
            elements *= extent;
        }
        const qsizetype nameAt = at + 12 + 4 * dimensions;
        const auto t = WhisperTensorLayout::tensorType(type);
        // Quantised types store whole blocks, so elements are first turned into blocks and then
        // into bytes. A type with one element per block and two bytes per block needs 16 bytes for
        // 8 elements.
        const qsizetype end = nameAt + nameLength + elements / t->blockElements * t->blockBytes;
        records.append({whole.mid(nameAt, nameLength), whole.mid(at, end - at)});
        at = end;
    }
    return records;
}

// Writes only the bytes of the records, not their separate names, so a test that renames a tensor
// has to edit the bytes.
QByteArray join(const QList<Record> &records)
{
    QByteArray bytes = fixtures::whisperVocabularyBytes(fixtures::smallModelFields);
    for (const Record &record : records)
        bytes += record.bytes;
    return bytes;
}

} // namespace

// The header fixes which tensors a model holds and their shapes; the library refuses a file
// that lacks one, has one twice, has one it does not know or of another shape.
TEST(WhisperModelHeader, RefusesAModelWhoseTensorsDisagreeWithItsHeader)
{
    const QList<Record> records = smallModelRecords();
    // 11 tensors outside the layers, 15 for the one audio layer and 24 for the one text layer,
    // whose cross-attention adds 9.
    ASSERT_EQ(records.size(), 11 + 15 + 24);
    ASSERT_TRUE(parses(join(records)));
    // Proves that splitting and joining lose nothing, so the changed models below differ from a
    // valid one just where intended.
    EXPECT_EQ(join(records), fixtures::wholeWhisperModelBytes());
    // Every cut between two records but the one after the vocabulary.
    for (qsizetype kept = 1; kept < records.size(); ++kept)
        EXPECT_FALSE(parses(join(records.mid(0, kept)))) << "cut after " << records[kept - 1].name.constData();

    QList<Record> removed = records;
    removed.removeAt(20);
    QList<Record> duplicated = records;
    duplicated.insert(21, records[20]);
    QList<Record> swapped = records; // one record in place of another of the same size
    // The number of records and the file size stay right, so only a check by name finds that one
    // tensor is missing and another comes twice.
    swapped[3] = records[1];
    QList<Record> unknown = records;
    // "enkoder" is as long as "encoder", so the name length stored in the record stays correct and
    // the name itself is the cause of the refusal.
    unknown[5].bytes.replace(unknown[5].name, QByteArray(unknown[5].name).replace("encoder", "enkoder"));
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    QList<Case> cases{{"a record removed", join(removed)},
                      {"a record twice", join(duplicated)},
                      {"a record in another's place", join(swapped)},
                      {"a name the library does not know", join(unknown)}};
    // Header fields the tensors disagree with.
    const std::pair<int, int32_t> fields[] = {{1, 1501}, {5, 447}, {0, 51865}, {4, 2}, {8, 2}, {10, 0}};
    for (const auto &[field, value] : fields) {
        QByteArray bytes = join(records);
        setField(bytes, field, value);
        cases.append({"a header field against the tensors", bytes});
    }
    for (const Case &c : cases)
        EXPECT_FALSE(parses(c.bytes)) << c.what;
}

// Cut anywhere but after the vocabulary, a whole model is refused: inside a record the record
// runs past the end, between two the tensors after the cut are missing.
TEST(WhisperModelHeader, TellsEveryTruncation)
{
    const QList<Record> records = smallModelRecords();
    const QByteArray whole = join(records);
    const qsizetype vocabularyEnd = fixtures::whisperVocabularyBytes(fixtures::smallModelFields).size();
    QList<qsizetype> lengths;
    // Tries each length through the header and vocabulary and 200 bytes into the records. Beyond
    // that, only lengths near the borders of records are tried, which keeps the number of parses
    // small.
    for (qsizetype length = 0; length < vocabularyEnd + 200; ++length)
        lengths.append(length);
    qsizetype boundary = vocabularyEnd;
    for (const Record &record : records) {
        boundary += record.bytes.size();
        // 24 bytes either side reach the end of one record's data and the 12 leading bytes of the
        // next record. The upper bound leaves out the full length, which would parse and break the
        // expectation below.
        for (qsizetype d = -24; d <= 24; ++d)
            if (boundary + d > vocabularyEnd + 200 && boundary + d < whole.size())
                lengths.append(boundary + d);
    }
    for (const qsizetype length : lengths)
        EXPECT_EQ(parses(whole.left(length)), length == vocabularyEnd) << length << " of " << whole.size();
}

TEST(WhisperModelHeader, RefusesTheTinyModelFollowedByRandomBytes)
{
    PELKO_SKIP_WITHOUT_SPEECH_FIXTURES(folder);
    const QByteArray tiny = readAll(folder + "/for-tests-ggml-tiny.bin");
    EXPECT_TRUE(parses(tiny));
    // The real model in front is intact, as the check above shows, so the refusal must come from
    // the bytes after it.
    const QString damaged = writeModel(tiny + randomBytes(200 * 1024));
    EXPECT_FALSE(WhisperModelHeader::read(damaged));
    EXPECT_FALSE(ModelFileFormat::isUsableModelFile(damaged, SpeechModel::Engine::Whisper));
}
