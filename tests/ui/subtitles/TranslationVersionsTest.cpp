/*
 * Pins down which version of a translated subtitle gets written when it is translated again. The
 * variant rule is tested first, as a table: settings that match an existing version reuse its
 * variant, and other settings get a new name. The tests after it check the pipeline steps built on
 * such choices, for an outdated track and for a redo with settings picked by the user, and last
 * the note shown before a redo. Each case builds its tracks in memory with one shared helper and
 * one fixed set of defaults, so no case depends on another.
 */
#include "TranslationVersions.h"

#include <gtest/gtest.h>

using namespace pelko;
using P = LLMProviderID;

namespace {

// Settings of a user whose active provider is DeepSeek, configured with "deepseek-chat".
TranslationDefaults defaults()
{
    // The first provider is the active one and the second is used when no active one is set. The
    // lambda answers qwen-max for everything but DeepSeek, OpenAI included, so a gpt model in a
    // result cannot have come from these defaults.
    return {P::DeepSeek, P::Qwen, [](LLMProviderID provider) {
                return provider == P::DeepSeek ? QStringLiteral("deepseek-chat") : QStringLiteral("qwen-max");
            }};
}

SubtitleTrack translation(const char *code, std::optional<QString> variant, std::optional<QString> provider,
                          std::optional<QString> model, std::optional<bool> fullContext = {})
{
    SubtitleTrack track;
    track.languageCode = QString::fromUtf8(code);
    track.variant = std::move(variant);
    track.origin = SubtitleOrigin::Translated;
    // With all three empty the track keeps no source at all, which stands for a translation with
    // nothing recorded. The test is for presence, so a fullContext of false still creates a
    // source.
    if (provider || model || fullContext) {
        SubtitleSource source;
        source.provider = std::move(provider);
        source.model = std::move(model);
        source.fullContext = fullContext;
        track.source = source;
    }
    // Reads the variant from the track because the parameter has already been moved from.
    track.fileName = SubtitleTrack::makeFileName(track.languageCode, track.variant);
    return track;
}

const std::optional<QString> none;
const QString openai = QStringLiteral("openai");

struct VariantCase {
    const char *what;
    QList<SubtitleTrack> tracks; // the first is the one redone
    P provider;
    QString model;
    // Expected result; nullopt means the version without a variant name.
    std::optional<QString> variant;
};

class VersionRule : public ::testing::TestWithParam<VariantCase> {};

TEST_P(VersionRule, ReplacesTheSameSettingsAndKeepsOtherVersions)
{
    const VariantCase &c = GetParam();
    // The redone track is also in the list, so its own name counts among the existing ones.
    EXPECT_EQ(translationVariant(c.tracks.first(), c.provider, c.model, c.tracks, defaults()), c.variant) << c.what;
}

// Names join provider and model, and characters such as a space, colon or slash become a hyphen.
// For "a/b" the base openai-a-b is held by "a b" and openai-a-b-2 by "a:b", so the result ends in
// -3. Matching is on the recorded model, not the name: "GPT-4o.1" is a different model from
// "gpt-4o.1" although it occupies that name. Only tracks of the same language take names, so the
// ko track does not push the ja one to -2.
INSTANTIATE_TEST_SUITE_P(, VersionRule, ::testing::Values(
    VariantCase{"same provider and model: its own variant", {translation("ja", none, openai, QString("gpt-4o"))},
                P::OpenAI, "gpt-4o", none},
    VariantCase{"nothing recorded counts as the configured settings", {translation("ja", none, none, none)},
                P::DeepSeek, "deepseek-chat", none},
    VariantCase{"another model: a new version", {translation("ja", none, openai, QString("gpt-4o"))},
                P::OpenAI, "gpt-4o-mini", QString("openai-gpt-4o-mini")},
    VariantCase{"another version made so: its variant",
                {translation("ja", none, openai, QString("gpt-4o")), translation("ja", QString("qwen-qwen-max"), QString("qwen"), QString("qwen-max"))},
                P::Qwen, "qwen-max", QString("qwen-qwen-max")},
    VariantCase{"a version of another language does not count",
                {translation("ja", none, openai, QString("gpt-4o")), translation("ko", QString("qwen-qwen-max"), QString("qwen"), QString("qwen-max"))},
                P::Qwen, "qwen-max", QString("qwen-qwen-max")},
    VariantCase{"a name that folds onto another version gets a number",
                {translation("ja", none, openai, QString("gpt-4o")), translation("ja", QString("openai-gpt-4o.1"), openai, QString("GPT-4o.1"))},
                P::OpenAI, "gpt-4o.1", QString("openai-gpt-4o.1-2")},
    VariantCase{"numbers count up past every taken one",
                {translation("ja", QString("openai-a-b"), openai, QString("a b")), translation("ja", QString("openai-a-b-2"), openai, QString("a:b"))},
                P::OpenAI, "a/b", QString("openai-a-b-3")}));

TEST(OutdatedRetranslation, UsesTheRecordedSettingsIntoTheSameVersion)
{
    const SubtitleTrack outdated = translation("ja", QString("openai-gpt-4o"), openai, QString("gpt-4o"), true);
    // The unnamed qwen version comes first, so picking the target by position instead of by the
    // outdated track would fail here.
    const QList<SubtitleTrack> tracks{translation("ja", none, QString("qwen"), QString("qwen-max")), outdated};
    const QList<PipelineStep> steps = retranslateOutdatedSteps(outdated, tracks, defaults());
    TranslateOptions options;
    options.fullContext = true;
    options.model = QStringLiteral("gpt-4o");
    options.variant = QStringLiteral("openai-gpt-4o");
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0], PipelineStep(steps::Translate{QStringLiteral("ja"), P::OpenAI, options}));
}

