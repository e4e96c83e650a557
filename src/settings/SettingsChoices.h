#pragma once

#include "common/RawValue.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pelko {

// The closed choices that only the settings give meaning to, stored as their text raw values.
// Reading a raw value matches exactly; any other text gives no value and the default holds.
namespace SettingsChoices {
Q_NAMESPACE

// The interface language; `System` has the raw value "".
enum class AppLanguage { System, SimplifiedChinese, TraditionalChinese, English, Japanese, Korean };
Q_ENUM_NS(AppLanguage)

// How many clips the clip finder asks for: few (2–3), some (4–6), many (8–12).
enum class ClipAmount { Few, Some, Many };
Q_ENUM_NS(ClipAmount)

} // namespace SettingsChoices

using SettingsChoices::AppLanguage;
using SettingsChoices::ClipAmount;

// "跟随系统" (table "Settings") for `System`; each language named in its own script.
QString appLanguageDisplayName(AppLanguage language);

template <>
struct RawValues<AppLanguage> {
    static constexpr std::array<std::string_view, 6> texts{"", "zh-Hans", "zh-Hant", "en", "ja", "ko"};
};

template <>
struct RawValues<ClipAmount> {
    static constexpr std::array<std::string_view, 3> texts{"few", "some", "many"};
};

} // namespace pelko
