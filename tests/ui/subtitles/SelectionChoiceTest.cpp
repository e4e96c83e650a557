/*
 * Checks the rules that turn a choice in the subtitle popover into a selection of two lines and a
 * setting to remember. The player follows the stored bilingual setting and remembers the first
 * line, while the studio pairs a translation with the original whatever the setting says and
 * remembers nothing. The functions take film and settings as arguments and return the new values,
 * so the tests only compare results.
 */
#include "SubtitleSelectionChoice.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

// Selections and settings name the original track by this word and not by its language code, so
// the English track below appears as original and not as en.
const QString original = QStringLiteral("original");

SubtitleTrack track(const char *code, bool isOriginal = false)
{
    SubtitleTrack result;
    result.languageCode = QString::fromUtf8(code);
    result.isOriginal = isOriginal;
    result.fileName = SubtitleTrack::makeFileName(result.languageCode, std::nullopt);
    return result;
}

MediaItem::Ptr film(const QList<SubtitleTrack> &tracks)
{
    auto item = MediaItem::create(QUuid::createUuid(), QStringLiteral("海边的一天"), std::nullopt,
                                  QUrl::fromLocalFile(QStringLiteral("/films/海边的一天")),
                                  QDateTime::currentDateTimeUtc());
    item->setSubtitleTracks(tracks);
    return item;
}

const SubtitleTrack english = track("en", true);
const SubtitleTrack chinese = track("zh-Hans");

// secondarySetting is original when bilingual is on and empty when it is off. An expected
// primarySetting without a value means that there is nothing to store.
struct ChoiceCase {
    const char *what;
    PopoverPlace place;
    bool filmHasOriginal;
    bool chooseOriginal;
    QString secondarySetting;
    SubtitleSelection selection;
    std::optional<QString> primarySetting;
};

class ChoosingATrack : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ChoosingATrack, SetsTheLinesAndRemembersTheFirst)
{
    const ChoiceCase &c = GetParam();
    const auto item = c.filmHasOriginal ? film({english, chinese}) : film({chinese});
    const TrackChoice choice = chooseTrack(c.place, c.chooseOriginal ? english : chinese, *item, c.secondarySetting);
    EXPECT_EQ(choice.selection, c.selection) << c.what;
    EXPECT_EQ(choice.primarySetting, c.primarySetting) << c.what;
}

const std::optional<QString> none;
const QString zh = QStringLiteral("zh-Hans");

// A second line needs a translation on the first and an original in the film; choosing the
// original leaves it alone. With bilingual off the player gives zh-Hans by itself, while the
// studio still gives zh-Hans with original.
INSTANTIATE_TEST_SUITE_P(, ChoosingATrack, ::testing::Values(
    ChoiceCase{"player, bilingual on, translation", PopoverPlace::player, true, false, original, {zh, original}, zh},
    ChoiceCase{"player, bilingual on, original", PopoverPlace::player, true, true, original, {original, none}, original},
    ChoiceCase{"player, bilingual off", PopoverPlace::player, true, false, QString(), {zh, none}, zh},
    ChoiceCase{"player, no original track", PopoverPlace::player, false, false, original, {zh, none}, zh},
    ChoiceCase{"studio, translation, bilingual off", PopoverPlace::studio, true, false, QString(), {zh, original}, none},
    ChoiceCase{"studio, original", PopoverPlace::studio, true, true, original, {original, none}, none},
    ChoiceCase{"studio, no original track", PopoverPlace::studio, false, false, original, {zh, none}, none}));

TEST(BilingualChip, OnlyOnTheSelectedTranslatedRowOfThePlayer)
{
    const auto item = film({english, chinese});
    const SubtitleSelection selected{zh, original};
    const auto shown = bilingualOption(PopoverPlace::player, chinese, zh, selected, *item, original);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isOn);
    EXPECT_EQ(shown->originalName, QStringLiteral("English"));
    // With an empty setting the chip is still offered but reads as off, although this selection
    // has a second line: isOn follows the setting.
    EXPECT_FALSE(bilingualOption(PopoverPlace::player, chinese, zh, selected, *item, QString())->isOn);

    // Each call from here on breaks a condition of the shown case, and the option has to be
    // missing altogether, not merely off.
    EXPECT_FALSE(bilingualOption(PopoverPlace::studio, chinese, zh, selected, *item, original)) << "studio";
    EXPECT_FALSE(bilingualOption(PopoverPlace::player, std::nullopt, zh, selected, *item, original)) << "no track";
    EXPECT_FALSE(bilingualOption(PopoverPlace::player, english, original, {original, none}, *item, original)) << "original row";
    EXPECT_FALSE(bilingualOption(PopoverPlace::player, chinese, zh, {original, none}, *item, original)) << "not selected";
    EXPECT_FALSE(bilingualOption(PopoverPlace::player, chinese, zh, SubtitleSelection::none(), *item, original)) << "off";
    EXPECT_FALSE(bilingualOption(PopoverPlace::player, chinese, zh, selected, *film({chinese}), original)) << "no original";
}

struct ToggleCase {
    const char *what;
    SubtitleSelection before;
    QString settingBefore;
    BilingualToggle after;
};

class BilingualSwitch : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(BilingualSwitch, StoresTheSettingAndKeepsTheFirstLine)
{
    const ToggleCase &c = GetParam();
    EXPECT_EQ(toggledBilingual(c.before, *film({english, chinese}), c.settingBefore), c.after) << c.what;
}

// The expected value holds the setting to store, then the new selection. Switching on stores
// original in all four cases, but adds a second line only over a translation the film has: ja is
// not among its tracks, so it stays alone.
INSTANTIATE_TEST_SUITE_P(, BilingualSwitch, ::testing::Values(
    ToggleCase{"off", {zh, original}, original, {QString(), {zh, none}}},
    ToggleCase{"on over a translation", {zh, none}, QString(), {original, {zh, original}}},
    ToggleCase{"on over the original", {original, none}, QString(), {original, {original, none}}},
    ToggleCase{"on over a missing track", {QStringLiteral("ja"), none}, QString(), {original, {QStringLiteral("ja"), none}}},
    ToggleCase{"on with subtitles off", {none, none}, QString(), {original, {none, none}}}));

} // namespace
