// The translation-service side of the settings: providers, options, keys, headers and the
// ready set.
#include "settings/AppSettings.h"

#include "platform/KeychainStore.h"
#include "platform/UsageEvents.h"
#include "settings/UserDefaults.h"
#include "translation/LLMProviderPreset.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace pelko {
namespace {

// Keychain item name of a provider's API key: a fixed prefix and the provider's raw value.
// Listing, loading and saving build the name here, so a change to the prefix or to a raw value
// leaves keys already stored under the old name unfound.
QString keyItem(LLMProviderID provider)
{
    return QStringLiteral("translation-api-key.") + rawValue(provider);
}

QString headersItem(LLMProviderID provider)
{
    return QStringLiteral("translation-headers.") + rawValue(provider);
}

// The whole document decodes or nothing does: a member of the wrong type or an unknown
// reasoning text gives no options at all.
std::optional<AppSettings::OptionsMap> decodeOptions(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // A parse error and a top-level array end the same way; loadProviderSettings turns the missing
    // result into an empty map.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    AppSettings::OptionsMap map;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it.value().isObject())
            return std::nullopt;
        const QJsonObject member = it.value().toObject();
        AppSettings::ProviderOptions options;
        // Returns false only for a value of the wrong type. An absent or null value returns true
        // and leaves the field unset, which later selects the preset's default.
        const auto text = [&](const char *name, std::optional<QString> &field) {
            const QJsonValue value = member.value(QLatin1String(name));
            if (value.isUndefined() || value.isNull())
                return true;
            if (!value.isString())
                return false;
            field = value.toString();
            return true;
        };
        if (!text("baseURL", options.baseURL) || !text("model", options.model))
            return std::nullopt;
        const QJsonValue reasoning = member.value("reasoning");
        if (!reasoning.isUndefined() && !reasoning.isNull()) {
            if (!reasoning.isString())
                return std::nullopt;
            options.reasoning = parseRaw<ReasoningLevel>(reasoning.toString());
            if (!options.reasoning)
                return std::nullopt;
        }
        const QJsonValue concurrency = member.value("maxConcurrency");
        if (!concurrency.isUndefined() && !concurrency.isNull()) {
            const double number = concurrency.toDouble(qQNaN());
            // Only whole numbers pass: 4.0 becomes 4, while 4.5 gives up the document. The 9.0e15
            // bound stays below 2^53, where a double still holds every integer exactly, and keeps
            // the cast to qint64 in range. A value such as 0 or 500 is kept as it is, since the
            // usable range is applied in maxConcurrencyForProvider.
            if (!concurrency.isDouble() || std::trunc(number) != number || std::fabs(number) > 9.0e15)
                return std::nullopt;
            options.maxConcurrency = qint64(number);
        }
        // An unknown provider id is skipped rather than refused, but only after its member has
        // passed the checks above, so a wrong type under an unknown id still rejects everything. A
        // skipped entry is not in the map and so is absent from the next document that
        // persistProviderOptions writes.
        if (const std::optional<LLMProviderID> id = parseRaw<LLMProviderID>(it.key()))
            map[*id] = options;
    }
    return map;
}

// Unset fields are left out instead of written as null or as the preset's value, so decodeOptions
// gives them back unset and they keep following the preset. A provider whose fields are all unset
// still gets an empty object.
QJsonObject encodeOptions(const AppSettings::OptionsMap &map)
{
    QJsonObject root;
    for (const auto &[provider, options] : map) {
        QJsonObject member;
        if (options.baseURL)
            member.insert("baseURL", *options.baseURL);
        if (options.model)
            member.insert("model", *options.model);
        if (options.reasoning)
            member.insert("reasoning", rawValue(*options.reasoning));
        if (options.maxConcurrency)
            member.insert("maxConcurrency", double(*options.maxConcurrency));
        root.insert(rawValue(provider), member);
    }
    return root;
}

} // namespace

// Gives two names per provider, the same ones loadProviderSettings looks up in its hash; a secret
// missing from that hash counts as not set.
QStringList AppSettings::providerSecretNames()
{
    QStringList names;
    for (LLMProviderID provider : allLLMProviders())
        names << keyItem(provider) << headersItem(provider);
    return names;
}

