#pragma once

#include <QString>

namespace pelko::LanguageCodes {

// The primary subtag of a language tag, lower-cased ("zh-Hant" → "zh", "PT_br" → "pt"). A
// three-letter ISO 639-2/3 code becomes its two-letter ISO 639-1 code where one exists
// ("eng" → "en", "fra" and "fre" → "fr"); one without a two-letter equivalent stays as it
// is ("fil", "yue", "haw"). Empty for an empty tag.
QString primaryLanguage(const QString &tag);

} // namespace pelko::LanguageCodes
