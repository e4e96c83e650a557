/*
 * Checks how each provider's options, key, headers and enabled state are read, limited and saved,
 * and when a provider counts as ready. Most tests seed the stored settings, load them, make
 * changes through providers(), and then look at stored(), the keychain or the recorded usage
 * events. Where a test loads a second time, the new object can show only what was really saved.
 * The last test uses the desktop's Secret Service in place of the fixture's keychain.
 */
#include "SettingsFixture.h"

#include "translation/LLMProviderPreset.h"

#include <QJsonArray>

using namespace pelko;
using namespace pelko::test;

TEST_F(SettingsTest, ConcurrencyIsClampedAndDefaultsByKeyNeed)
{
    // The options are one JSON text kept inside a JSON string, hence the escaped quotes.
    seed(R"({"translationProviderOptions": "{\"openai\":{\"maxConcurrency\":0},\"gemini\":{\"maxConcurrency\":100},\"groq\":{\"maxConcurrency\":7}}"})");
    const auto settings = load();
    // Stored values are brought into the range 1 to 32: 0 becomes 1, 100 becomes 32, and 7 stays.
    EXPECT_EQ(settings->providers()->maxConcurrencyForProvider(LLMProviderID::OpenAI), 1);
    EXPECT_EQ(settings->providers()->maxConcurrencyForProvider(LLMProviderID::Gemini), 32);
    EXPECT_EQ(settings->providers()->maxConcurrencyForProvider(LLMProviderID::Groq), 7);
    // The four providers from here on have no stored options and get their defaults. Custom gets 3
    // like Anthropic, although it can be used without a key.
    EXPECT_EQ(settings->providers()->maxConcurrencyForProvider(LLMProviderID::Anthropic), 3);
    EXPECT_EQ(settings->providers()->maxConcurrencyForProvider(LLMProviderID::Custom), 3);
    EXPECT_EQ(settings->providers()->maxConcurrencyForProvider(LLMProviderID::Ollama), 1);
    EXPECT_EQ(settings->providers()->maxConcurrencyForProvider(LLMProviderID::LmStudio), 1);
}

TEST_F(SettingsTest, ReasoningFallsBackToOffThenAutomatic)
{
    // A stored level the provider does not offer becomes Off, as with Moonshot's "low". Where Off
    // is not offered either, as with Anthropic, the result is Automatic.
    seed(R"({"translationProviderOptions": "{\"moonshot\":{\"reasoning\":\"low\"},\"anthropic\":{\"reasoning\":\"off\"},\"deepseek\":{\"reasoning\":\"high\"}}"})");
    const auto settings = load();
    EXPECT_EQ(settings->providers()->reasoningForProvider(LLMProviderID::Moonshot), ReasoningLevel::Off);
    EXPECT_EQ(settings->providers()->reasoningForProvider(LLMProviderID::Anthropic), ReasoningLevel::Automatic);
    EXPECT_EQ(settings->providers()->reasoningForProvider(LLMProviderID::DeepSeek), ReasoningLevel::High);
}

TEST_F(SettingsTest, AnUnknownReasoningTextDropsTheWholeOptionsDocument)
{
    // The bad text stands under xai only, yet OpenAI's valid model "m" is lost with it, because
    // the document is read as a whole or not at all.
    seed(R"({"translationProviderOptions": "{\"openai\":{\"model\":\"m\"},\"xai\":{\"reasoning\":\"turbo\"}}"})");
    const auto settings = load();
    EXPECT_TRUE(settings->providers()->providerOptions().empty());
    // With the options gone, the preset answers: its default model here, its first region's URL
    // for Qwen below.
    EXPECT_EQ(settings->providers()->modelForProvider(LLMProviderID::OpenAI), "gpt-6-luna");
    EXPECT_EQ(settings->providers()->baseURLForProvider(LLMProviderID::Qwen),
              LLMProviderPreset::byID(LLMProviderID::Qwen).regions.first().baseURL);
}

TEST_F(SettingsTest, FirstRunEnablesProvidersThatAlreadyHaveKeys)
{
    // The key is there before the first load and no settings are seeded, so the enabled list is
    // missing, not empty.
    keychain.set(QString("sk-deep"), "translation-api-key.deepseek");
    const auto settings = load();
    EXPECT_EQ(settings->providers()->enabledProviders(), TranslationProviderSettings::ProviderSet{LLMProviderID::DeepSeek});
    EXPECT_EQ(stored()["enabledProviders"].toArray(), QJsonArray{"deepseek"});
    EXPECT_EQ(settings->providers()->activeTranslationProvider(), LLMProviderID::DeepSeek);
    // A provider that is already ready when the settings load is not reported as becoming ready.
    EXPECT_TRUE(usage.events.isEmpty());
}

