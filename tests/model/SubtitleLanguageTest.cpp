/*
 * Checks the naming of subtitle languages and of the tracks that use them. A code is looked up
 * first among built-in languages and otherwise named through ICU, with the code itself as the last
 * resort. Tracks build on those names, adding a variant to tell apart translations into the same
 * language, and derive their ids, file names and labels from the parts.
 */
#include "model/SubtitleLanguage.h"
#include "model/SubtitleTrack.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(SubtitleLanguage, FindsBuiltInsWithoutRegardToCase)
{
    for (const char *code : {"en", "EN", "En"})
        EXPECT_EQ(SubtitleLanguage::forCode(code).code, "en") << code;
    EXPECT_EQ(SubtitleLanguage::forCode("ZH-HANS").name, "简体中文");
    // Plain "zh" can be looked up but is absent from all(), which the loop below confirms.
    const SubtitleLanguage chinese = SubtitleLanguage::forCode("zh");
    EXPECT_EQ(chinese.name, "中文");
    EXPECT_EQ(chinese.englishName, "Chinese");
    EXPECT_EQ(SubtitleLanguage::all().size(), 11);
    for (const SubtitleLanguage &language : SubtitleLanguage::all())
        EXPECT_NE(language.code, "zh");
    // List positions are fixed here, so inserting or reordering a language breaks these lines.
    EXPECT_EQ(SubtitleLanguage::all().at(1).badge, "繁");
    EXPECT_EQ(SubtitleLanguage::all().at(4).shortName, "韩文");
}

TEST(SubtitleLanguage, OtherCodesTakeTheirNamesFromICU)
{
    // A regional code keeps its own spelling, while the badge comes from the base part in
    // capitals. With no separate short name, the full name serves as both.
    const SubtitleLanguage us = SubtitleLanguage::forCode("en-US");
    EXPECT_EQ(us.code, "en-US");
    EXPECT_EQ(us.badge, "EN");
    EXPECT_EQ(us.englishName, "English (United States)");
    EXPECT_EQ(us.name, "英语（美国）");
    EXPECT_EQ(us.shortName, us.name);
    EXPECT_EQ(SubtitleLanguage::forCode("uk").englishName, "Ukrainian");

    // Codes ICU does not know keep the code as their names.
    for (const char *unknown : {"x", "qqq", "xx-YY", "not a code", "-en"}) {
        // Malformed codes must pass through unchanged too, without failing.
        const SubtitleLanguage language = SubtitleLanguage::forCode(unknown);
        EXPECT_EQ(language.name, unknown);
        EXPECT_EQ(language.englishName, unknown);
    }
    EXPECT_EQ(SubtitleLanguage::forCode("x").badge, "X");
    const SubtitleLanguage empty = SubtitleLanguage::forCode("");
    EXPECT_EQ(empty.code, "");
    EXPECT_EQ(empty.badge, "");
}

TEST(SubtitleLanguage, BaseCodesAndMatching)
{
    // The base is the first non-empty part between hyphens, in lower case, so "-en" gives "en". A
    // code made only of hyphens has no such part and is returned whole.
    EXPECT_EQ(SubtitleLanguage::baseCodeOf("zh-Hant"), "zh");
    EXPECT_EQ(SubtitleLanguage::baseCodeOf("pt-BR"), "pt");
    EXPECT_EQ(SubtitleLanguage::baseCodeOf("EN"), "en");
    EXPECT_EQ(SubtitleLanguage::baseCodeOf("-en"), "en");
    EXPECT_EQ(SubtitleLanguage::baseCodeOf("---"), "---");
    // Only base codes are compared, so script, region and case do not matter.
    EXPECT_TRUE(SubtitleLanguage::forCode("zh-Hans").matches("zh-Hant"));
    EXPECT_TRUE(SubtitleLanguage::forCode("en").matches("EN-gb"));
    EXPECT_FALSE(SubtitleLanguage::forCode("pt").matches("es"));
}

TEST(SubtitleTrack, IdentifiersFileNamesAndVariants)
{
    // The variant follows # in an id but a dot in a file name, and both marks disappear when there
    // is none.
    EXPECT_EQ(SubtitleTrack::makeID("en", std::nullopt), "en");
    EXPECT_EQ(SubtitleTrack::makeID("zh-Hans", QString("openai-gpt-4o")), "zh-Hans#openai-gpt-4o");
    EXPECT_EQ(SubtitleTrack::makeFileName("en", std::nullopt), "video.en.srt");
    EXPECT_EQ(SubtitleTrack::makeFileName("zh-Hans", QString("openai-gpt-4o")), "video.zh-Hans.openai-gpt-4o.srt");
    // Provider and model are lowercased and joined by a hyphen. Other characters each become a
    // hyphen, though digits, dots and hyphens stay: four Chinese characters plus the joint give
    // five hyphens.
    EXPECT_EQ(SubtitleTrack::makeVariant("OpenAI", "GPT-4o mini"), "openai-gpt-4o-mini");
    EXPECT_EQ(SubtitleTrack::makeVariant("p", "a/b:c_d"), "p-a-b-c-d");
    EXPECT_EQ(SubtitleTrack::makeVariant("p", ""), "p-");
    EXPECT_EQ(SubtitleTrack::makeVariant("p", "通义千问"), "p-----");
    EXPECT_EQ(SubtitleTrack::makeVariant("p", "qwen2.5-7b"), "p-qwen2.5-7b");
    // The accented letter and the emoji with its skin tone are two code points each but count
    // once, so two hyphens follow the joint.
    EXPECT_EQ(SubtitleTrack::makeVariant("p", "e\u0301👍🏽"), "p---") << "one hyphen per perceived character";
}

TEST(SubtitleTrack, LabelsAndOrigins)
{
    // The initializer is positional, so a field added or moved in SubtitleTrack or SubtitleSource
    // shifts these values.
    SubtitleTrack translated{"zh-Hans", QString("openai-gpt-4o"), false, "f", 1, {}, SubtitleSource{{}, {}, {}, QString("openai"), QString("gpt-4o"), true}, {}, {}, {}};
    EXPECT_EQ(translated.displayName(), "简体中文 · gpt-4o");
    EXPECT_EQ(translated.shortDisplayName(), "中文 · gpt-4o");
    // Without a source the label falls back from the model name to the variant.
    translated.source.reset();
    EXPECT_EQ(translated.displayName(), "简体中文 · openai-gpt-4o");
    // No origin was set, so it is derived from isOriginal: false means translated, true means
    // recognized.
    EXPECT_EQ(translated.effectiveOrigin(), SubtitleOrigin::Translated);
    EXPECT_EQ(translated.originLabel(), "AI 翻译");

    SubtitleTrack original{"en", {}, true, "video.en.srt", 1, {}, {}, {}, {}, {}};
    EXPECT_EQ(original.displayName(), "English");
    EXPECT_EQ(original.effectiveOrigin(), SubtitleOrigin::Recognized);
    EXPECT_EQ(original.originLabel(), "原声 · 语音识别");
    original.origin = SubtitleOrigin::Platform;
    EXPECT_EQ(original.originLabel(), "原声 · 视频自带");
    // The label's original-sound prefix depends on isOriginal, separately from the origin.
    original.isOriginal = false;
    EXPECT_EQ(original.originLabel(), "视频自带");
}