// Replaces the provider state in memory from the user defaults and from secrets already read by
// the caller. It emits no change signals and writes nothing back, and each container is cleared
// first, so values from an earlier load do not linger.
void AppSettings::loadProviderSettings(const QHash<QString, QString> &secrets)
{
    m_providerOptions.clear();
    // A document that does not decode leaves the map empty and each provider on its preset. The
    // stored bytes stay as they are until persistProviderOptions next runs.
    if (const std::optional<QByteArray> data = m_defaults.data("translationProviderOptions"))
        m_providerOptions = decodeOptions(*data).value_or(OptionsMap());

    m_translationProvider = parseRaw<LLMProviderID>(m_defaults.string("translationProvider").value_or(QString()))
                                .value_or(LLMProviderID::OpenAI);

    m_providerKeys.clear();
    m_providerHeaders.clear();
    for (LLMProviderID provider : allLLMProviders()) {
        if (const auto key = secrets.constFind(keyItem(provider)); key != secrets.cend())
            m_providerKeys[provider] = *key;
        if (const auto text = secrets.constFind(headersItem(provider)); text != secrets.cend()) {
            // Header text that does not decode leaves the provider without an entry, which
            // headersForProvider reads as an empty list; the stored item is not touched.
            if (const auto headers = decodeCustomHeaders(text->toUtf8()))
                m_providerHeaders[provider] = *headers;
        }
    }

    m_enabledProviders.clear();
    const QJsonValue enabled = m_defaults.value("enabledProviders");
    // Anything but an array leaves the set empty. Unlike the options, elements are judged one by
    // one, so an unknown id drops only itself.
    if (enabled.isArray()) {
        for (const QJsonValue &element : enabled.toArray()) {
            if (const auto id = parseRaw<LLMProviderID>(element.toString()))
                m_enabledProviders.insert(*id);
        }
    }
}

// Works from m_providerKeys and m_translationProvider, so loadProviderSettings has to run first.
// The result replaces the enabled set rather than adding to it, and is persisted through
// setEnabledProviders.
void AppSettings::computeFirstRunProviders()
{
    ProviderSet providers;
    for (const auto &[provider, key] : m_providerKeys) {
        if (!key.isEmpty())
            providers.insert(provider);
    }
    // The selected provider is judged by its whole endpoint, not by its key alone, so it can be
    // enabled without a stored key if its endpoint counts as ready.
    if (isProviderReady(m_translationProvider))
        providers.insert(m_translationProvider);
    setEnabledProviders(providers);
}

// ---- Values worked out from the settings ----

AppSettings::ProviderOptions AppSettings::optionsForProvider(LLMProviderID provider) const
{
    // A provider without an entry yields options with every field unset, so the getters below can
    // apply their fallbacks without a separate test, and the lookup never adds an entry.
    const auto it = m_providerOptions.find(provider);
    return it == m_providerOptions.end() ? ProviderOptions() : it->second;
}

QString AppSettings::baseURLForProvider(LLMProviderID provider) const
{
    // The preset applies only while the field is unset; a stored empty string counts as a choice
    // and is returned as it is.
    return optionsForProvider(provider).baseURL.value_or(LLMProviderPreset::byID(provider).defaultBaseURL());
}

QString AppSettings::modelForProvider(LLMProviderID provider) const
{
    return optionsForProvider(provider).model.value_or(LLMProviderPreset::byID(provider).defaultModel());
}

QString AppSettings::apiKeyForProvider(LLMProviderID provider) const
{
    const auto it = m_providerKeys.find(provider);
    return it == m_providerKeys.end() ? QString() : it->second;
}

QList<CustomHeader> AppSettings::headersForProvider(LLMProviderID provider) const
{
    const auto it = m_providerHeaders.find(provider);
    return it == m_providerHeaders.end() ? QList<CustomHeader>() : it->second;
}

ReasoningLevel AppSettings::reasoningForProvider(LLMProviderID provider) const
{
    // A stored level counts only while the preset supports it. Otherwise the result is Off where
    // that is supported, else Automatic, without checking that Automatic is in the list. The
    // stored choice is not changed, so it applies again if the preset comes to support it.
    const QList<ReasoningLevel> supported = LLMProviderPreset::byID(provider).reasoning.supportedLevels();
    const std::optional<ReasoningLevel> chosen = optionsForProvider(provider).reasoning;
    if (chosen && supported.contains(*chosen))
        return *chosen;
    return supported.contains(ReasoningLevel::Off) ? ReasoningLevel::Off : ReasoningLevel::Automatic;
}

int AppSettings::maxConcurrencyForProvider(LLMProviderID provider) const
{
    // The limit is applied before narrowing to int, so a huge stored value cannot overflow: 0
    // gives 1, 8 stays 8 and 500 gives 32.
    if (const std::optional<qint64> stored = optionsForProvider(provider).maxConcurrency)
        return int(std::clamp<qint64>(*stored, 1, 32));
    // The condition groups as (needs a key or is Custom) ? 3 : 1, so only a provider that needs no
    // key and is not Custom starts at one request.
    return LLMProviderPreset::byID(provider).needsAPIKey || provider == LLMProviderID::Custom ? 3 : 1;
}

