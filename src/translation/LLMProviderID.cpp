#include "translation/LLMProviderID.h"

namespace pelko {
namespace {

constexpr std::array<const char *, llmProviderCount> rawValues = {
    "openai", "anthropic", "gemini", "deepseek", "openrouter", "xai", "mistral",
    "groq", "qwen", "moonshot", "zhipu", "zai", "volcengine", "siliconflow",
    "minimax", "mimo", "ollama", "lmstudio", "custom",
};

} // namespace

const std::array<LLMProviderID, llmProviderCount> &allLLMProviders()
{
    static const std::array<LLMProviderID, llmProviderCount> all = [] {
        std::array<LLMProviderID, llmProviderCount> ids{};
        for (int i = 0; i < llmProviderCount; ++i)
            ids[i] = static_cast<LLMProviderID>(i);
        return ids;
    }();
    return all;
}

QString rawValue(LLMProviderID id)
{
    return QString::fromLatin1(rawValues[static_cast<int>(id)]);
}

std::optional<LLMProviderID> parseLLMProviderID(const QString &text)
{
    for (int i = 0; i < llmProviderCount; ++i) {
        if (text == QLatin1String(rawValues[i]))
            return static_cast<LLMProviderID>(i);
    }
    return std::nullopt;
}

} // namespace pelko