// The recorded "OpenAI" is not recognized because the known spelling is lowercase. Its model
// gpt-4o is dropped along with it, giving DeepSeek with deepseek-chat rather than a mixed pair.
TEST(OutdatedRetranslation, FallsBackToTheActiveProviderThenTheStoredOne)
{
    // An unknown provider text: the active provider and its model; no full-context choice, so
    // the pipeline applies the setting.
    const SubtitleTrack unknown = translation("ja", none, QString("OpenAI"), QString("gpt-4o"));
    const QList<PipelineStep> active = retranslateOutdatedSteps(unknown, {unknown}, defaults());
    ASSERT_EQ(active.size(), 1);
    const auto *step = stepAs<steps::Translate>(active[0]);
    // stepAs yields a pointer, so the test must stop here on null before the fields are read.
    ASSERT_TRUE(step);
    EXPECT_EQ(step->provider, P::DeepSeek);
    EXPECT_EQ(step->options.model, QStringLiteral("deepseek-chat"));
    EXPECT_EQ(step->options.fullContext, std::nullopt);
    EXPECT_FALSE(step->options.fresh);

    TranslationDefaults noActive = defaults();
    noActive.activeProvider.reset();
    const SubtitleTrack bare = translation("ja", none, none, none);
    const QList<PipelineStep> fallback = retranslateOutdatedSteps(bare, {bare}, noActive);
    const auto *stored = stepAs<steps::Translate>(fallback[0]);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->provider, P::Qwen);
    EXPECT_EQ(stored->options.model, QStringLiteral("qwen-max"));
}

// The track records full context as true while the call passes false, so the result shows that the
// choice overrides the record. Unlike the outdated case, the step is marked fresh.
TEST(TranslateAgain, IsAFreshTranslationWithThePanelsChoices)
{
    const SubtitleTrack track = translation("ja", none, openai, QString("gpt-4o"), true);
    const QList<PipelineStep> redo = translateAgainSteps(track, P::OpenAI, "gpt-4o-mini", false, {track}, defaults());
    ASSERT_EQ(redo.size(), 1);
    const auto *step = stepAs<steps::Translate>(redo[0]);
    ASSERT_TRUE(step);
    // An unset optional does not equal false, so this also proves that the choice was passed on
    // explicitly.
    EXPECT_EQ(step->options.fullContext, false);
    EXPECT_EQ(step->options.model, QStringLiteral("gpt-4o-mini"));
    EXPECT_EQ(step->options.variant, QStringLiteral("openai-gpt-4o-mini"));
    EXPECT_TRUE(step->options.fresh);
}

struct NoteCase {
    const char *what;
    // Provider and model picked for the redo; nullopt while nothing is picked.
    std::optional<std::pair<LLMProviderID, QString>> choice;
    QString note;
};

class RedoNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(RedoNote, SaysWhichVersionTheRedoReplaces)
{
    const NoteCase &c = GetParam();
    const SubtitleTrack track = translation("ja", none, openai, QString("gpt-4o"));
    const QList<SubtitleTrack> versions{track, translation("ja", QString("qwen-qwen-max"), QString("qwen"), QString("qwen-max"))};
    EXPECT_EQ(translateAgainNote(track, c.choice, versions, defaults()), c.note) << c.what;
}

// No choice and the track's own settings share one text, since both leave the other versions
// alone. Qwen with qwen-max matches the second version, so the note warns that it will be
// replaced, while gpt-4o-mini matches neither and is announced as an additional version.
INSTANTIATE_TEST_SUITE_P(, RedoNote, ::testing::Values(
    NoteCase{"nothing chosen", std::nullopt, QStringLiteral("只重译这一条，原文和其他译文不变。")},
    NoteCase{"same settings", std::pair{P::OpenAI, QStringLiteral("gpt-4o")}, QStringLiteral("只重译这一条，原文和其他译文不变。")},
    NoteCase{"another version's settings", std::pair{P::Qwen, QStringLiteral("qwen-max")}, QStringLiteral("会替换用 qwen-max 翻译的那一版。")},
    NoteCase{"new settings", std::pair{P::OpenAI, QStringLiteral("gpt-4o-mini")}, QStringLiteral("换了模型会另存一版，两版都能选。")}));

} // namespace