TEST_F(SettingsTest, AnExistingEmptyEnabledListStays)
{
    keychain.set(QString("sk-deep"), "translation-api-key.deepseek");
    // Keys enable providers only when the list is missing. An empty list counts as an answer and
    // is kept, even with a key at hand.
    seed(R"({"enabledProviders": []})");
    EXPECT_TRUE(load()->providers()->enabledProviders().empty());
}

TEST_F(SettingsTest, BecomingReadyIsRecordedWithWhetherItWasTheFirst)
{
    seed(R"({"enabledProviders": ["deepseek", "openai", "unknown"]})");
    const auto settings = load();
    // The unknown name is dropped without losing the two valid ones.
    EXPECT_EQ(settings->providers()->enabledProviders().size(), 2u);
    // OpenAI is enabled and has its preset model, so the key is the last thing it needs to become
    // ready.
    settings->providers()->setAPIKey("sk-1", LLMProviderID::OpenAI);
    ASSERT_EQ(usage.events.size(), 1);
    EXPECT_EQ(usage.events[0].first, "translation_service_ready");
    EXPECT_EQ(usage.events[0].second["provider"].toString(), "openai");
    EXPECT_EQ(usage.events[0].second["model"].toString(), "gpt-6-luna");
    EXPECT_TRUE(usage.events[0].second["is_first"].toBool());
    settings->providers()->setAPIKey("sk-2", LLMProviderID::DeepSeek);
    ASSERT_EQ(usage.events.size(), 2);
    // OpenAI was ready before DeepSeek, so this one is not the first.
    EXPECT_FALSE(usage.events[1].second["is_first"].toBool());
    EXPECT_EQ(keychain.get("translation-api-key.deepseek"), QString("sk-2"));

    const int registrations = usage.registrations;
    // OpenAI was ready before the headers changed and still is, so neither an event nor another
    // registration may follow.
    settings->providers()->setHeaders({CustomHeader{QUuid::createUuid(), "X-A", "1"}}, LLMProviderID::OpenAI);
    EXPECT_EQ(usage.events.size(), 2);
    EXPECT_EQ(usage.registrations, registrations);
}

TEST_F(SettingsTest, AKeyOfOnlySpacesIsNotReady)
{
    seed(R"({"enabledProviders": ["openai"]})");
    const auto settings = load();
    // The provider is enabled and has a default model, so only the blank key can keep it from
    // being ready.
    settings->providers()->setAPIKey("   ", LLMProviderID::OpenAI);
    EXPECT_FALSE(settings->providers()->isProviderReady(LLMProviderID::OpenAI));
    EXPECT_TRUE(usage.events.isEmpty());
}

TEST_F(SettingsTest, AnEmptyKeyOrHeaderListRemovesTheItem)
{
    const auto settings = load();
    settings->providers()->setAPIKey("sk", LLMProviderID::Groq);
    settings->providers()->setHeaders({CustomHeader{QUuid::createUuid(), "X-A", "1"}}, LLMProviderID::Groq);
    ASSERT_TRUE(keychain.get("translation-headers.groq"));
    settings->providers()->setAPIKey("", LLMProviderID::Groq);
    settings->providers()->setHeaders({}, LLMProviderID::Groq);
    // The items themselves must be gone, not left behind with empty values; a missing key then
    // reads as an empty string.
    EXPECT_FALSE(keychain.get("translation-api-key.groq"));
    EXPECT_FALSE(keychain.get("translation-headers.groq"));
    EXPECT_EQ(settings->providers()->apiKeyForProvider(LLMProviderID::Groq), "");
}

TEST_F(SettingsTest, HeadersRoundTripThroughTheKeychainAndBadItemsStay)
{
    const QList<CustomHeader> headers = {{QUuid::createUuid(), "X-Org", "团队 🎬"}};
    load()->providers()->setHeaders(headers, LLMProviderID::OpenRouter);
    // Put straight into the keychain, since setHeaders would write a readable list.
    keychain.set(QString("not json"), "translation-headers.mistral");
    const auto reloaded = load();
    EXPECT_EQ(reloaded->providers()->headersForProvider(LLMProviderID::OpenRouter), headers);
    EXPECT_TRUE(reloaded->providers()->headersForProvider(LLMProviderID::Mistral).isEmpty());
    // Unreadable headers count as none, but loading and reading them must not delete or overwrite
    // the stored item.
    EXPECT_EQ(keychain.get("translation-headers.mistral"), QString("not json"));
}

