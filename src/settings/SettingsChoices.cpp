#include "settings/SettingsChoices.h"

#include "common/RawValue.h"

#include <QCoreApplication>

namespace pelko {

QString appLanguageDisplayName(AppLanguage language)
{
    switch (language) {
    case AppLanguage::system:
        return QCoreApplication::translate("Settings", "跟随系统");
    case AppLanguage::simplifiedChinese:
        return QStringLiteral("简体中文");
    case AppLanguage::traditionalChinese:
        return QStringLiteral("繁體中文");
    case AppLanguage::english:
        return QStringLiteral("English");
    case AppLanguage::japanese:
        return QStringLiteral("日本語");
    case AppLanguage::korean:
        return QStringLiteral("한국어");
    }
    return {};
}

} // namespace pelko
