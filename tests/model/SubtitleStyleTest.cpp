/*
 * Covers subtitle appearance from stored JSON to layout. Decoding accepts a nested form and
 * older-looking flat keys, fills gaps with defaults and infers a preset, while encoding writes
 * only the nested form. Presets can then be applied over a style without losing changed values.
 * The remaining tests order the two lines of a cue, bound the margin, map font names to installed
 * ones and read hex colours.
 */
#include "model/HexColor.h"
#include "model/SubtitleStyle.h"

#include "common/RecordJson.h"

#include <gtest/gtest.h>

using namespace pelko;
using Style = SubtitleStyle;

namespace {

// Takes the same route as stored data, so both malformed JSON values and wrong types surface as
// RecordJsonError.
Style decode(const char *json) { return Style::fromJson(RecordJson::decode(json)); }

} // namespace

TEST(SubtitleStyle, DefaultIsTheOutlinedPreset)
{
    EXPECT_EQ(Style(), Style::forPreset(Style::Preset::Outlined));
    const Style large = Style::forPreset(Style::Preset::Large);
    EXPECT_EQ(large.translation, (Style::Line{"Hiragino Sans GB", 84, "#F7D154", true}));
    EXPECT_EQ(large.original, (Style::Line{"Hiragino Sans GB", 48, "#D8D8D8", true}));
    EXPECT_EQ(Style::forPreset(Style::Preset::Boxed).background, Style::Background::Box);
}

TEST(SubtitleStyle, DecodesStoredFormsAndInfersThePreset)
{
    // A stored preset name is kept but does not bring its sizes: the translation stays at the
    // default 62, not the preset's 84.
    Style onlyPreset = decode(R"({"preset": "large"})");
    EXPECT_EQ(onlyPreset.translation.size, 62);
    EXPECT_FALSE(onlyPreset.translation.isBold);
    EXPECT_EQ(onlyPreset.preset, Style::Preset::Large);

    EXPECT_EQ(decode("{}"), Style());

    // Flat isBold and fontName apply to both lines, but primarySize sets the translation only.
    // Bold text makes the inferred preset Large.
    const Style flatBold = decode(R"({"isBold": true, "fontName": "PingFang SC", "primarySize": 70})");
    EXPECT_TRUE(flatBold.translation.isBold && flatBold.original.isBold);
    EXPECT_EQ(flatBold.translation.fontName, "PingFang SC");
    EXPECT_EQ(flatBold.original.fontName, "PingFang SC");
    EXPECT_EQ(flatBold.translation.size, 70);
    EXPECT_EQ(flatBold.preset, Style::Preset::Large);
    // A box background outweighs bold when the preset is inferred.
    EXPECT_EQ(decode(R"({"isBold": true, "background": "box"})").preset, Style::Preset::Boxed);

    // A translation line without isBold falls back to the flat keys even with a full original.
    const Style partial = decode(R"({"translation": {"fontName": "A", "size": 90, "color": "#000000"},
        "original": {"fontName": "B", "size": 30, "color": "#111111", "isBold": true}})");
    // Neither nested line is used, so size 90 and 30 are both ignored and, with no flat keys
    // present, the defaults remain.
    EXPECT_EQ(partial.translation, Style().translation);
    EXPECT_EQ(partial.original, Style().original);

    // An unknown background word falls back to the outline, whereas a string in place of a number
    // throws.
    EXPECT_EQ(decode(R"({"background": "shadow", "arrangement": 3})").background, Style::Background::Outline);
    EXPECT_THROW(decode(R"({"marginVertical": "56"})"), RecordJsonError);
    EXPECT_THROW(decode(R"({"primarySize": "62"})"), RecordJsonError);
    EXPECT_THROW(Style::fromJson(QJsonValue(3)), RecordJsonError);
}

TEST(SubtitleStyle, EncodesTheNestedFormAndReadsItBack)
{
    Style style = Style::forPreset(Style::Preset::Boxed);
    style.arrangement = Style::Arrangement::OriginalAbove;
    style.original.color = "#123456";
    const QJsonObject object = style.toJson();
    // QJsonObject keeps its keys sorted, so this checks the exact set of keys, not the order they
    // were added.
    EXPECT_EQ(object.keys(), QStringList({"arrangement", "background", "marginVertical", "original", "preset", "translation"}));
    EXPECT_EQ(object["arrangement"].toString(), "originalAbove");
    EXPECT_EQ(Style::fromJson(object), style);
    // An unset preset is left out of the object instead of being written as null.
    style.preset.reset();
    EXPECT_FALSE(style.toJson().contains("preset"));
}

