// The translation services of the settings: loading, the values worked out from them, the keys
// and headers in the keychain and the ready set.
#include "settings/TranslationProviderSettings.h"

#include "platform/KeychainStore.h"
#include "platform/SecretWriter.h"
#include "platform/UsageEvents.h"
#include "settings/SettingDescriptor.h"
#include "settings/UserDefaults.h"
#include "translation/LLMProviderPreset.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace pelko {
namespace {

const QString modelListSecretItem = QStringLiteral("model-list-signing-key");

} // namespace

// The raw value is part of the stored name, so changing it would leave existing keys under a name
// no longer looked up. The dot keeps these names apart from the legacy item.
QString TranslationProviderSettings::apiKeyItem(LLMProviderID provider)
{
    return QStringLiteral("translation-api-key.") + rawValue(provider);
}

QString TranslationProviderSettings::headersItem(LLMProviderID provider)
{
    return QStringLiteral("translation-headers.") + rawValue(provider);
}

// Reads nothing yet; `load` fills the values. The defaults, keychain and usage objects are held by
// reference and must outlive this one.
TranslationProviderSettings::TranslationProviderSettings(UserDefaults &defaults, KeychainStore &keychain,
                                                         UsageEvents &usage, QObject *parent)
    : QObject(parent), m_defaults(defaults), m_keychain(keychain), m_usage(usage)
{
}

// Must list every item that `load` looks up: one left out would seem missing there even when the
// keyring holds it.
QStringList TranslationProviderSettings::secretItemNames()
{
    QStringList names;
    for (LLMProviderID provider : allLLMProviders())
        names << apiKeyItem(provider) << headersItem(provider);
    names << legacyKeyItemName() << modelListSecretItem;
    return names;
}

void TranslationProviderSettings::load()
{
    // While this is unset, `reportTranslationServiceReady` returns at once, so keys moved by the
    // migrations below are not reported as newly ready services.
    m_readyProviders.reset();
    loadSettings(settingTable(), *this, m_defaults);

    // Every secret of the providers in one read: each look-up is a round trip to the keyring.
    const QHash<QString, QString> secrets = m_keychain.getMany(secretItemNames());
    // A missing item gives an empty secret, which `modelListSecret` replaces when first asked.
    m_modelListSecret = QByteArray::fromHex(secrets.value(modelListSecretItem).toLatin1());

    // Cleared first so that a repeated load drops entries the keyring no longer has. The maps are
    // filled directly, without the change signals.
    m_providerKeys.clear();
    m_providerHeaders.clear();
    for (LLMProviderID provider : allLLMProviders()) {
        if (const auto key = secrets.constFind(apiKeyItem(provider)); key != secrets.cend())
            m_providerKeys[provider] = *key;
        if (const auto text = secrets.constFind(headersItem(provider)); text != secrets.cend()) {
            // Headers that cannot be decoded are left out of memory, while the stored item stays
            // as it is.
            if (const auto headers = decodeCustomHeaders(text->toUtf8()))
                m_providerHeaders[provider] = *headers;
        }
    }

    const auto oldKey = secrets.constFind(legacyKeyItemName());
    migrateLegacyProvider(oldKey == secrets.cend() ? std::nullopt : std::make_optional(*oldKey));
    // Tests for presence, not content, so a stored empty list counts as the user's choice and is
    // not recomputed.
    if (!m_defaults.contains("enabledProviders"))
        computeFirstRunProviders();
    // Comes after the first-run step because it sets limits only for enabled providers.
    migrateTranslationPace();

    ProviderSet ready;
    for (LLMProviderID provider : m_enabledProviders) {
        if (isProviderReady(provider))
            ready.insert(provider);
    }
    // The baseline for later reports: providers ready at start are known already, and only those
    // added afterwards count as new.
    m_readyProviders = ready;
}

// Enables each provider with a non-empty key. The chosen provider is judged by readiness instead,
// so it is included if its endpoint is ready even without a key.
void TranslationProviderSettings::computeFirstRunProviders()
{
    ProviderSet providers;
    for (const auto &[provider, key] : m_providerKeys) {
        if (!key.isEmpty())
            providers.insert(provider);
    }
    if (isProviderReady(m_translationProvider))
        providers.insert(m_translationProvider);
    setEnabledProviders(providers);
}

// ---- Values worked out from the settings ----

TranslationProviderSettings::ProviderOptions TranslationProviderSettings::optionsForProvider(LLMProviderID provider) const
{
    // Looked up with `find`, since indexing would insert an entry; a provider without one gets
    // options that are all unset.
    const auto it = m_providerOptions.find(provider);
    return it == m_providerOptions.end() ? ProviderOptions() : it->second;
}

QString TranslationProviderSettings::baseURLForProvider(LLMProviderID provider) const
{
    // Only an unset address falls back to the preset; a stored empty text is returned as it is.
    return optionsForProvider(provider).baseURL.value_or(LLMProviderPreset::byID(provider).defaultBaseURL());
}

