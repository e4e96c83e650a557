#include "InitialSubtitleChoice.h"

#include "settings/AppSettings.h"
#include "settings/SettingsFixture.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

SubtitleTrack track(const char *code, bool isOriginal = false, std::optional<QString> variant = {})
{
    SubtitleTrack result;
    result.languageCode = QString::fromUtf8(code);
    result.isOriginal = isOriginal;
    result.variant = variant;
    result.fileName = SubtitleTrack::makeFileName(result.languageCode, variant);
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

const SubtitleTrack englishOriginal = track("en", true);
const SubtitleTrack chineseOriginal = track("zh-Hans", true);
const SubtitleTrack chinese = track("zh-Hans");
const SubtitleTrack chineseGpt = track("zh-Hans", false, QStringLiteral("gpt"));
const SubtitleTrack chineseClaude = track("zh-Hans", false, QStringLiteral("claude"));
const SubtitleTrack japanese = track("ja");
const std::optional<QString> none;
const QString original = QStringLiteral("original");

struct ChoiceCase {
    const char *name;
    QList<SubtitleTrack> tracks;
    const char *primary;
    const char *secondary;
    std::optional<QString> first;
    std::optional<QString> second;
};

class InitialChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(InitialChoice, FallsBackFromVariantToLanguageToOriginal)
{
    const ChoiceCase &c = GetParam();
    const MediaItem::Ptr item = film(c.tracks);
    const SubtitleSelection chosen =
        primarySubtitleChoice(*item, QString::fromUtf8(c.primary), QString::fromUtf8(c.secondary));
    EXPECT_EQ(chosen.primary, c.first);
    EXPECT_EQ(chosen.secondary, c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitialChoice,
    ::testing::Values(
        ChoiceCase{"noTracks", {}, "zh-Hans", "original", none, none},
        ChoiceCase{"noTracksOriginalSetting", {}, "original", "en", none, none},
        ChoiceCase{"variantFound", {englishOriginal, chinese, chineseGpt}, "zh-Hans#gpt", "original",
                   QStringLiteral("zh-Hans#gpt"), original},
        ChoiceCase{"variantFallsBackToLanguage", {englishOriginal, chinese}, "zh-Hans#gpt", "original",
                   QStringLiteral("zh-Hans"), original},
        ChoiceCase{"plainLanguageTakesItsFirstVariant", {englishOriginal, japanese, chineseGpt, chineseClaude}, "zh-Hans",
                   "original", QStringLiteral("zh-Hans#gpt"), original},
        ChoiceCase{"variantSettingDoesNotTakeAnotherVariant", {englishOriginal, chineseClaude}, "zh-Hans#gpt", "original",
                   original, none},
        ChoiceCase{"neitherFallsBackToOriginal", {englishOriginal, japanese}, "zh-Hans#gpt", "original", original, none},
        ChoiceCase{"neitherAndNoOriginal", {japanese}, "zh-Hans", "original", none, none},
        ChoiceCase{"emptyPrimary", {englishOriginal, chinese}, "", "", original, none},
        ChoiceCase{"originalSetting", {englishOriginal, chinese}, "original", "zh-Hans", original, QStringLiteral("zh-Hans")},
        ChoiceCase{"defaultsEnglishOnly", {englishOriginal}, "zh-Hans", "original", original, none},
        ChoiceCase{"defaultsChineseOriginal", {chineseOriginal}, "zh-Hans", "original", QStringLiteral("zh-Hans"), none},
        ChoiceCase{"secondSameLanguageOtherVariant", {englishOriginal, chinese, chineseGpt}, "zh-Hans", "zh-Hans#gpt",
                   QStringLiteral("zh-Hans"), none},
        ChoiceCase{"secondMissing", {englishOriginal, chinese}, "zh-Hans", "ja", QStringLiteral("zh-Hans"), none},
        ChoiceCase{"secondEmpty", {englishOriginal, chinese}, "zh-Hans", "", QStringLiteral("zh-Hans"), none},
        ChoiceCase{"defaultsWithTranslation", {englishOriginal, chinese}, "zh-Hans", "original", QStringLiteral("zh-Hans"),
                   original}),
    [](const auto &info) { return std::string(info.param.name); });

class InitialChoiceSettings : public pelko::test::SettingsTest {};

TEST_F(InitialChoiceSettings, ReadsBothLinesFromTheSettings)
{
    AppSettings settings(*defaults, keychain, &usage);
    EXPECT_EQ(primarySubtitleChoice(*film({englishOriginal, chinese}), settings),
              (SubtitleSelection{QStringLiteral("zh-Hans"), original})); // the defaults
    settings.setPrimarySubtitleLanguage(QStringLiteral("ja"));
    settings.setSecondarySubtitleLanguage(QStringLiteral("zh-Hans"));
    const MediaItem::Ptr item = film({englishOriginal, chinese, japanese});
    EXPECT_EQ(primarySubtitleChoice(*item, settings), (SubtitleSelection{QStringLiteral("ja"), QStringLiteral("zh-Hans")}));
}

} // namespace
