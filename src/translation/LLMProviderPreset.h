#pragma once

#include "common/RawValue.h"

#include "translation/LLMProviderID.h"
#include "translation/LLMProviderReasoning.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// The wire format of a provider's API.
enum class LLMAPIFormat { OpenAI, Anthropic, Gemini };

// One selectable base address of a provider; the first region of a preset is its default.
struct ProviderRegion {
    QString title; // display text
    QString baseURL;

    friend bool operator==(const ProviderRegion &, const ProviderRegion &) = default;
};

// The built-in description of one provider. Immutable; the catalogue is built once.
struct LLMProviderPreset {
    LLMProviderID id = LLMProviderID::Custom;
    QString name; // display name, localised when the catalogue is first built
    std::optional<QString> icon;
    LLMAPIFormat format = LLMAPIFormat::OpenAI;
    QList<ProviderRegion> regions;
    ReasoningStyle reasoning;
    QStringList models; // suggested models, default first
    bool needsAPIKey = true;
    std::optional<QString> keyURL;
    bool sendsTemperature = true;

    // The first region's base URL, or "" when the preset has none.
    QString defaultBaseURL() const;
    // The first suggested model, or "".
    QString defaultModel() const;

    // The nineteen presets in catalogue order; built once, thread-safely, on first use.
    static const QList<LLMProviderPreset> &all();
    // Every identifier has a preset, so this never fails.
    static const LLMProviderPreset &byID(LLMProviderID id);
};

template <>
struct RawValues<LLMAPIFormat> {
    static constexpr std::array<std::string_view, 3> texts{"openAI", "anthropic", "gemini"};
};

} // namespace pelko
