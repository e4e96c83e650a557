/*
 * Derives the provider choices from the translation settings and the preset catalogue, storing
 * nothing itself. A provider counts only when it is both enabled and ready.
 */
#include "settings/ProviderChoice.h"

#include "settings/TranslationProviderSettings.h"
#include "translation/LLMProviderPreset.h"

namespace pelko::ProviderChoice {

bool isUsable(const TranslationProviderSettings &providers, LLMProviderID provider)
{
    return providers.enabledProviders().count(provider) && providers.isProviderReady(provider);
}

QList<UsableProvider> usableProviders(const TranslationProviderSettings &providers)
{
    QList<UsableProvider> usable;
    for (LLMProviderID provider : providers.enabledProvidersInOrder()) {
        if (!providers.isProviderReady(provider))
            continue;
        UsableProvider entry{provider, {}};
        // The configured model goes first so that the duplicate check below drops the preset's
        // copy: configured "b" with presets "a", "b" gives "b", "a".
        const QStringList names = QStringList{providers.modelForProvider(provider)} + LLMProviderPreset::byID(provider).models;
        for (const QString &name : names) {
            if (!name.isEmpty() && !entry.models.contains(name))
                entry.models.append(name);
        }
        usable.append(entry);
    }
    return usable;
}

QString providerDisplayName(const TranslationProviderSettings &providers, LLMProviderID provider)
{
    const QString &name = LLMProviderPreset::byID(provider).name;
    const QString model = providers.modelForProvider(provider).trimmed();
    return model.isEmpty() ? name : name + QStringLiteral(" · ") + model;
}

} // namespace pelko::ProviderChoice