TEST_F(SettingsTest, RefusedKeychainWritesReachTheCallerAndKeepTheKeyForThisRun)
{
    seed(R"({"enabledProviders": ["openai"]})");
    const auto settings = load();
    keychain.setFailsWrites(true);
    // The error reaches the caller, yet the key is kept in memory, so the provider is ready until
    // the program ends even though nothing was stored.
    EXPECT_THROW(settings->providers()->setAPIKey("sk-live", LLMProviderID::OpenAI), KeychainError);
    EXPECT_EQ(settings->providers()->apiKeyForProvider(LLMProviderID::OpenAI), "sk-live");
    EXPECT_TRUE(settings->providers()->isProviderReady(LLMProviderID::OpenAI));
    EXPECT_THROW(settings->providers()->setHeaders({CustomHeader{QUuid::createUuid(), "A", "b"}}, LLMProviderID::OpenAI),
                 KeychainError);
}

TEST_F(SettingsTest, OptionsUpsertWritesTheDocumentAndReloads)
{
    const auto settings = load();
    QSignalSpy changed(settings->providers(), &TranslationProviderSettings::providerOptionsChanged);
    settings->providers()->setMaxConcurrencyForProvider(4, LLMProviderID::DeepSeek);
    settings->providers()->setReasoningForProvider(ReasoningLevel::Off, LLMProviderID::DeepSeek);
    // One signal for each setter call.
    EXPECT_EQ(changed.count(), 2);
    const QJsonObject document = QJsonDocument::fromJson(stored()["translationProviderOptions"].toString().toUtf8()).object();
    // The second call adds to DeepSeek's entry and keeps the first value. Options that were never
    // set, and providers without any, are left out of the document.
    EXPECT_EQ(document, (QJsonObject{{"deepseek", QJsonObject{{"maxConcurrency", 4}, {"reasoning", "off"}}}}));
    const auto reloaded = load();
    EXPECT_EQ(reloaded->providers()->optionsForProvider(LLMProviderID::DeepSeek).maxConcurrency, 4);
}

TEST_F(SettingsTest, ActiveProviderAndClipFinderChoice)
{
    seed(R"({"enabledProviders": ["ollama", "anthropic"], "translationProvider": "openai"})");
    const auto settings = load();
    // openai is not enabled and nothing is ready (Ollama suggests no model): the first enabled.
    EXPECT_EQ(settings->providers()->activeTranslationProvider(), LLMProviderID::Anthropic);
    // An enabled provider is enough for the active one, but the clip finder needs a usable one,
    // and Anthropic has no key.
    EXPECT_FALSE(settings->clipFinderChoice());
    // Ollama needs no key, so the model alone makes it ready, and it replaces Anthropic, which is
    // only enabled.
    settings->providers()->setModelForProvider("qwen3", LLMProviderID::Ollama);
    EXPECT_EQ(settings->providers()->activeTranslationProvider(), LLMProviderID::Ollama);
    EXPECT_EQ(settings->clipFinderChoice(), (AppSettings::ClipFinderChoice{LLMProviderID::Ollama, "qwen3"}));
    // The clip finder's model is saved apart from the provider's own, which stays "qwen3".
    settings->setClipFinderChoice(AppSettings::ClipFinderChoice{LLMProviderID::Ollama, "llama4"});
    EXPECT_EQ(stored()["clipFinderProvider"].toString(), "ollama");
    EXPECT_EQ(settings->clipFinderChoice()->model, "llama4");
}

TEST_F(SettingsTest, KeysAndHeadersLiveInTheSecretService)
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        GTEST_SKIP() << "no session bus";
    // A new random service name for each run keeps its items apart from those of other runs.
    SecretServiceKeychain secrets(QStringLiteral("org.brindlecap.Pelko.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    {
        // The first settings object ends with this block, so the second one must read the key and
        // headers back from the Secret Service.
        AppSettings settings(*defaults, secrets, &usage);
        settings.providers()->setAPIKey("sk-真的", LLMProviderID::Mistral);
        settings.providers()->setHeaders({CustomHeader{QUuid::createUuid(), "X-A", "1"}}, LLMProviderID::Mistral);
    }
    AppSettings reloaded(*defaults, secrets, &usage);
    EXPECT_EQ(reloaded.providers()->apiKeyForProvider(LLMProviderID::Mistral), "sk-真的");
    EXPECT_EQ(reloaded.providers()->headersForProvider(LLMProviderID::Mistral).size(), 1);
    // Emptying both also removes what the test put into the real Secret Service.
    reloaded.providers()->setAPIKey("", LLMProviderID::Mistral);
    reloaded.providers()->setHeaders({}, LLMProviderID::Mistral);
    EXPECT_FALSE(secrets.get("translation-api-key.mistral"));
}
