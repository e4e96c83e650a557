#include "speech/ModelFileFormat.h"
#include "speech/WhisperModelHeader.h"

#include "support/SpeechModelFixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>

using namespace pelko;
namespace fixtures = pelko::test::SpeechModelFixtures;

namespace {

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
    std::memcpy(bytes.data() + 4 + 4 * index, &value, 4);
}

} // namespace

TEST(WhisperModelHeader, ReadsTheVocabularyOnlyTinyModels)
{
    PELKO_SKIP_WITHOUT_SPEECH_FIXTURES(folder);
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
                          {"an audio state beside another text state", 2, 768}, {"a text context of one", 5, 1}};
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
    const QByteArray f32 = f::tensorRecord("encoder.conv1.bias", {8}, QByteArray(8 * 4, '\1'));
    ASSERT_TRUE(parses(vocabulary)); // no records: the library's empty test model
    ASSERT_TRUE(parses(vocabulary + f32));
    struct Case {
        const char *what;
        QByteArray records;
        bool sound;
    };
    const Case cases[] = {
        {"F16, Q8_0 and Q4_K records",
         f::tensorRecord("a", {4, 2}, QByteArray(16, 'x'), 1) + f::tensorRecord("b", {32}, QByteArray(34, 'x'), 8)
             + f::tensorRecord("c", {256, 1, 1, 2}, QByteArray(288, 'x'), 12),
         true},
        {"200 kB of random bytes", f32 + randomBytes(200 * 1024), false},
        {"64 dimensions", f::tensorRecord("w", QList<int32_t>(64, 1), QByteArray(4, 'x')), false},
        {"no dimension", f::tensorRecord("w", {}, {}), false},
        {"five dimensions", f::tensorRecord("w", {1, 1, 1, 1, 1}, QByteArray(4, 'x')), false},
        {"an extent of zero", f::tensorRecord("w", {4, 0}, {}), false},
        {"a negative extent", f::tensorRecord("w", {-4}, {}), false},
        {"an empty name", f::tensorRecord("", {1}, QByteArray(4, 'x')), false},
        {"a name of 65 bytes", f::tensorRecord(QByteArray(65, 'n'), {1}, QByteArray(4, 'x')), false},
        {"a type ggml does not have", f::tensorRecord("w", {1}, QByteArray(4, 'x'), 99), false},
        {"a type no whisper file holds", f::tensorRecord("w", {1}, QByteArray(4, 'x'), 4), false},
        {"a row of part of a block", f::tensorRecord("w", {16}, QByteArray(18, 'x'), 2), false},
        {"data past the end", f::tensorRecord("w", {1 << 20}, QByteArray(64, 'x')), false},
        {"bytes after the last record", f32 + QByteArray(3, '\0'), false},
        {"a second record cut short", f32 + f::tensorRecord("w", {8}, QByteArray(31, 'x')), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parses(vocabulary + c.records), c.sound) << c.what;
}

// A cut between two records leaves a file of fewer tensors, which the library refuses by
// itself; every other cut leaves a record that runs past the end.
TEST(WhisperModelHeader, TellsEveryTruncationInsideARecord)
{
    const QByteArray first = fixtures::whisperModelBytes(QByteArray(40, 'w'));
    const QByteArray whole = first + fixtures::tensorRecord("decoder.ln.weight", {64}, QByteArray(34 * 2, 'q'), 8);
    ASSERT_TRUE(parses(whole));
    const QList<qsizetype> betweenRecords{fixtures::whisperVocabularyBytes().size(), first.size()};
    for (qsizetype length = 0; length < whole.size(); ++length)
        EXPECT_EQ(parses(whole.left(length)), betweenRecords.contains(length)) << length << " of " << whole.size();
}

TEST(WhisperModelHeader, RefusesTheTinyModelFollowedByRandomBytes)
{
    PELKO_SKIP_WITHOUT_SPEECH_FIXTURES(folder);
    const QByteArray tiny = readAll(folder + "/for-tests-ggml-tiny.bin");
    EXPECT_TRUE(parses(tiny));
    const QString damaged = writeModel(tiny + randomBytes(200 * 1024));
    EXPECT_FALSE(WhisperModelHeader::read(damaged));
    EXPECT_FALSE(ModelFileFormat::isUsableModelFile(damaged, SpeechModel::Engine::Whisper));
}
