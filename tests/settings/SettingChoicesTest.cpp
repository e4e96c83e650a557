// The closed choices the settings store: their raw values, labels and the subtitle plan's switches.
#include "export/ExportChoices.h"
#include "library/LibraryTypes.h"
#include "model/SubtitleChoices.h"
#include "online/DownloadChoices.h"
#include "settings/SettingsChoices.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(SettingsEnumerations, RawValuesAreExactAndOrdered)
{
    EXPECT_EQ(parseRaw<CookieBrowser>(""), CookieBrowser::None);
    EXPECT_EQ(parseRaw<AppLanguage>(""), AppLanguage::System);
    EXPECT_FALSE(parseRaw<SubtitleSize>(""));
    EXPECT_FALSE(parseRaw<DownloadSubtitlePlan>(""));
    EXPECT_FALSE(parseRaw<VideoEncoder>(""));
    EXPECT_FALSE(parseRaw<CookieBrowser>("Safari"));
    EXPECT_FALSE(parseRaw<VideoEncoder>("X264"));
    EXPECT_EQ(allCases<CookieBrowser>().size(), 9);
    EXPECT_EQ(allCases<CookieBrowser>().last(), CookieBrowser::Opera);
    for (AppLanguage language : allCases<AppLanguage>())
        EXPECT_EQ(parseRaw<AppLanguage>(rawValue(language)), language);
    EXPECT_EQ(parseRaw<ClipAmount>("many"), ClipAmount::Many);
    EXPECT_EQ(rawValue(VideoImportMode::Link), "link");
    EXPECT_EQ(ffmpegVideoArguments(VideoEncoder::X264),
              (QStringList{"-c:v", "libx264", "-preset", "medium", "-crf", "20"}));
    EXPECT_EQ(cookieBrowserDisplayName(CookieBrowser::None), "不使用");
    EXPECT_EQ(subtitleSizeLabel(SubtitleSize::Large), "大");
}

TEST(SettingsEnumerations, PlanSwitchesEditThePlan)
{
    using P = DownloadSubtitlePlan;
    EXPECT_EQ(withRecognition(P::Translated, false), P::None);
    EXPECT_EQ(withRecognition(P::None, true), P::Original);
    EXPECT_EQ(withRecognition(P::Translated, true), P::Translated);
    EXPECT_EQ(withTranslation(P::None, true), P::Translated);
    EXPECT_EQ(withTranslation(P::Translated, false), P::Original);
    EXPECT_TRUE(recognizes(P::Original));
    EXPECT_FALSE(translates(P::Original));
}