QList<LLMProviderID> AppSettings::enabledProvidersInOrder() const
{
    return QList<LLMProviderID>(m_enabledProviders.begin(), m_enabledProviders.end());
}

// The selected provider wins as soon as it is enabled, ready or not. If it is disabled, the first
// ready one in the enabled list is taken, then simply the first enabled one. With B not ready and
// C ready, both enabled, the result is C. Callers must therefore check readiness themselves; no
// value means nothing is enabled.
std::optional<LLMProviderID> AppSettings::activeTranslationProvider() const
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

LLMEndpoint AppSettings::endpointForProvider(LLMProviderID provider) const
{
    // The values are matched by position, so their order must follow the fields of LLMEndpoint.
    // They are the effective values, with stored choices already merged with the preset.
    return {provider,
            baseURLForProvider(provider),
            apiKeyForProvider(provider),
            modelForProvider(provider),
            reasoningForProvider(provider),
            headersForProvider(provider)};
}

// Readiness is worked out afresh from the current maps on each call, so there is no cached state
// to invalidate after a change.
bool AppSettings::isProviderReady(LLMProviderID provider) const
{
    return endpointForProvider(provider).isReady();
}

std::optional<AppSettings::ClipFinderChoice> AppSettings::clipFinderChoice() const
{
    const auto usable = [this](LLMProviderID provider) {
        return m_enabledProviders.count(provider) && isProviderReady(provider);
    };
    if (const auto saved = parseRaw<LLMProviderID>(m_clipFinderProvider)) {
        // A saved pick that is not usable is passed over but stays stored, so it comes back once
        // its provider is enabled and ready again.
        if (usable(*saved) && !m_clipFinderModel.isEmpty())
            return ClipFinderChoice{*saved, m_clipFinderModel};
    }
    // The active provider may be enabled without being ready, hence the second test. In that case
    // the loop below can still find another provider that is usable.
    if (const auto active = activeTranslationProvider(); active && usable(*active))
        return ClipFinderChoice{*active, modelForProvider(*active)};
    for (LLMProviderID provider : enabledProvidersInOrder()) {
        if (usable(provider))
            return ClipFinderChoice{provider, modelForProvider(provider)};
    }
    return std::nullopt;
}

void AppSettings::setClipFinderChoice(const std::optional<ClipFinderChoice> &choice)
{
    // No choice is saved as two empty strings; the empty model alone is enough to make
    // clipFinderChoice fall back to the active provider.
    const QString provider = choice ? rawValue(choice->provider) : QString();
    const QString model = choice ? choice->model : QString();
    // The two halves are separate settings saved one after the other, so for a moment the new
    // provider stands beside the old model. A half that did not change is not written.
    if (provider != m_clipFinderProvider)
        setClipFinderProvider(provider);
    if (model != m_clipFinderModel)
        setClipFinderModel(model);
}

// ---- Changes ----

void AppSettings::storeTranslationProvider(LLMProviderID provider)
{
    // The signal goes out only on a change, but the value is written every time, so choosing the
    // provider that was merely the fallback still records it.
    if (m_translationProvider != provider) {
        m_translationProvider = provider;
        emit translationProviderChanged();
    }
    m_defaults.setValue("translationProvider", rawValue(provider));
}

void AppSettings::setEnabledProviders(const ProviderSet &providers)
{
    if (m_enabledProviders != providers) {
        m_enabledProviders = providers;
        emit enabledProvidersChanged();
    }
    // Runs even when the set is unchanged, so an empty first-run result is still written to the
    // defaults.
    persistEnabledProviders();
    reportTranslationServiceReady();
}

void AppSettings::setProviderEnabled(bool enabled, LLMProviderID provider)
{
    // Edits a copy: changing the member in place would make the comparison in setEnabledProviders
    // find no difference and suppress the signal.
    ProviderSet providers = m_enabledProviders;
    if (enabled)
        providers.insert(provider);
    else
        providers.erase(provider);
    setEnabledProviders(providers);
}

void AppSettings::setProviderOptions(const OptionsMap &options)
{
    if (m_providerOptions != options) {
        m_providerOptions = options;
        emit providerOptionsChanged();
    }
    persistProviderOptions();
    // A new base URL or model can make a provider ready or stop it being so, so the ready set is
    // compared again after each change of options.
    reportTranslationServiceReady();
}

