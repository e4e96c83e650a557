/*
 * Works out which saved version of a translation a provider and model stand for, and builds the
 * pipeline step that makes it again. What a track recorded comes first and TranslationDefaults
 * fills the gaps; the result is compared with the requested pair. That comparison decides the
 * variant, which both step builders put into their options, and the note shown before a redo
 * follows the same order of cases.
 */
#include "TranslationVersions.h"

#include "settings/AppSettings.h"

#include <QCoreApplication>
#include <QSet>

namespace pelko {

namespace {

// No source, no provider in it, and a raw value that does not parse all give none, so callers fall
// back in one way.
std::optional<LLMProviderID> recordedProvider(const SubtitleTrack &track)
{
    if (!track.source || !track.source->provider)
        return std::nullopt;
    return parseRaw<LLMProviderID>(*track.source->provider);
}

bool madeWith(const SubtitleTrack &track, LLMProviderID provider, const QString &model,
              const TranslationDefaults &defaults)
{
    // Compares effective values, so a track that recorded nothing counts as made with the active
    // provider and its configured model. Without an active provider such a track matches nothing,
    // since an empty optional equals no provider.
    return countsAsTranslation(track) && effectiveProvider(track, defaults) == provider
        && effectiveModel(track, provider, defaults) == model;
}

} // namespace

TranslationDefaults TranslationDefaults::of(const AppSettings &settings)
{
    // Both providers are read now, but the model is looked up at each call through a reference, so
    // `settings` must outlive the returned value.
    return {settings.providers()->activeTranslationProvider(), settings.providers()->translationProvider(),
            [&settings](LLMProviderID provider) { return settings.providers()->modelForProvider(provider); }};
}

bool countsAsTranslation(const SubtitleTrack &track)
{
    return track.origin ? *track.origin == SubtitleOrigin::Translated : !track.isOriginal;
}

std::optional<LLMProviderID> effectiveProvider(const SubtitleTrack &track, const TranslationDefaults &defaults)
{
    if (const auto recorded = recordedProvider(track))
        return recorded;
    return defaults.activeProvider;
}

QString effectiveModel(const SubtitleTrack &track, LLMProviderID provider, const TranslationDefaults &defaults)
{
    if (track.source && track.source->model)
        return *track.source->model;
    return defaults.modelForProvider ? defaults.modelForProvider(provider) : QString();
}

bool matchesTranslation(const SubtitleTrack &track, LLMProviderID provider, const QString &model,
                        const TranslationDefaults &defaults)
{
    return madeWith(track, provider, model, defaults);
}

std::optional<QString> translationVariant(const SubtitleTrack &track, LLMProviderID provider, const QString &model,
                                          const QList<SubtitleTrack> &tracks, const TranslationDefaults &defaults)
{
    // Checked before the list, so a matching track keeps its own variant even if another version
    // matches too. None is a valid result: the track has no variant.
    if (matchesTranslation(track, provider, model, defaults))
        return track.variant;
    QSet<QString> taken;
    for (const SubtitleTrack &other : tracks) {
        if (other.languageCode != track.languageCode)
            continue;
        if (madeWith(other, provider, model, defaults))
            return other.variant;
        if (other.variant)
            taken.insert(*other.variant);
    }
    // "GPT-4o" and "gpt-4o" fold to one name; the later version gets a number instead of
    // overwriting the earlier one's file.
    const QString folded = SubtitleTrack::makeVariant(rawValue(provider), model);
    QString variant = folded;
    // With the folded name and its "-2" both taken, n reaches 3 and the result ends in "-3".
    for (int n = 2; taken.contains(variant); ++n)
        variant = folded + QLatin1Char('-') + QString::number(n);
    return variant;
}

QString translateAgainNote(const SubtitleTrack &track, std::optional<std::pair<LLMProviderID, QString>> choice,
                           const QList<SubtitleTrack> &versions, const TranslationDefaults &defaults)
{
    if (!choice || matchesTranslation(track, choice->first, choice->second, defaults))
        return QCoreApplication::translate("Player", "只重译这一条，原文和其他译文不变。");
    // There is no language filter here, unlike in translationVariant, so `versions` has to hold
    // versions of this track's language only.
    for (const SubtitleTrack &version : versions) {
        if (madeWith(version, choice->first, choice->second, defaults))
            return QCoreApplication::translate("Player", "会替换用 %1 翻译的那一版。").arg(choice->second);
    }
    return QCoreApplication::translate("Player", "换了模型会另存一版，两版都能选。");
}

QList<PipelineStep> retranslateOutdatedSteps(const SubtitleTrack &track, const QList<SubtitleTrack> &tracks,
                                             const TranslationDefaults &defaults)
{
    const std::optional<LLMProviderID> recorded = recordedProvider(track);
    // The stored provider is the last resort, so a step gets a provider even when none is active.
    const LLMProviderID provider = recorded.value_or(defaults.activeProvider.value_or(defaults.storedProvider));
    // A recorded model is used only with a provider that parsed, so it is not sent to a fallback
    // provider. `recorded` being set also implies that track.source is, which the dereference
    // relies on.
    const QString model = recorded && track.source->model
        ? *track.source->model
        : (defaults.modelForProvider ? defaults.modelForProvider(provider) : QString());
    TranslateOptions options;
    options.fullContext = track.source ? track.source->fullContext : std::nullopt;
    options.model = model;
    options.variant = translationVariant(track, provider, model, tracks, defaults);
    return {steps::Translate{track.languageCode, provider, options}};
}

QList<PipelineStep> translateAgainSteps(const SubtitleTrack &track, LLMProviderID provider, const QString &model,
                                        bool fullContext, const QList<SubtitleTrack> &tracks,
                                        const TranslationDefaults &defaults)
{
    TranslateOptions options;
    options.fullContext = fullContext;
    options.model = model;
    options.variant = translationVariant(track, provider, model, tracks, defaults);
    // Set only for a redo chosen in the panel; retranslateOutdatedSteps leaves the default.
    options.fresh = true;
    return {steps::Translate{track.languageCode, provider, options}};
}

} // namespace pelko
