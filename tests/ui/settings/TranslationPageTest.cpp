/*
 * Checks the model behind the translation settings page against loaded settings and a real store,
 * with no page drawn. The settings cases attach the settings to the model, change one side and
 * read the other, so a value that reaches only one of them fails. The cache case fills the store
 * first, hands it to the model and then asks for a refresh, which is what brings the count into
 * the summary.
 */
#include "TranslationPageModel.h"

#include "model/SubtitleLanguage.h"
#include "settings/SettingsFixture.h"
#include "translation/StoredTranslationCache.h"
#include "translation/SubtitleTranslator.h"

#include <gtest/gtest.h>

namespace pelko::test {
namespace {

TEST(TranslationPageSummary, CountsLinesAndBytesOrSaysNone)
{
    // The size in the program's one byte-count style.
    EXPECT_EQ(TranslationPageModel::summaryText(true, 12, 3000), "12 句 · 3 KB");
    // The line count alone decides: with zero lines the 4096 bytes are not mentioned.
    EXPECT_EQ(TranslationPageModel::summaryText(true, 0, 4096), "暂无");
    EXPECT_EQ(TranslationPageModel::summaryText(false, 0, 0), "暂无");
}

TEST_F(SettingsTest, ThePromptShowsTheBuiltInOneUntilItIsEdited)
{
    const auto settings = load();
    TranslationPageModel page;
    page.setSettings(settings.get());
    const QString builtIn = SubtitleTranslator::defaultPrompt();
    // Pins the exact length, so an edit of the built-in prompt that changes its size has to change
    // this number too.
    EXPECT_EQ(builtIn.size(), 285);
    EXPECT_EQ(page.shownPrompt(), builtIn);
    EXPECT_EQ(page.promptStatus(), "正在使用默认提示词");
    EXPECT_FALSE(page.canRestorePrompt());

    page.setShownPrompt(builtIn + "!");
    EXPECT_EQ(settings->translationPrompt(), builtIn + "!");
    EXPECT_EQ(page.promptStatus(), "已自定义");
    EXPECT_TRUE(page.canRestorePrompt());
    // Typing the built-in text back counts as no edit, so no copy of it may land in the settings.
    page.setShownPrompt(builtIn);
    EXPECT_EQ(settings->translationPrompt(), "") << "the built-in prompt is never stored";
    page.setShownPrompt("");
    EXPECT_EQ(page.shownPrompt(), builtIn);

    // Only white space: shown as typed, but the translator uses the built-in prompt, and so says the page.
    page.setShownPrompt("  \n ");
    EXPECT_EQ(page.shownPrompt(), "  \n ");
    EXPECT_EQ(page.promptStatus(), "正在使用默认提示词");
    EXPECT_TRUE(page.canRestorePrompt());
    page.restorePrompt();
    EXPECT_EQ(settings->translationPrompt(), "");
    EXPECT_TRUE(page.promptFooter().startsWith("用 {{language}} 代表目标语言。"));
}

TEST_F(SettingsTest, TargetLanguageAndSmartTranslationWriteTheirSettings)
{
    const auto settings = load();
    TranslationPageModel page;
    page.setSettings(settings.get());
    EXPECT_EQ(page.languageNames().size(), SubtitleLanguage::all().size());
    EXPECT_EQ(SubtitleLanguage::all()[page.languageIndex()].code, "zh-Hans");
    page.setLanguageIndex(2);
    EXPECT_EQ(settings->targetLanguageCode(), SubtitleLanguage::all()[2].code);
    // Set behind the model's back with a code the list lacks: the index must become -1, not stay
    // at 2 or fall back to some language.
    settings->setTargetLanguageCode("tlh");
    EXPECT_EQ(page.languageIndex(), -1);
    EXPECT_TRUE(page.usesFullContext());
    page.setUsesFullContext(false);
    EXPECT_FALSE(settings->translationUsesFullContext());
    // The default passed is true, so a key missing from the stored file fails here as well.
    EXPECT_FALSE(stored()["translationUsesFullContext"].toBool(true));
}

TEST(TranslationPageCache, SummarisesARealStoreAndClearsIt)
{
    auto cache = std::make_shared<StoredTranslationCache>(TestEnvironment::makeFolder("kv"));
    ASSERT_TRUE(cache->hasStore());
    for (int i = 0; i < 12; ++i)
        cache->store(QString("译文 %1").arg(i), QString("key-%1").arg(i));
    TranslationPageModel page;
    page.setCache(cache);
    EXPECT_EQ(page.cacheSummary(), "");
    page.refreshCacheSummary();
    EXPECT_TRUE(page.cacheSummary().startsWith("12 句 · ")) << page.cacheSummary().toStdString();
    // Clearing updates the summary by itself; no second refresh is asked for.
    page.clearCache();
    EXPECT_EQ(page.cacheSummary(), "暂无");
    EXPECT_EQ(page.cacheError(), "");
    EXPECT_EQ(cache->entryCount(), 0);
}

} // namespace
} // namespace pelko::test