QString TranslationProviderSettings::modelForProvider(LLMProviderID provider) const
{
    return optionsForProvider(provider).model.value_or(LLMProviderPreset::byID(provider).defaultModel());
}

QString TranslationProviderSettings::apiKeyForProvider(LLMProviderID provider) const
{
    const auto it = m_providerKeys.find(provider);
    return it == m_providerKeys.end() ? QString() : it->second;
}

QList<CustomHeader> TranslationProviderSettings::headersForProvider(LLMProviderID provider) const
{
    const auto it = m_providerHeaders.find(provider);
    return it == m_providerHeaders.end() ? QList<CustomHeader>() : it->second;
}

ReasoningLevel TranslationProviderSettings::reasoningForProvider(LLMProviderID provider) const
{
    const QList<ReasoningLevel> supported = LLMProviderPreset::byID(provider).reasoning.supportedLevels();
    const std::optional<ReasoningLevel> chosen = optionsForProvider(provider).reasoning;
    // A stored level the preset does not support is passed over, not erased. With Off and
    // Automatic supported and another level stored, the result is Off; without Off it is
    // Automatic.
    if (chosen && supported.contains(*chosen))
        return *chosen;
    return supported.contains(ReasoningLevel::Off) ? ReasoningLevel::Off : ReasoningLevel::Automatic;
}

int TranslationProviderSettings::maxConcurrencyForProvider(LLMProviderID provider) const
{
    // A stored 0 becomes 1 and 100 becomes 32; the stored number itself is not changed.
    if (const std::optional<qint64> stored = optionsForProvider(provider).maxConcurrency)
        return int(std::clamp<qint64>(*stored, 1, 32));
    // The condition covers both tests: a provider that needs a key, or `Custom`, gets 3, and any
    // other gets 1.
    return LLMProviderPreset::byID(provider).needsAPIKey || provider == LLMProviderID::Custom ? 3 : 1;
}

QList<LLMProviderID> TranslationProviderSettings::enabledProvidersInOrder() const
{
    return QList<LLMProviderID>(m_enabledProviders.begin(), m_enabledProviders.end());
}

// The chosen provider wins while enabled, even if not ready. Otherwise the first ready one in set
// order is taken, then the first enabled one, so a result may be unready; there is none only when
// nothing is enabled.
std::optional<LLMProviderID> TranslationProviderSettings::activeTranslationProvider() const
{
    if (m_enabledProviders.count(m_translationProvider))
        return m_translationProvider;
    const QList<LLMProviderID> enabled = enabledProvidersInOrder();
    for (LLMProviderID provider : enabled) {
        if (isProviderReady(provider))
            return provider;
    }
    if (!enabled.isEmpty())
        return enabled.first();
    return std::nullopt;
}

LLMEndpoint TranslationProviderSettings::endpointForProvider(LLMProviderID provider) const
{
    // Filled by position, so this order must follow the fields of `LLMEndpoint`.
    return {provider,
            baseURLForProvider(provider),
            apiKeyForProvider(provider),
            modelForProvider(provider),
            reasoningForProvider(provider),
            headersForProvider(provider)};
}

bool TranslationProviderSettings::isProviderReady(LLMProviderID provider) const
{
    return endpointForProvider(provider).isReady();
}

// ---- Changes ----

void TranslationProviderSettings::setProviderEnabled(bool enabled, LLMProviderID provider)
{
    ProviderSet providers = m_enabledProviders;
    if (enabled)
        providers.insert(provider);
    else
        providers.erase(provider);
    setEnabledProviders(providers);
}

void TranslationProviderSettings::setModelForProvider(const QString &model, LLMProviderID provider)
{
    OptionsMap options = m_providerOptions;
    // Creates the provider's entry if there is none and leaves its other options alone; the
    // setters below work the same way.
    options[provider].model = model;
    setProviderOptions(options);
}

void TranslationProviderSettings::setBaseURLForProvider(const QString &baseURL, LLMProviderID provider)
{
    OptionsMap options = m_providerOptions;
    options[provider].baseURL = baseURL;
    setProviderOptions(options);
}

void TranslationProviderSettings::setReasoningForProvider(ReasoningLevel reasoning, LLMProviderID provider)
{
    OptionsMap options = m_providerOptions;
    options[provider].reasoning = reasoning;
    setProviderOptions(options);
}

void TranslationProviderSettings::setMaxConcurrencyForProvider(qint64 maxConcurrency, LLMProviderID provider)
{
    OptionsMap options = m_providerOptions;
    // Stored as given; the 1–32 range is applied on reading.
    options[provider].maxConcurrency = maxConcurrency;
    setProviderOptions(options);
}

