/*
 * Checks that stage ids and their texts convert into each other without loss. A parameterised
 * table pairs ids with their exact texts in both directions, and the plain tests cover texts that
 * must be rejected, the stages a real PipelineJob builds from its steps, and the equality of
 * translation ids.
 */
#include "pipeline/PipelineJob.h"
#include "pipeline/StageID.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

struct StageText {
    StageID id;
    const char *text;
};

class StageIDText : public ::testing::TestWithParam<StageText> {};

} // namespace

// The texts pelkoctl prints and scripts match on: each stage reads back as itself.
TEST_P(StageIDText, IsExchangedAsItsTextAndReadBack)
{
    const auto &c = GetParam();
    EXPECT_EQ(c.id.rawValue(), QString::fromUtf8(c.text));
    EXPECT_EQ(StageID::parse(QString::fromUtf8(c.text)), c.id) << c.text;
}

// A translation's text is "translate-" followed by the track id unchanged. An id that already
// starts with that prefix therefore carries it twice, and an empty id still reads back as a
// translation.
INSTANTIATE_TEST_SUITE_P(EveryKind, StageIDText, ::testing::Values(
    StageText{StageKind::Parse, "parse"},
    StageText{StageKind::Video, "video"},
    StageText{StageKind::Audio, "audio"},
    StageText{StageKind::Process, "process"},
    StageText{StageKind::Transcribe, "transcribe"},
    StageText{StageKind::Render, "render"},
    StageText{StageID::translation("zh-Hans"), "translate-zh-Hans"},
    StageText{StageID::translation("zh-Hans#openai-gpt"), "translate-zh-Hans#openai-gpt"},
    StageText{StageID::translation("translate-ja"), "translate-translate-ja"},
    StageText{StageID::translation(""), "translate-"}));

TEST(StageID, OtherTextsAreNoStage)
{
    // Matching is exact: case and surrounding spaces count, "translate" without its hyphen is no
    // stage, and a transcription takes no language suffix.
    for (const char *text : {"", "translate", "Video", " video", "video ", "transcribe-en", "nothing"})
        EXPECT_EQ(StageID::parse(QString::fromUtf8(text)), std::nullopt) << text;
}

TEST(StageID, EveryStageAJobMakesReadsBack)
{
    TranslateOptions variant;
    variant.variant = "openai-gpt";
    DownloadRequest audioOnly;
    audioOnly.quality = DownloadQuality::AudioOnly;
    // The two downloads differ in quality, and the translation carries a variant, so ids with more
    // than a bare language are read back too.
    const PipelineJob job("t", {steps::Download{DownloadRequest{}}, steps::Download{audioOnly}, steps::Transcribe{"en", {}, {}},
                                steps::Translate{"zh-Hans", LLMProviderID::OpenAI, variant}, steps::Render{},
                                steps::DownloadVideo{}});
    for (const JobStage &stage : job.stages())
        EXPECT_EQ(StageID::parse(stage.id.rawValue()), stage.id) << stage.id.rawValue().toStdString();
}

TEST(StageID, TranslationsOfDifferentTracksAreDifferentStages)
{
    EXPECT_NE(StageID::translation("ja"), StageID::translation("zh-Hans"));
    // The bare kind names no track, so it must not stand for the translation of one.
    EXPECT_NE(StageID(StageKind::Translate), StageID::translation("ja"));
    EXPECT_EQ(StageID::translation("ja"), StageID::translation("ja"));
    EXPECT_TRUE(PipelineJob::downloadStageIDs().contains(StageKind::Audio));
    EXPECT_FALSE(PipelineJob::downloadStageIDs().contains(StageKind::Parse));
}
