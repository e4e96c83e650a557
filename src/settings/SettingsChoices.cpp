#include "settings/SettingsChoices.h"

#include "common/EnumRawValues.h"

#include <QCoreApplication>

namespace pelko {
namespace {

constexpr detail::EnumRawValues<AppLanguage, 6> languages{{"", "zh-Hans", "zh-Hant", "en", "ja", "ko"}};
constexpr detail::EnumRawValues<ClipAmount, 3> amounts{{"few", "some", "many"}};

} // namespace

QString rawValue(AppLanguage value) { return languages.rawValue(value); }
QString rawValue(ClipAmount value) { return amounts.rawValue(value); }

std::optional<AppLanguage> parseAppLanguage(const QString &text) { return languages.parse(text); }
std::optional<ClipAmount> parseClipAmount(const QString &text) { return amounts.parse(text); }

const QList<AppLanguage> &allAppLanguages()
{
    static const QList<AppLanguage> all = languages.all();
    return all;
}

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
