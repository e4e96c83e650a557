#pragma once

#include "translation/LLMEndpoint.h"
#include "translation/LLMProviderID.h"

#include <QJsonObject>
#include <QObject>

#include <map>
#include <optional>
#include <set>

namespace pelko {

class KeychainStore;
class SecretWriter;
class UserDefaults;
class UsageEvents;
template <class Owner>
struct SettingDescriptor;

// The translation services part of the settings: which provider is chosen, which are enabled,
// each one's overrides of its preset, and the API keys and header lists, which live in the
// keychain. Owned and handed out by AppSettings, under the same write-through and notify rules;
// the ready set (enabled providers that can be used) is reported to the usage events when it
// changes. Main thread only.
class TranslationProviderSettings : public QObject {
    Q_OBJECT
public:
    // One provider's overrides; an absent field means the preset's value.
    struct ProviderOptions {
        std::optional<QString> baseURL;
        std::optional<QString> model;
        std::optional<ReasoningLevel> reasoning;
        std::optional<qint64> maxConcurrency;
        friend bool operator==(const ProviderOptions &, const ProviderOptions &) = default;
    };
    using ProviderSet = std::set<LLMProviderID>;
    using OptionsMap = std::map<LLMProviderID, ProviderOptions>;
    using KeyMap = std::map<LLMProviderID, QString>;
    using HeaderMap = std::map<LLMProviderID, QList<CustomHeader>>;

    TranslationProviderSettings(UserDefaults &defaults, KeychainStore &keychain, UsageEvents &usage,
                                QObject *parent = nullptr);

    // Reads the stored values and keys, converts older settings, enables the providers that
    // already have keys on a first run, and computes the ready set.
    void load();

    LLMProviderID translationProvider() const { return m_translationProvider; }
    const ProviderSet &enabledProviders() const { return m_enabledProviders; }
    const OptionsMap &providerOptions() const { return m_providerOptions; }
    const std::optional<ProviderSet> &readyProviders() const { return m_readyProviders; }
    const KeyMap &providerKeys() const { return m_providerKeys; }
    const HeaderMap &providerHeaders() const { return m_providerHeaders; }

    void storeTranslationProvider(LLMProviderID provider);
    void setEnabledProviders(const ProviderSet &providers);
    void setProviderEnabled(bool enabled, LLMProviderID provider);
    void setProviderOptions(const OptionsMap &options);
    void setModelForProvider(const QString &model, LLMProviderID provider);
    void setBaseURLForProvider(const QString &baseURL, LLMProviderID provider);
    void setReasoningForProvider(ReasoningLevel reasoning, LLMProviderID provider);
    void setMaxConcurrencyForProvider(qint64 maxConcurrency, LLMProviderID provider);
    // Memory only: the keychain is written by setAPIKey and setHeaders.
    void setProviderKeys(const KeyMap &keys);
    void setProviderHeaders(const HeaderMap &headers);
    // Keep the value in memory, then write the keychain; a refused write throws
    // KeychainError after the in-memory change (the key still works for this run). With a
    // secret writer installed, the write is handed to it instead and its outcome is the
    // writer's state of the item (apiKeyItem, headersItem); nothing throws.
    void setAPIKey(const QString &key, LLMProviderID provider);
    void setHeaders(const QList<CustomHeader> &headers, LLMProviderID provider);
    // The writer of the program's windows; not owned, null for synchronous writes.
    void setSecretWriter(SecretWriter *writer) { m_writer = writer; }
    SecretWriter *secretWriter() const { return m_writer; }
    static QString apiKeyItem(LLMProviderID provider);
    static QString headersItem(LLMProviderID provider);
    // Every keyring item the providers read when they load.
    static QStringList secretItemNames();

    // The secret that signs the cached model lists, so that the user defaults never hold a
    // plain digest of a text that contains an API key. Made and stored in the keychain on
    // first use; a refused store leaves it valid for this run only.
    QByteArray modelListSecret();

    ProviderOptions optionsForProvider(LLMProviderID provider) const;
    QString baseURLForProvider(LLMProviderID provider) const;
    QString modelForProvider(LLMProviderID provider) const;
    QString apiKeyForProvider(LLMProviderID provider) const;
    QList<CustomHeader> headersForProvider(LLMProviderID provider) const;
    ReasoningLevel reasoningForProvider(LLMProviderID provider) const;
    int maxConcurrencyForProvider(LLMProviderID provider) const; // 1…32
    QList<LLMProviderID> enabledProvidersInOrder() const;
    std::optional<LLMProviderID> activeTranslationProvider() const;
    LLMEndpoint endpointForProvider(LLMProviderID provider) const;
    bool isProviderReady(LLMProviderID provider) const;

    void persistProviderOptions();
    void persistEnabledProviders();
    void reportTranslationServiceReady();

    // ---- Conversions of older settings (run while loading) ----
    // `oldKey` is the older versions' key item, read with the providers' secrets.
    void migrateLegacyProvider(const std::optional<QString> &oldKey);
    static const QString &legacyKeyItemName();
    void migrateTranslationPace();

    // The persisted values, keyed by their user-defaults keys, and assignment by key (false
    // for a key that is not one of them; AppError for a value of the wrong kind).
    QJsonObject persistedValues() const;
    bool assignPersistedValue(const QString &key, const QJsonValue &value);

signals:
    void translationProviderChanged();
    void enabledProvidersChanged();
    void providerOptionsChanged();
    void providerKeysChanged();
    void providerHeadersChanged();

private:
    static const QList<SettingDescriptor<TranslationProviderSettings>> &settingTable();
    template <class T>
    void write(void (TranslationProviderSettings::*changed)(), const T &value);
    void computeFirstRunProviders();

    UserDefaults &m_defaults;
    KeychainStore &m_keychain;
    UsageEvents &m_usage;

    LLMProviderID m_translationProvider = LLMProviderID::OpenAI;
    ProviderSet m_enabledProviders;
    OptionsMap m_providerOptions;
    std::optional<ProviderSet> m_readyProviders;
    KeyMap m_providerKeys;
    HeaderMap m_providerHeaders;
    SecretWriter *m_writer = nullptr;
    QByteArray m_modelListSecret;
};

} // namespace pelko
