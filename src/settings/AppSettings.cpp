/*
 * Loads the settings, moves older forms of them to their present place and resolves the values
 * that depend on more than one source. Construction loads the table, then the providers and the
 * proxy credentials, and last moves a user and password found in the proxy text to the keyring.
 * Other methods combine stored values on demand, such as the proxy with its credentials or the
 * clip finder's provider with a fallback. Changes go through the setters, so storing and notifying
 * stay in one place.
 */
#include "settings/AppSettings.h"

#include "common/TextFormat.h"
#include "platform/KeychainStore.h"
#include "platform/UsageEvents.h"
#include "settings/LastLibraryFile.h"
#include "settings/ProxyCredentials.h"
#include "settings/ProxyText.h"
#include "settings/ProviderChoice.h"
#include "settings/UserDefaults.h"

#include <QJsonArray>
#include <QLoggingCategory>

namespace pelko {
namespace {
Q_LOGGING_CATEGORY(settingsLog, "pelko.settings")

const char *const legacyPromptLead =
    "You are a professional subtitle translator. Translate every subtitle line into {{language}}.\n"
    "- Keep each translation natural, concise and suitable for on-screen subtitles.\n"
    "- Lines may be sentence fragments that continue in the next line; translate them so they "
    "read naturally in order.\n"
    "- ";

} // namespace

AppSettings::AppSettings(UserDefaults &defaults, KeychainStore &keychain, UsageEvents *usage,
                         QObject *parent)
    : QObject(parent), m_defaults(defaults), m_usage(usage ? *usage : UsageEvents::none()),
      m_providers(new TranslationProviderSettings(defaults, keychain, m_usage, this)),
      m_proxyCredentials(new ProxyCredentials(keychain, this))
{
    // Runs before the connection below, so signals raised while loading do not rewrite the
    // remembered library.
    load();
    // Noted apart from the settings file too, so that a start whose file was lost still finds
    // the library. Left alone beside a file that could not be read: it is then what finds the
    // user's library at the next start.
    connect(this, &AppSettings::libraryPathChanged, this, [this] {
        if (!m_defaults.readFailure())
            LastLibraryFile::remember(m_defaults.filePath(), m_libraryPath);
    });
}

QStringList AppSettings::secretItemNames()
{
    return TranslationProviderSettings::secretItemNames() << ProxyCredentials::itemName();
}

void AppSettings::load()
{
    loadTable();
    // A snapshot for the CONSTANT property launchLanguage; it has to follow loadTable(), which
    // fills m_appLanguage.
    m_launchLanguage = m_appLanguage;
    m_providers->load();
    m_proxyCredentials->load();
    // A user and password written into the settings file by an older version move to the keyring.
    const ProxyText parts = ProxyText::split(m_proxy);
    if (!parts.userInfo.isEmpty()) {
        try {
            // The keyring comes first: if it refuses, the exception skips setProxy() and the
            // credentials remain in the proxy text instead of being lost.
            m_proxyCredentials->setUserInfo(parts.userInfo);
            setProxy(parts.address);
        } catch (const KeychainError &refused) {
            qCWarning(settingsLog) << "the proxy's credentials stay in the settings file:" << refused.detail();
        }
    }
}

QString AppSettings::proxyForConnections() const
{
    // A proxy that still carries its own user info (the keyring refused the move) is used as it is.
    if (!ProxyText::split(m_proxy).userInfo.isEmpty())
        return m_proxy;
    return ProxyText::join(m_proxy, m_proxyCredentials->userInfo());
}

QString AppSettings::readTranslationPrompt(const UserDefaults &defaults)
{
    // A stored prompt wins even if it is empty; the older key counts just when this one is absent.
    if (const std::optional<QString> prompt = defaults.string("translationPrompt"))
        return *prompt;
    const std::optional<QString> extra = trimmedOrNil(defaults.string("translationExtraPrompt").value_or(QString()));
    if (!extra)
        return QString();
    // The lead ends in "- ", so the extra text becomes the last item of its list.
    return QString::fromUtf8(legacyPromptLead) + *extra;
}

AppLanguage AppSettings::readAppLanguage(const UserDefaults &defaults)
{
    const std::optional<QStringList> codes = defaults.stringList("AppleLanguages");
    if (!codes || codes->isEmpty())
        return AppLanguage::System;
    const QString &code = codes->first();
    for (AppLanguage language : allCases<AppLanguage>()) {
        if (language == AppLanguage::System)
            continue;
        const QString own = rawValue(language);
        // The hyphen keeps a longer code from matching by accident: for a raw value "en", both
        // "en" and "en-GB" match but "eng" does not.
        if (code == own || code.startsWith(own + QLatin1Char('-')))
            return language;
    }
    return AppLanguage::System;
}

// System is stored as the absence of the key, which readAppLanguage() turns back into System.
void AppSettings::persistAppLanguage(UserDefaults &defaults, AppLanguage language)
{
    if (language == AppLanguage::System)
        defaults.remove("AppleLanguages");
    else
        defaults.setValue("AppleLanguages", QJsonArray{rawValue(language)});
}

// Tries the saved pair, then the active translation provider, then the first usable provider with
// its first model. A saved provider that is not usable, or has no model beside it, falls through
// to the next step.
std::optional<AppSettings::ClipFinderChoice> AppSettings::clipFinderChoice() const
{
    const auto usable = [this](LLMProviderID provider) { return ProviderChoice::isUsable(*m_providers, provider); };
    if (const auto saved = parseRaw<LLMProviderID>(m_clipFinderProvider)) {
        if (usable(*saved) && !m_clipFinderModel.isEmpty())
            return ClipFinderChoice{*saved, m_clipFinderModel};
    }
    if (const auto active = m_providers->activeTranslationProvider(); active && usable(*active))
        return ClipFinderChoice{*active, m_providers->modelForProvider(*active)};
    const QList<ProviderChoice::UsableProvider> all = ProviderChoice::usableProviders(*m_providers);
    if (!all.isEmpty() && !all.first().models.isEmpty())
        return ClipFinderChoice{all.first().provider, all.first().models.first()};
    return std::nullopt;
}

void AppSettings::setClipFinderChoice(const std::optional<ClipFinderChoice> &choice)
{
    const QString provider = choice ? rawValue(choice->provider) : QString();
    const QString model = choice ? choice->model : QString();
    // Both keys are written on every call; observers hear only of a real change.
    setClipFinderProvider(provider);
    setClipFinderModel(model);
}

void AppSettings::noteLibraryOpened(const QUrl &folder)
{
    const QString path = folder.path();
    setLibraryPath(path);
    // The opened path goes first and its older entry is skipped. From A, B, C, D, E, opening C
    // gives C, A, B, D, E, and opening F gives F, A, B, C, D, with E cut off.
    QStringList recent{path};
    for (const QString &entry : m_recentLibraryPaths) {
        if (entry != path)
            recent.append(entry);
    }
    setRecentLibraryPaths(recent.mid(0, 5));
}

void AppSettings::forgetRecentLibrary(const QString &path)
{
    QStringList recent = m_recentLibraryPaths;
    recent.removeAll(path);
    setRecentLibraryPaths(recent);
    // Forgetting the current library also clears the current path; forgetting another leaves it
    // alone.
    if (m_libraryPath == path)
        setLibraryPath(QString());
}

} // namespace pelko
