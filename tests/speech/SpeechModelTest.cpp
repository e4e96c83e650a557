/*
 * Pins down the catalogue of speech models, the download URLs built from it and the language
 * codes. The first test fixes the order of the entries, and later tests rely on it when they pick
 * models by position: 0 to 6 are the Whisper models, 7 and 8 the MOSS ones. A lookup by unknown
 * identifier gives an empty result, while the variant with a default falls back to the default
 * model.
 */
#include "speech/SpeechModel.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(SpeechModelCatalogue, HoldsNineEntriesInOrderWithTheDefault)
{
    QStringList ids;
    for (const SpeechModel &model : SpeechModel::all())
        ids.append(model.id);
    EXPECT_EQ(ids, QStringList({"tiny", "base", "small", "medium", "large-v3-turbo-q5_0", "large-v3-turbo",
                                "large-v3", "moss-q5_k_m", "moss-q8_0"}));
    EXPECT_EQ(SpeechModel::defaultModel().id, QStringLiteral("large-v3-turbo-q5_0"));
    EXPECT_EQ(SpeechModel::all().at(0).fileName(), QStringLiteral("ggml-tiny.bin"));
    EXPECT_EQ(SpeechModel::all().at(8).fileName(), QStringLiteral("MOSS-Transcribe-Diarize-Q8_0.gguf"));
    // 3095033483 is larger than 2147483647, so the size needs a 64-bit type from the catalogue
    // through to this literal.
    EXPECT_EQ(SpeechModel::all().at(6).sizeBytes, 3095033483LL);
}

TEST(SpeechModelCatalogue, LooksUpByExactIdentifierAndEngine)
{
    EXPECT_FALSE(SpeechModel::model("Tiny"));
    // The catalogue has "large-v3" and "large-v3-turbo-q5_0", so a lookup by prefix or by parts
    // would wrongly find something here.
    EXPECT_FALSE(SpeechModel::model("large-v3-q5_0"));
    EXPECT_FALSE(SpeechModel::model(""));
    // Must be an ASSERT, because the next line dereferences the result.
    ASSERT_TRUE(SpeechModel::model("moss-q8_0"));
    EXPECT_EQ(*SpeechModel::model("moss-q8_0"), SpeechModel::all().at(8));
    EXPECT_EQ(SpeechModel::modelOrDefault("nope").id, SpeechModel::defaultModel().id);

    const QList<SpeechModel> moss = SpeechModel::models(SpeechModel::Engine::Moss);
    ASSERT_EQ(moss.size(), 2);
    EXPECT_EQ(moss[0].id, QStringLiteral("moss-q5_k_m"));
    EXPECT_EQ(SpeechModel::models(SpeechModel::Engine::Whisper), SpeechModel::all().mid(0, 7));

    EXPECT_EQ(parseRaw<SpeechModel::Engine>("whisper"), SpeechModel::Engine::Whisper);
    EXPECT_EQ(parseRaw<SpeechModel::Engine>("moss"), SpeechModel::Engine::Moss);
    EXPECT_FALSE(parseRaw<SpeechModel::Engine>("Whisper"));
    EXPECT_FALSE(parseRaw<SpeechModel::Engine>(""));
}

TEST(SpeechModelCatalogue, EqualityCoversTheSummary)
{
    SpeechModel other = SpeechModel::all().at(0);
    other.summary = "something else";
    EXPECT_NE(other, SpeechModel::all().at(0));
}

TEST(SpeechModelDownloadURL, TrimsSlashesAndSpacesOfTheEndpointOnly)
{
    const SpeechModel &model = SpeechModel::defaultModel();
    // Slashes and spaces go from both ends of the endpoint, even a slash before the scheme, while
    // its own path "/base/path" stays in front of the repository path.
    const QUrl expected("https://hf-mirror.com/base/path/ggerganov/whisper.cpp/resolve/main/ggml-large-v3-turbo-q5_0.bin");
    for (const char *endpoint : {"https://hf-mirror.com/base/path", "https://hf-mirror.com/base/path///",
                                 "  https://hf-mirror.com/base/path/ ", "/https://hf-mirror.com/base/path"})
        EXPECT_EQ(model.downloadURL(endpoint), expected) << endpoint;

    EXPECT_EQ(SpeechModel::all().at(7).downloadURL("https://huggingface.co"),
              QUrl("https://huggingface.co/OpenMOSS/MOSS-Transcribe-Diarize-gguf/resolve/main/"
                   "MOSS-Transcribe-Diarize-Q5_K_M.gguf"));
    EXPECT_FALSE(model.downloadURL(""));
    EXPECT_FALSE(model.downloadURL("not a url at all"));
}

TEST(SpeechModelLanguages, OffersElevenCodesStartingWithAuto)
{
    const auto &languages = SpeechModel::languages();
    // Stops the test on a wrong size, since first() and last() need a list that is not empty.
    ASSERT_EQ(languages.size(), 11);
    EXPECT_EQ(languages.first().code, QStringLiteral("auto"));
    EXPECT_EQ(languages.last().code, QStringLiteral("it"));
}