TEST(SubtitleStyle, ApplyingAPresetKeepsTheUsersChanges)
{
    Style style;
    style.applyPreset(Style::Preset::Large);
    EXPECT_EQ(style.translation, Style::forPreset(Style::Preset::Large).translation);
    EXPECT_EQ(style.original, Style::forPreset(Style::Preset::Large).original);
    style.applyPreset(Style::Preset::Outlined);
    // Going to Large and back must leave no trace, so untouched values are replaced and not
    // rescaled with rounding.
    EXPECT_EQ(style, Style());

    Style sized;
    sized.translation.size = 100;
    sized.translation.color = "#ffffff";
    sized.marginVertical = 80;
    sized.applyPreset(Style::Preset::Large);
    // A changed size keeps its ratio to the old preset: 100 × 84 / 62 is 135.48, giving 135. The
    // changed colour and margin stay as they are.
    EXPECT_EQ(sized.translation.size, 135);
    EXPECT_EQ(sized.translation.color, "#ffffff");
    EXPECT_EQ(sized.marginVertical, 80);
    EXPECT_EQ(sized.preset, Style::Preset::Large);

    Style small = Style::forPreset(Style::Preset::Large);
    small.translation.size = 30;
    small.applyPreset(Style::Preset::Outlined);
    // 30 × 62 / 84 is about 22.1, which is raised to the minimum of 24.
    EXPECT_EQ(small.translation.size, 24);

    EXPECT_EQ(Style::clampedSize(23.5), 24);
    // Halves round up to 101, not to the even 100.
    EXPECT_EQ(Style::clampedSize(100.5), 101);
    EXPECT_EQ(Style::clampedSize(500), 160);
}

TEST(SubtitleStyle, ArrangesCues)
{
    const QList<ComposedCue> cues{{0, 1, "译文", QString("original"), 2}, {1, 2, "only", {}, {}}};
    Style style;
    EXPECT_EQ(style.arrange(cues), cues);
    style.arrangement = Style::Arrangement::OriginalAbove;
    const auto swapped = style.arrange(cues);
    EXPECT_EQ(swapped[0].primary, "original");
    EXPECT_EQ(swapped[0].secondary, QString("译文"));
    // A cue without a second line has nothing to swap and stays unchanged.
    EXPECT_EQ(swapped[1], cues[1]);
    EXPECT_EQ(style.lineLanguages(cues[0]), std::make_pair(Style::Language::Original, Style::Language::Translation));
    // For such a cue the first line still counts as the translation, even with the original placed
    // above, so it keeps the right line style.
    EXPECT_EQ(style.lineLanguages(cues[1]), std::make_pair(Style::Language::Translation, Style::Language::Original));
    style.arrangement = Style::Arrangement::TranslationOnly;
    EXPECT_FALSE(style.arrange(cues)[0].secondary);
    // Hiding the original must not drop the speaker.
    EXPECT_EQ(style.arrange(cues)[0].speaker, 2);
    EXPECT_TRUE(style.arrange({}).isEmpty());

    style.copyLine(Style::Language::Original, Style::Language::Translation);
    EXPECT_EQ(style.original, style.translation);
}

TEST(SubtitleStyle, TheMarginBoundKeepsTheBlockInsideTheFrame)
{
    // Sets the sizes directly, without clampedSize, so the table can include a size of 1000.
    const auto styled = [](qint64 translation, qint64 original, Style::Arrangement arrangement) {
        Style style;
        style.translation.size = translation;
        style.original.size = original;
        style.arrangement = arrangement;
        return style;
    };
    // The bounds fit 1058.4 less 1.25 times the summed sizes, less 0.22 times the translation size
    // when both lines show. For 62 and 42 that is 1058.4 - 130 - 13.64 = 914.76, cut to 914; for
    // 62 alone it is 980.9, cut to 980.
    const struct {
        Style style;
        qint64 bound;
    } cases[] = {
        {Style(), 914},                                                  // 1058.4 - 130 - 13.64
        {styled(62, 42, Style::Arrangement::TranslationOnly), 980},      // the original counts nothing
        {styled(62, 160, Style::Arrangement::TranslationOnly), 980},
        {styled(62, 42, Style::Arrangement::OriginalAbove), 914},
        {styled(84, 48, Style::Arrangement::TranslationAbove), 874},     // 874.92 truncated
        {styled(160, 160, Style::Arrangement::TranslationAbove), 623},
        {styled(1000, 1000, Style::Arrangement::TranslationAbove), 0},   // never below 0
    };
    for (const auto &[style, bound] : cases)
        EXPECT_EQ(style.maxMarginVertical(), bound) << style.translation.size << " " << style.original.size;
}

TEST(SubtitleStyle, TheOfferedFontsDrawInTheInstalledCJKFont)
{
    // This needs Noto Sans CJK SC on the machine running the test. Other family names, as below,
    // pass through unchanged.
    for (const char *name : {"Hiragino Sans GB", "STHeiti"})
        EXPECT_EQ(Style::systemFontFamily(name), "Noto Sans CJK SC") << name;
    EXPECT_EQ(Style::systemFontFamily("DejaVu Serif"), "DejaVu Serif");
}

TEST(HexColor, ReadsSixHexDigitsWithOrWithoutHash)
{
    EXPECT_EQ(HexColor::rgb("#F7D154"), 0xF7D154u);
    EXPECT_EQ(HexColor::rgb("f7d154"), 0xF7D154u);
    // "+12345" has six characters and many number parsers would accept its sign, so each character
    // must be checked as a hex digit.
    for (const char *bad : {"#FFF", "#FFFFFFFF", "", "#GGGGGG", "##FFFFFF", "+12345", "#-12345"})
        EXPECT_EQ(HexColor::rgb(bad), std::nullopt) << bad;
}