void AppSettings::setModelForProvider(const QString &model, LLMProviderID provider)
{
    OptionsMap options = m_providerOptions;
    // Indexing creates the entry if the provider has none, with its other fields unset, so they
    // still follow the preset.
    options[provider].model = model;
    setProviderOptions(options);
}

void AppSettings::setBaseURLForProvider(const QString &baseURL, LLMProviderID provider)
{
    OptionsMap options = m_providerOptions;
    options[provider].baseURL = baseURL;
    setProviderOptions(options);
}

void AppSettings::setReasoningForProvider(ReasoningLevel reasoning, LLMProviderID provider)
{
    OptionsMap options = m_providerOptions;
    options[provider].reasoning = reasoning;
    setProviderOptions(options);
}

void AppSettings::setMaxConcurrencyForProvider(qint64 maxConcurrency, LLMProviderID provider)
{
    OptionsMap options = m_providerOptions;
    options[provider].maxConcurrency = maxConcurrency;
    setProviderOptions(options);
}

// Changes memory and signals only; writing to the keychain is left to setAPIKey, and
// setProviderHeaders is split from setHeaders in the same way.
void AppSettings::setProviderKeys(const KeyMap &keys)
{
    if (m_providerKeys == keys)
        return;
    m_providerKeys = keys;
    emit providerKeysChanged();
}

void AppSettings::setProviderHeaders(const HeaderMap &headers)
{
    if (m_providerHeaders == headers)
        return;
    m_providerHeaders = headers;
    emit providerHeadersChanged();
}

void AppSettings::setAPIKey(const QString &key, LLMProviderID provider)
{
    KeyMap keys = m_providerKeys;
    keys[provider] = key;
    // Memory is updated before the keychain, so the key works for this session even if saving it
    // fails.
    setProviderKeys(keys);
    std::exception_ptr failure;
    try {
        m_keychain.set(key, keyItem(provider));
    } catch (const KeychainError &) {
        // The error is held back so that readiness is reported for the key now in memory, then
        // rethrown for the caller to show or handle.
        failure = std::current_exception();
    }
    reportTranslationServiceReady();
    if (failure)
        std::rethrow_exception(failure);
}

void AppSettings::setHeaders(const QList<CustomHeader> &headers, LLMProviderID provider)
{
    HeaderMap all = m_providerHeaders;
    all[provider] = headers;
    setProviderHeaders(all);
    // An empty list removes the stored item, while the map keeps an empty entry that reads the
    // same as none. A keychain error here goes straight to the caller, after memory has already
    // changed.
    if (headers.isEmpty()) {
        m_keychain.set(std::nullopt, headersItem(provider));
        return;
    }
    const QByteArray text = encodeCustomHeaders(headers);
    // A list that cannot be written keeps what is stored rather than deleting it.
    if (text.isEmpty())
        return;
    m_keychain.set(QString::fromUtf8(text), headersItem(provider));
}

void AppSettings::persistProviderOptions()
{
    m_defaults.setData("translationProviderOptions",
                       QJsonDocument(encodeOptions(m_providerOptions)).toJson(QJsonDocument::Compact));
}

void AppSettings::persistEnabledProviders()
{
    QStringList ids;
    for (LLMProviderID provider : m_enabledProviders)
        ids.append(rawValue(provider));
    // Sorting by raw id makes the stored array depend only on which providers are enabled, not on
    // how the set iterates.
    ids.sort();
    m_defaults.setValue("enabledProviders", QJsonArray::fromStringList(ids));
}

void AppSettings::reportTranslationServiceReady()
{
    // Without an earlier ready set there is nothing to compare with, so nothing is reported until
    // one has been recorded.
    if (!m_readyProviders)
        return;
    ProviderSet ready;
    for (LLMProviderID provider : m_enabledProviders) {
        if (isProviderReady(provider))
            ready.insert(provider);
    }
    if (ready == *m_readyProviders)
        return;
    // The old set is copied before it is replaced, because the events below need the difference.
    // The new set is kept even when usage events have not started, so those providers are not
    // announced later as new.
    const ProviderSet old = *m_readyProviders;
    m_readyProviders = ready;
    if (m_usage.isStarted()) {
        for (LLMProviderID provider : ready) {
            if (old.count(provider))
                continue;
            // Only newly ready providers are sent: going from {OpenAI} to {OpenAI, Custom} sends
            // one event, for Custom, with is_first false. Two that become ready together from an
            // empty set both carry is_first true.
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
    // The active provider can be enabled but not ready, so its presence in the ready set is tested
    // as well.
    m_usage.registerTranslationProperties(active && ready.count(*active), readyIds);
}

} // namespace pelko
