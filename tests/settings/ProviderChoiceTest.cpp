/*
 * Checks which translation providers count as usable, how a provider's display name is built, and
 * which provider and model the clip finder ends up with. The table test lays each case's setups
 * over freshly loaded settings through apply, then compares the usable providers and their models
 * with the expected list. The fallback test reuses apply but changes one settings object step by
 * step, so its expectations depend on the calls before them.
 */
#include "SettingsFixture.h"

#include "settings/ProviderChoice.h"
#include "support/QtPrinters.h"
#include "translation/LLMProviderPreset.h"

using namespace pelko;
using namespace pelko::test;

namespace {

using P = LLMProviderID;

// One provider's configuration: enabled or not, and its base URL, model and key as stored.
struct ProviderSetup {
    P provider;
    bool enabled = true;
    // Left unset, a URL or model is not touched at all; set but empty, it is still written. That
    // is how a cleared model differs from one that was never configured.
    std::optional<QString> baseURL;
    std::optional<QString> model;
    QString key;
};

void apply(AppSettings &settings, const ProviderSetup &setup)
{
    TranslationProviderSettings &providers = *settings.providers();
    providers.setProviderEnabled(setup.enabled, setup.provider);
    if (setup.baseURL)
        providers.setBaseURLForProvider(*setup.baseURL, setup.provider);
    if (setup.model)
        providers.setModelForProvider(*setup.model, setup.provider);
    if (!setup.key.isEmpty())
        providers.setAPIKey(setup.key, setup.provider);
}

struct UsableCase {
    const char *name;
    QList<ProviderSetup> setups;
    QList<ProviderChoice::UsableProvider> expected;
};

// WithParamInterface adds only the parameter: SettingsTest already brings the ::testing::Test
// base, and TestWithParam would bring a second one.
class UsableProviders : public SettingsTest, public ::testing::WithParamInterface<UsableCase> {};

TEST_P(UsableProviders, AreTheEnabledAndReadyInCatalogueOrder)
{
    // An empty list that exists is kept on load, so the setups alone decide what is enabled.
    seed(R"({"enabledProviders": []})");
    const auto settings = load();
    for (const ProviderSetup &setup : GetParam().setups)
        apply(*settings, setup);
    EXPECT_EQ(ProviderChoice::usableProviders(*settings->providers()), GetParam().expected);
}

// The preset's models in preset order. A configured model found here moves to the front instead of
// appearing twice, and any other is put before both.
const QStringList deepSeekModels{"deepseek-flash", "deepseek-v4-pro"};

INSTANTIATE_TEST_SUITE_P(Table, UsableProviders, ::testing::Values(
    UsableCase{"nothingEnabled", {}, {}},
    UsableCase{"configuredBuiltInStandsOnceInFront",
               {{P::DeepSeek, true, {}, QString("deepseek-flash"), "sk"}},
               {{P::DeepSeek, deepSeekModels}}},
    UsableCase{"ownModelFirst",
               {{P::DeepSeek, true, {}, QString("deepseek-chat-x"), "sk"}},
               {{P::DeepSeek, QStringList{"deepseek-chat-x"} + deepSeekModels}}},
    UsableCase{"secondBuiltInMovesToTheFront",
               {{P::DeepSeek, true, {}, QString("deepseek-v4-pro"), "sk"}},
               {{P::DeepSeek, {"deepseek-v4-pro", "deepseek-flash"}}}},
    UsableCase{"clearedModelIsNotUsable", {{P::DeepSeek, true, {}, QString(""), "sk"}}, {}},
    UsableCase{"spacesModelIsNotUsable", {{P::DeepSeek, true, {}, QString("   "), "sk"}}, {}},
    UsableCase{"noKeyIsNotUsable", {{P::DeepSeek, true, {}, {}, ""}}, {}},
    UsableCase{"keylessLoopbackHost",
               {{P::DeepSeek, true, QString("http://127.0.0.1:8080/any/path"), {}, ""}},
               {{P::DeepSeek, deepSeekModels}}},
    UsableCase{"keylessDotLocalHost",
               {{P::DeepSeek, true, QString("http://studio.local/v1"), {}, ""}},
               {{P::DeepSeek, deepSeekModels}}},
    UsableCase{"keylessOtherHost", {{P::DeepSeek, true, QString("http://192.168.1.4/v1"), {}, ""}}, {}},
    UsableCase{"customWithoutKey",
               {{P::Custom, true, QString("https://gateway.example/v1"), QString("house-model"), ""}},
               {{P::Custom, {"house-model"}}}},
    UsableCase{"disabledIsNotUsable", {{P::DeepSeek, false, {}, {}, "sk"}}, {}},
    UsableCase{"catalogueOrderNotEnableOrder",
               {{P::Ollama, true, {}, QString("qwen3"), ""}, {P::DeepSeek, true, {}, {}, "sk"},
                {P::OpenAI, true, {}, {}, "sk"}},
               {{P::OpenAI, LLMProviderPreset::byID(P::OpenAI).models}, {P::DeepSeek, deepSeekModels},
                {P::Ollama, {"qwen3"}}}}),
    [](const auto &info) { return std::string(info.param.name); });

// An empty or blank stored model shows the bare name; the preset's default model is not filled in.
TEST(ProviderDisplayName, TrimsTheModelAndFallsBackToTheName)
{
    const struct {
        P provider;
        QString model;
        QString expected;
    } cases[] = {
        {P::OpenAI, "  gpt-6-luna  ", "OpenAI · gpt-6-luna"},
        {P::OpenAI, "", "OpenAI"},
        {P::OpenAI, " \t ", "OpenAI"},
        {P::DeepSeek, "deepseek-flash", "DeepSeek · deepseek-flash"},
    };
    // Declared before the settings that are built on them, so both outlive that object.
    InMemoryKeychain keychain;
    UserDefaults defaults(TestEnvironment::makeFolder("names") + "/settings.json");
    AppSettings settings(defaults, keychain);
    // The rows share one settings object, so each OpenAI row overwrites the model left by the row
    // before.
    for (const auto &c : cases) {
        settings.providers()->setModelForProvider(c.model, c.provider);
        EXPECT_EQ(ProviderChoice::providerDisplayName(*settings.providers(), c.provider), c.expected) << c.model.toStdString();
    }
}

// Which provider and model the clip finder uses, first match winning: the saved choice while
// its provider is usable and its model set, the translation provider, the first usable one.
TEST_F(SettingsTest, ClipFinderChoiceFallsBackInOrder)
{
    // DeepSeek is the translation provider from the start but not enabled, so it is passed over
    // until it is enabled below.
    seed(R"({"enabledProviders": [], "translationProvider": "deepseek"})");
    const auto settings = load();
    using Choice = AppSettings::ClipFinderChoice;
    // Saving a choice does not enable its provider: this one has no effect until Groq becomes
    // usable, and then comes back by itself.
    settings->setClipFinderChoice(Choice{P::Groq, "llama-x"});
    EXPECT_FALSE(settings->clipFinderChoice()) << "nothing enabled";

    apply(*settings, {P::Groq, true, {}, {}, "sk-groq"});
    EXPECT_EQ(settings->clipFinderChoice(), (Choice{P::Groq, "llama-x"})) << "saved model kept unchecked";

    // Groq stays the saved provider and is still usable, but without a model the saved choice is
    // skipped as a whole. OpenAI then wins although it was enabled later, because it comes before
    // Groq in the catalogue.
    settings->setClipFinderModel("");
    apply(*settings, {P::OpenAI, true, {}, {}, "sk-openai"});
    EXPECT_EQ(settings->clipFinderChoice(), (Choice{P::OpenAI, LLMProviderPreset::byID(P::OpenAI).defaultModel()}))
        << "empty saved model: the translation provider is not enabled, so the first usable";

    apply(*settings, {P::DeepSeek, true, {}, QString("deepseek-v4-pro"), "sk-deep"});
    EXPECT_EQ(settings->clipFinderChoice(), (Choice{P::DeepSeek, "deepseek-v4-pro"})) << "translation provider";

    // The saved choice has its model again, so only the disabled provider can rule it out.
    settings->setClipFinderChoice(Choice{P::Groq, "llama-x"});
    settings->providers()->setProviderEnabled(false, P::Groq);
    EXPECT_EQ(settings->clipFinderChoice(), (Choice{P::DeepSeek, "deepseek-v4-pro"})) << "saved provider disabled";

    // The translation provider enabled but not usable: the first usable in catalogue order.
    settings->providers()->setModelForProvider("", P::DeepSeek);
    // DeepSeek keeps its key but has no model, and Groq is still disabled, which leaves OpenAI.
    EXPECT_EQ(settings->clipFinderChoice(), (Choice{P::OpenAI, LLMProviderPreset::byID(P::OpenAI).defaultModel()}));
}

TEST_F(SettingsTest, ARepeatedClipFinderChoiceWritesBothKeysAndNotifiesOnce)
{
    const auto settings = load();
    QSignalSpy provider(settings.get(), &AppSettings::clipFinderProviderChanged);
    QSignalSpy model(settings.get(), &AppSettings::clipFinderModelChanged);
    const AppSettings::ClipFinderChoice choice{P::Mistral, "mistral-x"};
    settings->setClipFinderChoice(choice);
    // Both keys are removed behind the settings object's back, so finding them again proves that
    // the second, equal choice was written and not skipped.
    defaults->remove("clipFinderProvider");
    defaults->remove("clipFinderModel");
    settings->setClipFinderChoice(choice);
    EXPECT_EQ(provider.count(), 1);
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(stored()["clipFinderProvider"].toString(), "mistral");
    EXPECT_EQ(stored()["clipFinderModel"].toString(), "mistral-x");

    // Clearing writes empty strings and keeps the keys; a missing key would read as "absent" here.
    settings->setClipFinderChoice(std::nullopt);
    EXPECT_EQ(stored()["clipFinderProvider"].toString("absent"), "");
    EXPECT_EQ(stored()["clipFinderModel"].toString("absent"), "");
    EXPECT_EQ(provider.count(), 2);
}

} // namespace
