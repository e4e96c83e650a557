/*
 * Builds the provider list once, on first use, by casting 0 to 18, which needs the enum values to
 * stay contiguous.
 */
#include "translation/LLMProviderID.h"

namespace pelko {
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

} // namespace pelko
