/*
 * Prepares the model menus and starting choices of the two translation panels, one for translating
 * an existing track again and one for a new language. The group functions list models by provider,
 * and providerModelMenu flattens those groups into menu entries. The defaults functions pick what
 * is selected at first: a redo prefers what the track records, a new translation starts from the
 * settings.
 */
#include "TranslatePanelState.h"

#include "translation/LLMProviderPreset.h"

#include <QCoreApplication>

namespace pelko {

namespace {

void addModel(QStringList &models, const QString &model)
{
    // Empty names and repeats are dropped, so a model keeps the place where it was first added and
    // the order of the calls sets the order of the menu.
    if (!model.isEmpty() && !models.contains(model))
        models << model;
}

QString configuredModel(const TranslationDefaults &defaults, LLMProviderID provider)
{
    // Calling an empty std::function throws, so an unset lookup gives an empty name, which
    // addModel then ignores.
    return defaults.modelForProvider ? defaults.modelForProvider(provider) : QString();
}

std::optional<LLMProviderID> recordedProvider(const SubtitleTrack &track)
{
    return track.source && track.source->provider ? parseRaw<LLMProviderID>(*track.source->provider) : std::nullopt;
}

} // namespace

QList<ModelOption> providerModelMenu(const QList<ProviderGroup> &groups)
{
    QList<ModelOption> options;
    for (const ProviderGroup &group : groups) {
        // With a single provider a heading would tell nothing, so the section stays empty.
        const QString section = groups.size() > 1 ? LLMProviderPreset::byID(group.provider).name : QString();
        for (const QString &model : group.models)
            options << ModelOption{{group.provider, model}, section};
    }
    return options;
}

QList<ProviderGroup> translateAgainModelGroups(const SubtitleTrack &track, const QList<LLMProviderID> &enabled,
                                               const std::optional<ModelChoice> &choice,
                                               const TranslationDefaults &defaults)
{
    QList<LLMProviderID> providers = enabled;
    // The provider that made the track is offered even if it is no longer enabled, and then comes
    // first. If it is enabled, it keeps its place.
    const std::optional<LLMProviderID> recorded = recordedProvider(track);
    if (recorded && !providers.contains(*recorded))
        providers.prepend(*recorded);
    QList<ProviderGroup> groups;
    for (const LLMProviderID provider : providers) {
        ProviderGroup group{provider, {}};
        // The recorded model leads its group. With "b" recorded, "a" configured and the preset
        // list a, b, c, the group becomes b, a, c.
        if (recorded == provider && track.source->model)
            addModel(group.models, *track.source->model);
        addModel(group.models, configuredModel(defaults, provider));
        for (const QString &model : LLMProviderPreset::byID(provider).models)
            addModel(group.models, model);
        // Keeps the current choice in the menu when no other source names it; a choice of a
        // provider outside the list adds nothing.
        if (choice && choice->provider == provider)
            addModel(group.models, choice->model);
        groups << group;
    }
    return groups;
}

QList<ProviderGroup> newTranslationModelGroups(const QList<LLMProviderID> &enabled, const TranslationDefaults &defaults)
{
    // With nothing enabled the stored provider stands in, so there is at least one group.
    const QList<LLMProviderID> providers = enabled.isEmpty() ? QList<LLMProviderID>{defaults.storedProvider} : enabled;
    QList<ProviderGroup> groups;
    for (const LLMProviderID provider : providers) {
        ProviderGroup group{provider, {}};
        addModel(group.models, configuredModel(defaults, provider));
        for (const QString &model : LLMProviderPreset::byID(provider).models)
            addModel(group.models, model);
        groups << group;
    }
    return groups;
}

TranslateChoices translateAgainDefaults(const SubtitleTrack &track, const TranslationDefaults &defaults,
                                        bool settingFullContext)
{
    TranslateChoices result;
    // A recorded provider is used whether or not it is enabled, matching the group that
    // translateAgainModelGroups adds for it. With neither a recorded nor an active provider, the
    // choice is left as initialized.
    if (const std::optional<LLMProviderID> recorded = recordedProvider(track)) {
        result.choice = ModelChoice{*recorded, track.source->model.value_or(configuredModel(defaults, *recorded))};
    } else if (defaults.activeProvider) {
        result.choice = ModelChoice{*defaults.activeProvider, configuredModel(defaults, *defaults.activeProvider)};
    }
    // A recorded false counts too: the setting is used only when the track records nothing.
    result.fullContext = track.source && track.source->fullContext ? *track.source->fullContext : settingFullContext;
    return result;
}

TranslateChoices newTranslationDefaults(const QList<SubtitleLanguage> &languages, const TranslationDefaults &defaults,
                                        bool settingFullContext)
{
    // Unlike a redo, a new translation has a provider in every case, because the stored one backs
    // up the active one.
    const LLMProviderID provider = defaults.activeProvider.value_or(defaults.storedProvider);
    TranslateChoices result;
    // QList::first() must not be called on an empty list.
    result.language = languages.isEmpty() ? QString() : languages.first().code;
    result.choice = ModelChoice{provider, configuredModel(defaults, provider)};
    result.fullContext = settingFullContext;
    return result;
}

QString translateAgainTitle(const SubtitleTrack &track)
{
    return QCoreApplication::translate("Player", "重新翻译 %1").arg(SubtitleLanguage::forCode(track.languageCode).name);
}

} // namespace pelko
