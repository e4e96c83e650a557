/*
 * Turns a language code into a full set of names and labels. forCode tries the fixed table, then
 * the "zh" alias, and only then asks ICU, with the code itself standing in for a name ICU cannot
 * give. The table and the alias are built on first use and shared from then on. Comparing two
 * languages goes through the lower-cased base code, so script and region do not count there.
 */
#include "model/SubtitleLanguage.h"

#include "model/HashSupport.h"

#include <QCoreApplication>

#include <unicode/uloc.h>

namespace pelko {
namespace {

SubtitleLanguage entry(const char *code, const char *name, const char *englishName, const char *shortKey,
                       const char *badge)
{
    // The short label is translated while the entry is being built, unlike the other texts, which
    // are taken as they are.
    return {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(englishName),
            QCoreApplication::translate("Subtitles", shortKey, "Short language label"), QString::fromUtf8(badge)};
}

const QList<SubtitleLanguage> &builtIn()
{
    // Built once, at the first call, so the short labels keep the translation in force then. A
    // translator installed later does not change them.
    static const QList<SubtitleLanguage> languages{
        entry("zh-Hans", "简体中文", "Simplified Chinese", "中文", "中"),
        entry("zh-Hant", "繁體中文", "Traditional Chinese", "繁中", "繁"),
        entry("en", "English", "English", "英文", "EN"),
        entry("ja", "日本語", "Japanese", "日文", "日"),
        entry("ko", "한국어", "Korean", "韩文", "한"),
        entry("es", "Español", "Spanish", "西语", "ES"),
        entry("fr", "Français", "French", "法语", "FR"),
        entry("de", "Deutsch", "German", "德语", "DE"),
        entry("ru", "Русский", "Russian", "俄语", "RU"),
        entry("pt", "Português", "Portuguese", "葡语", "PT"),
        entry("it", "Italiano", "Italian", "意语", "IT"),
    };
    return languages;
}

// Kept out of builtIn so that all() does not return it. Without it a bare "zh" would fall through
// to the names from ICU.
const SubtitleLanguage &alias()
{
    static const SubtitleLanguage chinese = entry("zh", "中文", "Chinese", "中文", "中");
    return chinese;
}

// ICU's name of `code` in `displayLocale`, or absent when ICU does not know the language:
// it then echoes the language subtag back.
std::optional<QString> displayName(const QString &code, const char *displayLocale)
{
    const QByteArray tag = code.toUtf8();
    char localeID[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t parsed = 0;
    // ICU can accept just the front of a malformed tag, so the parsed length must equal the whole
    // length. An empty locale ID means the tag named no language, as with "und".
    uloc_forLanguageTag(tag.constData(), localeID, sizeof localeID, &parsed, &status);
    if (U_FAILURE(status) || parsed != tag.size() || localeID[0] == '\0')
        return std::nullopt;
    char language[ULOC_LANG_CAPACITY] = {};
    status = U_ZERO_ERROR;
    uloc_getLanguage(localeID, language, sizeof language, &status);
    if (U_FAILURE(status) || language[0] == '\0')
        return std::nullopt;
    UChar buffer[256];
    // Reset so that the default-locale warning tested below can only come from this call.
    status = U_ZERO_ERROR;
    // The language is asked for alone first. With a region, the full name of an unknown language
    // would still hold a readable region name and would no longer equal the bare subtag, so the
    // echo would go unnoticed.
    int32_t length = uloc_getDisplayLanguage(localeID, displayLocale, buffer, 256, &status);
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0)
        return std::nullopt;
    const QString languageName = QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
    if (languageName.compare(QLatin1String(language), Qt::CaseInsensitive) == 0)
        return std::nullopt;
    status = U_ZERO_ERROR;
    length = uloc_getDisplayName(localeID, displayLocale, buffer, 256, &status);
    if (U_FAILURE(status) || length <= 0)
        return std::nullopt;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer), length);
}

} // namespace

const QList<SubtitleLanguage> &SubtitleLanguage::all() { return builtIn(); }

SubtitleLanguage SubtitleLanguage::forCode(const QString &code)
{
    // The whole code must match, not just its base: "EN" returns the stored "en" entry, while
    // "fr-CA" passes the table and gets ICU names, keeps its code and takes the badge "FR".
    for (const SubtitleLanguage &language : builtIn()) {
        if (language.code.compare(code, Qt::CaseInsensitive) == 0)
            return language;
    }
    if (alias().code.compare(code, Qt::CaseInsensitive) == 0)
        return alias();
    SubtitleLanguage language;
    language.code = code;
    language.name = displayName(code, "zh_Hans").value_or(code);
    language.englishName = displayName(code, "en").value_or(code);
    language.shortName = language.name;
    language.badge = code.left(2).toUpper();
    return language;
}

QString SubtitleLanguage::baseCodeOf(const QString &code)
{
    // Empty pieces are skipped, so "-EN" gives "en". When nothing is left, as for "" or "-", the
    // code itself is returned lower-cased.
    const QStringList pieces = code.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    return (pieces.isEmpty() ? code : pieces.first()).toLower();
}

bool SubtitleLanguage::matches(const QString &otherCode) const
{
    // Script and region are ignored: "zh-Hans" matches "ZH-Hant" because both reduce to "zh".
    return baseCode() == forCode(otherCode).baseCode();
}

size_t qHash(const SubtitleLanguage &language, size_t seed)
{
    return qHashMulti(seed, language.code, language.name, language.englishName, language.shortName, language.badge);
}

} // namespace pelko
