/*
 * Gives the display name of an interface language; only the "follow the system" entry is
 * translated, the others read the same whatever language is active.
 */
#include "settings/SettingsChoices.h"

#include "common/RawValue.h"

#include <QCoreApplication>

namespace pelko {

QString appLanguageDisplayName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::System:
        return QCoreApplication::translate("Settings", "跟随系统");
    case AppLanguage::SimplifiedChinese:
        return QStringLiteral("简体中文");
    case AppLanguage::TraditionalChinese:
        return QStringLiteral("繁體中文");
    case AppLanguage::English:
        return QStringLiteral("English");
    case AppLanguage::Japanese:
        return QStringLiteral("日本語");
    case AppLanguage::Korean:
        return QStringLiteral("한국어");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace pelko
