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
                          {"mel bands", 9, 81},             {"negative layers", 3, -4}};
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
