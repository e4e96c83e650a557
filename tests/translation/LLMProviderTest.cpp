/*
 * Checks the catalogue of LLM providers and the endpoint settings built on it. Provider ids map to
 * raw texts and to presets; a preset tells whether a key is needed, which base URL and model to
 * start with, and which reasoning levels to offer. A base URL is cleaned or rejected, and an
 * endpoint combines provider, URL, key and model into a verdict on whether it can be used. Custom
 * header lists go through JSON and back. None of this touches the network.
 */
#include "translation/LLMEndpoint.h"
#include "translation/LLMProviderPreset.h"

#include <gtest/gtest.h>

using namespace pelko;

TEST(LLMProviderID, NineteenRoundTripInCatalogueOrder)
{
    // The order is part of the contract: OpenAI stands first and Custom last. A new provider
    // changes the count here and for the presets below.
    EXPECT_EQ(allLLMProviders().size(), 19u);
    EXPECT_EQ(allLLMProviders().front(), LLMProviderID::OpenAI);
    EXPECT_EQ(allLLMProviders().back(), LLMProviderID::Custom);
    for (LLMProviderID id : allLLMProviders())
        EXPECT_EQ(parseRaw<LLMProviderID>(rawValue(id)), id);
    // Raw texts are matched exactly, so the enumerator's spelling is not accepted in their place.
    EXPECT_FALSE(parseRaw<LLMProviderID>("OpenAI"));
    EXPECT_EQ(LLMProviderPreset::all().size(), 19);
    // Catches a preset that is missing or filed under another provider's id.
    for (LLMProviderID id : allLLMProviders())
        EXPECT_EQ(LLMProviderPreset::byID(id).id, id);
}

TEST(LLMProviderPreset, KeyNeedsAndDefaults)
{
    for (const LLMProviderPreset &preset : LLMProviderPreset::all()) {
        // These three work without a key; for the others an empty key blocks readiness unless the
        // endpoint is local.
        const bool keyless = preset.id == LLMProviderID::Ollama || preset.id == LLMProviderID::LmStudio
            || preset.id == LLMProviderID::Custom;
        EXPECT_EQ(preset.needsAPIKey, !keyless) << rawValue(preset.id).toStdString();
        // Custom is left out because its default base URL is empty, which normalizedBaseURL
        // rejects.
        if (preset.id != LLMProviderID::Custom) {
            EXPECT_TRUE(normalizedBaseURL(preset.defaultBaseURL())) << rawValue(preset.id).toStdString();
        }
    }
    const LLMProviderPreset &custom = LLMProviderPreset::byID(LLMProviderID::Custom);
    EXPECT_FALSE(custom.icon);
    EXPECT_FALSE(custom.keyURL);
    EXPECT_EQ(custom.defaultBaseURL(), "");
    EXPECT_EQ(custom.defaultModel(), "");
    EXPECT_EQ(LLMProviderPreset::byID(LLMProviderID::Qwen).regions.size(), 2);
    EXPECT_FALSE(LLMProviderPreset::byID(LLMProviderID::Anthropic).sendsTemperature);
    EXPECT_EQ(LLMProviderPreset::byID(LLMProviderID::Ollama).defaultBaseURL(), "http://localhost:11434/v1");
}

TEST(ReasoningStyle, SupportedLevelsPerStyle)
{
    using L = ReasoningLevel;
    // The comparison covers order as well as content: Automatic first, then rising effort. Not
    // every style can express every level: Moonshot has nothing between Off and High, and
    // Anthropic offers no Off.
    EXPECT_EQ(LLMProviderPreset::byID(LLMProviderID::DeepSeek).reasoning.supportedLevels(),
              (QList<L>{L::Automatic, L::Off, L::Low, L::High}));
    EXPECT_EQ(LLMProviderPreset::byID(LLMProviderID::Moonshot).reasoning.supportedLevels(),
              (QList<L>{L::Automatic, L::Off, L::High}));
    EXPECT_EQ(LLMProviderPreset::byID(LLMProviderID::Custom).reasoning.supportedLevels(),
              (QList<L>{L::Automatic, L::Off, L::Minimal, L::Low, L::Medium, L::High}));
    EXPECT_EQ(LLMProviderPreset::byID(LLMProviderID::Anthropic).reasoning.supportedLevels(),
              (QList<L>{L::Automatic, L::Low, L::Medium, L::High}));
    EXPECT_EQ(parseRaw<ReasoningLevel>("medium"), L::Medium);
    EXPECT_FALSE(parseRaw<ReasoningLevel>("Medium"));
}

