#include "SettingsFixture.h"

#include <QJsonArray>

using namespace pelko;
using namespace pelko::test;

TEST_F(SettingsTest, OldBaseURLMatchingAPresetMovesModelAndKeyThere)
{
    keychain.set(QString("sk-old"), "translation-api-key");
    seed(R"({"translationBaseURL": "  https://api.deepseek.com/v1/ ", "translationModel": "deepseek-v4-pro"})");
    const auto settings = load();
    EXPECT_EQ(settings->providers()->translationProvider(), LLMProviderID::DeepSeek);
    EXPECT_EQ(settings->providers()->baseURLForProvider(LLMProviderID::DeepSeek), "https://api.deepseek.com/v1");
    EXPECT_EQ(settings->providers()->modelForProvider(LLMProviderID::DeepSeek), "deepseek-v4-pro");
    EXPECT_EQ(keychain.get("translation-api-key.deepseek"), QString("sk-old"));
    EXPECT_FALSE(keychain.get("translation-api-key"));
    const QJsonObject disk = stored();
    EXPECT_FALSE(disk.contains("translationBaseURL"));
    EXPECT_FALSE(disk.contains("translationModel"));
    EXPECT_EQ(disk["translationProvider"].toString(), "deepseek");
    EXPECT_EQ(disk["enabledProviders"].toArray(), QJsonArray{"deepseek"});
    EXPECT_TRUE(usage.events.isEmpty());
}

TEST_F(SettingsTest, SelfHostedBaseURLBecomesCustom)
{
    seed(R"({"translationBaseURL": "http://gpu-box:8000/v1"})");
    const auto settings = load();
    EXPECT_EQ(settings->providers()->translationProvider(), LLMProviderID::Custom);
    EXPECT_EQ(settings->providers()->baseURLForProvider(LLMProviderID::Custom), "http://gpu-box:8000/v1");
}

TEST_F(SettingsTest, NoOldEntriesWriteNothingButTheEnabledSet)
{
    load();
    EXPECT_EQ(stored().keys(), QStringList{"enabledProviders"});
}

TEST_F(SettingsTest, AFailedRemovalOfTheOldKeyDoesNotConvertAgain)
{
    keychain.set(QString("sk-old"), "translation-api-key");
    seed(R"({"translationBaseURL": "https://api.deepseek.com/v1", "enabledProviders": ["deepseek"]})");
    load();
    // The old key came back (its removal failed); the user then chose another provider.
    keychain.set(QString("sk-old"), "translation-api-key");
    load()->providers()->storeTranslationProvider(LLMProviderID::Gemini);
    defaults = std::make_unique<UserDefaults>(path);
    const auto settings = load();
    EXPECT_EQ(settings->providers()->translationProvider(), LLMProviderID::Gemini);
    EXPECT_FALSE(keychain.get("translation-api-key.openai"));
    EXPECT_FALSE(keychain.get("translation-api-key"));
}

TEST_F(SettingsTest, AKeyThatCannotBeMovedStaysUnderItsOldName)
{
    keychain.set(QString("sk-old"), "translation-api-key");
    keychain.setFailsWrites(true);
    const auto settings = load();
    EXPECT_EQ(settings->providers()->apiKeyForProvider(LLMProviderID::OpenAI), "sk-old");
    keychain.setFailsWrites(false);
    EXPECT_EQ(keychain.get("translation-api-key"), QString("sk-old"));
    // The next start moves it to the provider chosen the first time.
    defaults = std::make_unique<UserDefaults>(path);
    load();
    EXPECT_EQ(keychain.get("translation-api-key.openai"), QString("sk-old"));
    EXPECT_FALSE(keychain.get("translation-api-key"));
}

TEST_F(SettingsTest, PaceBecomesConcurrencyOfEnabledProvidersWithoutOne)
{
    seed(R"({"translationPace": "fast", "enabledProviders": ["openai", "gemini"],
             "translationProviderOptions": "{\"gemini\":{\"maxConcurrency\":2}}"})");
    auto settings = load();
    EXPECT_EQ(settings->providers()->optionsForProvider(LLMProviderID::OpenAI).maxConcurrency, 6);
    EXPECT_EQ(settings->providers()->optionsForProvider(LLMProviderID::Gemini).maxConcurrency, 2);
    EXPECT_FALSE(stored().contains("translationPace"));

    struct Pace { const char *json; qint64 stored; int used; };
    for (const Pace &p : {Pace{R"({"translationPace": "custom", "translationCustomConcurrency": 50, "enabledProviders": ["openai"]})", 50, 32},
                          Pace{R"({"translationPace": "custom", "translationCustomConcurrency": "x", "enabledProviders": ["openai"]})", 4, 4},
                          Pace{R"({"translationPace": "economical", "enabledProviders": ["openai"]})", 1, 1},
                          Pace{R"({"translationPace": "steady", "enabledProviders": ["openai"]})", 3, 3}}) {
        seed(p.json);
        settings = load();
        EXPECT_EQ(settings->providers()->optionsForProvider(LLMProviderID::OpenAI).maxConcurrency, p.stored) << p.json;
        EXPECT_EQ(settings->providers()->maxConcurrencyForProvider(LLMProviderID::OpenAI), p.used) << p.json;
    }
}

TEST_F(SettingsTest, ExtraPromptBecomesTheLeadPlusTheTrimmedText)
{
    seed(R"({"translationExtraPrompt": "  \n Keep names in English.\n "})");
    const QString prompt = load()->translationPrompt();
    EXPECT_EQ(prompt.size(), 288 + QString("Keep names in English.").size());
    EXPECT_TRUE(prompt.endsWith("\n- Keep names in English."));
    EXPECT_TRUE(stored().contains("translationExtraPrompt"));

    seed(R"({"translationExtraPrompt": "   "})");
    EXPECT_EQ(load()->translationPrompt(), "");
    seed(R"({"translationExtraPrompt": "x", "translationPrompt": ""})");
    EXPECT_EQ(load()->translationPrompt(), "");
}
