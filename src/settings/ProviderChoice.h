#pragma once

#include "translation/LLMProviderID.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pelko {

class AppSettings;
class TranslationProviderSettings;

// Which LLM providers the settings make usable right now, with which models, and how a choice
// is written as one line. Every provider menu of the program and the clip finder take their
// entries from here, so the order and tie-breaks are the same everywhere. Recomputed on every
// call; main thread.
namespace ProviderChoice {

// An enabled provider whose endpoint is ready, with its model names.
struct UsableProvider {
    LLMProviderID provider = LLMProviderID::OpenAI;
    // The configured model as stored, then the preset's models; empty names and later repeats
    // dropped (exact comparison), so the configured model always stands first and once.
    QStringList models;
    friend bool operator==(const UsableProvider &, const UsableProvider &) = default;
};

// Whether the provider is switched on and its endpoint is ready.
bool isUsable(const TranslationProviderSettings &providers, LLMProviderID provider);
// The usable providers in catalogue order; empty when none is.
QList<UsableProvider> usableProviders(const TranslationProviderSettings &providers);
// "DeepSeek · deepseek-flash": the preset's name and the trimmed configured model, or the name
// alone when the model is blank.
QString providerDisplayName(const TranslationProviderSettings &providers, LLMProviderID provider);

} // namespace ProviderChoice
} // namespace pelko