struct BaseURLCase {
    const char *text;
    const char *normalized; // nullptr: no value
};

class NormalizedBaseURL : public ::testing::TestWithParam<BaseURLCase> {};

TEST_P(NormalizedBaseURL, CleansOrRejects)
{
    const std::optional<QString> result = normalizedBaseURL(QString::fromUtf8(GetParam().text));
    // Two kinds of case share the table: with nullptr the text must be rejected, otherwise the
    // cleaned text must match exactly.
    if (!GetParam().normalized)
        EXPECT_FALSE(result) << GetParam().text << " gave " << result.value_or("").toStdString();
    else
        EXPECT_EQ(result, QString::fromUtf8(GetParam().normalized)) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Table, NormalizedBaseURL, ::testing::Values(
    BaseURLCase{"  https://api.example.com/v1///  \n", "https://api.example.com/v1"},
    BaseURLCase{"http://localhost:1234/v1", "http://localhost:1234/v1"},
    BaseURLCase{"ftp://files.example.com/v1", nullptr},
    BaseURLCase{"httpx://api.example.com/v1", nullptr},
    BaseURLCase{"HTTPS://api.example.com", nullptr},
    BaseURLCase{"api.example.com:8080", nullptr},
    BaseURLCase{"http:///v1", nullptr},
    BaseURLCase{"", nullptr},
    BaseURLCase{"///", nullptr}));

TEST(LLMEndpoint, ReadinessNeedsAURLAModelAndAKeyUnlessLocal)
{
    // An empty key is fine here, since Ollama's preset asks for none.
    LLMEndpoint ollama{LLMProviderID::Ollama, "http://localhost:11434/v1", "", "qwen3", ReasoningLevel::Automatic, {}};
    EXPECT_TRUE(ollama.isReady());
    LLMEndpoint deepSeek{LLMProviderID::DeepSeek, "https://api.deepseek.com/v1", "", "deepseek-flash", ReasoningLevel::Off, {}};
    EXPECT_FALSE(deepSeek.isReady());
    // A key of nothing but whitespace counts as no key, and the same goes for the model below.
    deepSeek.apiKey = " \t ";
    EXPECT_FALSE(deepSeek.isReady());
    deepSeek.apiKey = "sk";
    EXPECT_TRUE(deepSeek.isReady());
    deepSeek.model = "   ";
    EXPECT_FALSE(deepSeek.isReady());

    // DeepSeek normally needs a key, but a host ending in .local makes the endpoint local and
    // lifts that need.
    LLMEndpoint lan{LLMProviderID::DeepSeek, "http://gpu.local:8000/v1", "", "m", ReasoningLevel::Automatic, {}};
    EXPECT_TRUE(lan.isLocal());
    EXPECT_TRUE(lan.isReady());
    for (const char *local : {"http://127.0.0.1:8080", "http://[::1]:8080/v1", "http://localhost"})
        EXPECT_TRUE((LLMEndpoint{LLMProviderID::OpenAI, local, "", "m", ReasoningLevel::Automatic, {}}.isLocal())) << local;
    EXPECT_FALSE((LLMEndpoint{LLMProviderID::OpenAI, "https://api.openai.com", "", "m", ReasoningLevel::Automatic, {}}.isLocal()));
    // Ready without a key because the Custom preset does not need one; whether "box" counts as
    // local is not asserted.
    EXPECT_TRUE((LLMEndpoint{LLMProviderID::Custom, "http://box:1/v1", "", "m", ReasoningLevel::Automatic, {}}.isReady()));
}

TEST(CustomHeader, ListsRoundTripAndAMissingMemberFailsTheList)
{
    // Covers text outside the basic plane and an empty value; an empty value is valid, while the
    // missing one below is not.
    const QList<CustomHeader> headers = {{QUuid::createUuid(), "X-Team", "字幕 🎬"}, {QUuid::createUuid(), "A", ""}};
    EXPECT_EQ(decodeCustomHeaders(encodeCustomHeaders(headers)), headers);
    // Without "value" the whole list fails instead of coming back shorter, so a caller can tell
    // damage from an empty list.
    EXPECT_FALSE(decodeCustomHeaders(R"([{"id":"6F1C2B9E-3D4A-4E5F-8A7B-0C1D2E3F4A5B","name":"A"}])"));
    EXPECT_FALSE(decodeCustomHeaders("not json"));
}
