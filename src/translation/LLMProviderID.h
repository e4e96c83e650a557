#pragma once

#include "common/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace pelko {

// The built-in LLM providers. The declaration order is the catalogue order used wherever
// providers are listed or searched; everything that stores a provider stores its raw value.
enum class LLMProviderID {
    OpenAI,
    Anthropic,
    Gemini,
    DeepSeek,
    OpenRouter,
    XAI,
    Mistral,
    Groq,
    Qwen,
    Moonshot,
    Zhipu,
    ZAI,
    Volcengine,
    SiliconFlow,
    MiniMax,
    Mimo,
    Ollama,
    LmStudio,
    Custom,
};

inline constexpr int llmProviderCount = 19;

// Every provider, in catalogue order.
const std::array<LLMProviderID, llmProviderCount> &allLLMProviders();

inline size_t qHash(LLMProviderID id, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(id), seed);
}

template <>
struct RawValues<LLMProviderID> {
    static constexpr std::array<std::string_view, 19> texts{"openai", "anthropic", "gemini", "deepseek", "openrouter", "xai", "mistral", "groq", "qwen", "moonshot", "zhipu", "zai", "volcengine", "siliconflow", "minimax", "mimo", "ollama", "lmstudio", "custom"};
};

} // namespace pelko
