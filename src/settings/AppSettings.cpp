#include "settings/AppSettings.h"

#include "platform/KeychainStore.h"
#include "settings/MachineFacts.h"
#include "platform/UsageEvents.h"
#include "settings/UserDefaults.h"

#include <QJsonArray>

namespace pelko {

AppSettings::AppSettings(UserDefaults &defaults, KeychainStore &keychain, UsageEvents *usage,
                         QObject *parent)
    : QObject(parent), m_defaults(defaults), m_keychain(keychain),
      m_usage(usage ? *usage : UsageEvents::none())
{
    load();
}

void AppSettings::load()
{
    m_readyProviders.reset();
    loadTable();
    m_launchLanguage = m_appLanguage;
    loadProviderSettings();

    migrateLegacyProvider();
    if (!m_defaults.contains("enabledProviders"))
        computeFirstRunProviders();
    migrateTranslationPace();

    ProviderSet ready;
    for (LLMProviderID provider : m_enabledProviders) {
        if (isProviderReady(provider))
            ready.insert(provider);
    }
    m_readyProviders = ready;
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
        if (code == own || code.startsWith(own + QLatin1Char('-')))
            return language;
    }
    return AppLanguage::System;
}

void AppSettings::persistAppLanguage(UserDefaults &defaults, AppLanguage language)
{
    if (language == AppLanguage::System)
        defaults.remove("AppleLanguages");
    else
        defaults.setValue("AppleLanguages", QJsonArray{rawValue(language)});
}

void AppSettings::noteLibraryOpened(const QUrl &folder)
{
    const QString path = folder.path();
    setLibraryPath(path);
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
    if (m_libraryPath == path)
        setLibraryPath(QString());
}

} // namespace pelko