void TranslationProviderSettings::setProviderKeys(const KeyMap &keys)
{
    // Comparing whole maps keeps an unchanged assignment from sending a signal.
    if (m_providerKeys == keys)
        return;
    m_providerKeys = keys;
    emit providerKeysChanged();
}

void TranslationProviderSettings::setProviderHeaders(const HeaderMap &headers)
{
    if (m_providerHeaders == headers)
        return;
    m_providerHeaders = headers;
    emit providerHeadersChanged();
}

// Updates memory first and the keyring second, so the key is usable in this run even if storing
// fails. With a writer the store is handed over to it; without one, a KeychainError reaches the
// caller after the readiness report.
void TranslationProviderSettings::setAPIKey(const QString &typed, LLMProviderID provider)
{
    // Kept as it will be sent: a pasted key loses its line breaks and surrounding spaces.
    const QString key = cleanedAPIKey(typed);
    // Edits a copy because `setProviderKeys` compares it with the held map; changing the member in
    // place would leave no difference and no signal.
    KeyMap keys = m_providerKeys;
    keys[provider] = key;
    setProviderKeys(keys);
    if (m_writer) {
        m_writer->write(apiKeyItem(provider), key);
        reportTranslationServiceReady();
        return;
    }
    std::exception_ptr failure;
    try {
        m_keychain.set(key, apiKeyItem(provider));
    } catch (const KeychainError &) {
        // Held back so that the report below still runs: the key in memory may have made the
        // provider ready.
        failure = std::current_exception();
    }
    reportTranslationServiceReady();
    if (failure)
        std::rethrow_exception(failure);
}

// Memory takes the new headers before anything is stored, so they stay in effect here when
// encoding or the keyring fails. A KeychainError from the direct write goes to the caller.
void TranslationProviderSettings::setHeaders(const QList<CustomHeader> &headers, LLMProviderID provider)
{
    HeaderMap all = m_providerHeaders;
    all[provider] = headers;
    setProviderHeaders(all);
    // Left unset for an empty list, which removes the stored item.
    std::optional<QString> text;
    if (!headers.isEmpty()) {
        const QByteArray encoded = encodeCustomHeaders(headers);
        // A list that cannot be written keeps what is stored rather than deleting it.
        if (encoded.isEmpty())
            return;
        text = QString::fromUtf8(encoded);
    }
    if (m_writer)
        m_writer->write(headersItem(provider), text);
    else
        m_keychain.set(text, headersItem(provider));
}

// Returns the same secret throughout a run, creating it on first need. When it cannot be stored,
// it still serves this run, and the next start makes another.
QByteArray TranslationProviderSettings::modelListSecret()
{
    // Also rejects a missing or shortened stored value. The new one has exactly 8 × 4 = 32 bytes
    // and so passes this test next time.
    if (m_modelListSecret.size() >= 32)
        return m_modelListSecret;
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    m_modelListSecret = QByteArray(reinterpret_cast<const char *>(words), sizeof words);
    // The keyring holds text, so the bytes go in as 64 hex digits, which `load` turns back.
    const QString text = QString::fromLatin1(m_modelListSecret.toHex());
    if (m_writer) {
        m_writer->write(modelListSecretItem, text);
    } else {
        try {
            m_keychain.set(text, modelListSecretItem);
        } catch (const KeychainError &) {
            // Lists cached in this run will simply be fetched again after a restart.
        }
    }
    return m_modelListSecret;
}

// Compares the ready set with the last known one and reports the difference. It does nothing until
// `load` has set the baseline.
void TranslationProviderSettings::reportTranslationServiceReady()
{
    if (!m_readyProviders)
        return;
    ProviderSet ready;
    for (LLMProviderID provider : m_enabledProviders) {
        if (isProviderReady(provider))
            ready.insert(provider);
    }
    if (ready == *m_readyProviders)
        return;
    const ProviderSet old = *m_readyProviders;
    // Moved on before the usage check, so a provider that becomes ready while usage is not started
    // is not captured later as new.
    m_readyProviders = ready;
    if (m_usage.isStarted()) {
        for (LLMProviderID provider : ready) {
            // Going from one ready provider to two sends one event, for the added one, with
            // "is_first" false. A provider that stops being ready sends none, but the properties
            // below are still updated.
            if (old.count(provider))
                continue;
            m_usage.capture(QStringLiteral("translation_service_ready"),
                            {{"provider", rawValue(provider)},
                             {"model", modelForProvider(provider)},
                             {"is_first", old.empty()}});
        }
    }
    const std::optional<LLMProviderID> active = activeTranslationProvider();
    QStringList readyIds;
    for (LLMProviderID provider : ready)
        readyIds.append(rawValue(provider));
    // The active provider can be enabled yet unready, so the first argument needs both an active
    // provider and its presence in the ready set.
    m_usage.registerTranslationProperties(active && ready.count(*active), readyIds);
}

} // namespace pelko
