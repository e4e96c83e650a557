// Conversions of the single translation service of older versions into per-provider settings.
#include "settings/TranslationProviderSettings.h"

#include "platform/KeychainStore.h"
#include "settings/UserDefaults.h"
#include "translation/LLMProviderPreset.h"
#include "common/TextFormat.h"

namespace pelko {
namespace {

const QString legacyKeyItem = QStringLiteral("translation-api-key");
// Holds the provider the old settings went to; a second start that still finds the old key
// (because removing it failed) only retries the removal instead of converting again.
const QString migratedMarker = QStringLiteral("legacyTranslationProviderMigratedTo");

// Compares normalized forms on both sides, so spelling differences that normalizing removes do not
// matter. A preset address that cannot be normalized has no value and matches nothing; an address
// matching no region belongs to `Custom`.
LLMProviderID providerForLegacyBaseURL(const QString &normalized)
{
    for (const LLMProviderPreset &preset : LLMProviderPreset::all()) {
        for (const ProviderRegion &region : preset.regions) {
            if (normalizedBaseURL(region.baseURL) == normalized)
                return preset.id;
        }
    }
    return LLMProviderID::Custom;
}

void removeQuietly(KeychainStore &keychain, const QString &item)
{
    try {
        keychain.set(std::nullopt, item);
    } catch (const KeychainError &) {
        // Tried again at the next start.
    }
}

} // namespace

const QString &TranslationProviderSettings::legacyKeyItemName()
{
    // `secretItemNames` includes this name, so the old key arrives with the one keyring read in
    // `load`.
    return legacyKeyItem;
}

// Needs the provider keys already loaded, and must run before `computeFirstRunProviders`, which
// looks at the keys and the chosen provider set here.
void TranslationProviderSettings::migrateLegacyProvider(const std::optional<QString> &oldKey)
{
    if (const std::optional<QString> done = m_defaults.string(migratedMarker)) {
        if (oldKey) {
            const LLMProviderID target = parseRaw<LLMProviderID>(*done).value_or(LLMProviderID::OpenAI);
            // A key already held for the target wins and is not overwritten by the old one.
            // Otherwise the store is tried again, and the old item is removed only once that did
            // not throw.
            bool moved = !apiKeyForProvider(target).isEmpty();
            if (!moved) {
                try {
                    setAPIKey(*oldKey, target);
                    moved = true;
                } catch (const KeychainError &) {
                }
            }
            if (moved)
                removeQuietly(m_keychain, legacyKeyItem);
        }
        return;
    }

    const std::optional<QString> oldBaseURL = m_defaults.string("translationBaseURL");
    // With neither a key nor an address there is nothing to convert, and no marker is written.
    if (!oldKey && !oldBaseURL)
        return;

    LLMProviderID provider = LLMProviderID::OpenAI;
    if (oldBaseURL) {
        // An address that cannot be normalized is dropped: the provider stays `OpenAI` and keeps
        // its default address.
        if (const std::optional<QString> normalized = normalizedBaseURL(*oldBaseURL)) {
            provider = providerForLegacyBaseURL(*normalized);
            setBaseURLForProvider(*normalized, provider);
        }
    }
    if (const std::optional<QString> model = m_defaults.string("translationModel"))
        setModelForProvider(*model, provider);

    bool keyMoved = true;
    if (oldKey) {
        try {
            setAPIKey(*oldKey, provider);
        } catch (const KeychainError &) {
            keyMoved = false; // the old item stays, so the key is not lost
        }
        if (keyMoved)
            removeQuietly(m_keychain, legacyKeyItem);
    }
    storeTranslationProvider(provider);
    persistProviderOptions();
    m_defaults.remove("translationBaseURL");
    m_defaults.remove("translationModel");
    // Written even when the key could not be moved: the next start then takes the branch at the
    // top and retries the key alone, leaving the converted address and model untouched.
    m_defaults.setValue(migratedMarker, rawValue(provider));
}

// Turns the old shared pace into a limit for each enabled provider, so it has to run once the
// enabled set is known. Removing the old entries at the end keeps it from running again.
void TranslationProviderSettings::migrateTranslationPace()
{
    const std::optional<QString> pace = m_defaults.string("translationPace");
    if (!pace)
        return;
    // Used for any pace not named below; "custom" without a stored count gives 4.
    qint64 concurrency = 3;
    if (*pace == QLatin1String("economical"))
        concurrency = 1;
    else if (*pace == QLatin1String("fast"))
        concurrency = 6;
    else if (*pace == QLatin1String("custom"))
        concurrency = m_defaults.integer("translationCustomConcurrency").value_or(4);

    for (LLMProviderID provider : m_enabledProviders) {
        // A provider with its own limit keeps it. The count is passed on unclamped, since
        // `maxConcurrencyForProvider` limits it to 1–32 when read.
        if (!optionsForProvider(provider).maxConcurrency)
            setMaxConcurrencyForProvider(concurrency, provider);
    }
    persistProviderOptions();
    m_defaults.remove("translationPace");
    m_defaults.remove("translationCustomConcurrency");
}

} // namespace pelko
