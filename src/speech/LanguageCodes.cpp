/*
 * Reduces a language tag to one lower-case primary code, so that different spellings of a language
 * compare equal. The tag is cut at its first separator and lower-cased, and only a result of three
 * characters goes through the table. Nothing is checked against a list of known languages, so an
 * unknown code comes back as it is, without an error.
 */
#include "speech/LanguageCodes.h"

#include <QHash>

namespace pelko::LanguageCodes {
namespace {

// Built on the first call and only read afterwards; C++ runs the initialisation of a local static
// once, even when several threads arrive together. Keys must be lower case and three letters long,
// since primaryLanguage looks up nothing else.
const QHash<QString, QString> &twoLetterCodes()
{
    // Bibliographic and terminological forms of the languages the engines recognise.
    static const QHash<QString, QString> table = [] {
        // Two keys may share a value, as "deu" and "ger" both give "de". A key listed twice with
        // different values would silently keep the later one, because insert() replaces.
        static const char *const pairs[][2] = {
            {"afr", "af"}, {"amh", "am"}, {"ara", "ar"}, {"asm", "as"}, {"aze", "az"}, {"bak", "ba"},
            {"bel", "be"}, {"bul", "bg"}, {"ben", "bn"}, {"bod", "bo"}, {"tib", "bo"}, {"bre", "br"},
            {"bos", "bs"}, {"cat", "ca"}, {"ces", "cs"}, {"cze", "cs"}, {"cym", "cy"}, {"wel", "cy"},
            {"dan", "da"}, {"deu", "de"}, {"ger", "de"}, {"ell", "el"}, {"gre", "el"}, {"eng", "en"},
            {"epo", "eo"}, {"spa", "es"}, {"est", "et"}, {"eus", "eu"}, {"baq", "eu"}, {"fas", "fa"},
            {"per", "fa"}, {"fin", "fi"}, {"fao", "fo"}, {"fra", "fr"}, {"fre", "fr"}, {"gle", "ga"},
            {"glg", "gl"}, {"guj", "gu"}, {"hau", "ha"}, {"heb", "he"}, {"hin", "hi"}, {"hrv", "hr"},
            {"hat", "ht"}, {"hun", "hu"}, {"hye", "hy"}, {"arm", "hy"}, {"ind", "id"}, {"isl", "is"},
            {"ice", "is"}, {"ita", "it"}, {"jpn", "ja"}, {"jav", "jv"}, {"kat", "ka"}, {"geo", "ka"},
            {"kaz", "kk"}, {"khm", "km"}, {"kan", "kn"}, {"kor", "ko"}, {"lat", "la"}, {"ltz", "lb"},
            {"lin", "ln"}, {"lao", "lo"}, {"lit", "lt"}, {"lav", "lv"}, {"mlg", "mg"}, {"mri", "mi"},
            {"mao", "mi"}, {"mkd", "mk"}, {"mac", "mk"}, {"mal", "ml"}, {"mon", "mn"}, {"mar", "mr"},
            {"msa", "ms"}, {"may", "ms"}, {"mlt", "mt"}, {"mya", "my"}, {"bur", "my"}, {"nep", "ne"},
            {"nld", "nl"}, {"dut", "nl"}, {"nno", "nn"}, {"nor", "no"}, {"nob", "nb"}, {"oci", "oc"},
            {"pan", "pa"}, {"pol", "pl"}, {"pus", "ps"}, {"por", "pt"}, {"ron", "ro"}, {"rum", "ro"},
            {"rus", "ru"}, {"san", "sa"}, {"snd", "sd"}, {"sin", "si"}, {"slk", "sk"}, {"slo", "sk"},
            {"slv", "sl"}, {"sna", "sn"}, {"som", "so"}, {"sqi", "sq"}, {"alb", "sq"}, {"srp", "sr"},
            {"sun", "su"}, {"swe", "sv"}, {"swa", "sw"}, {"tam", "ta"}, {"tel", "te"}, {"tgk", "tg"},
            {"tha", "th"}, {"tuk", "tk"}, {"tgl", "tl"}, {"tur", "tr"}, {"tat", "tt"}, {"ukr", "uk"},
            {"urd", "ur"}, {"uzb", "uz"}, {"vie", "vi"}, {"yid", "yi"}, {"yor", "yo"}, {"zho", "zh"},
            {"chi", "zh"}, {"zul", "zu"}, {"xho", "xh"}, {"kin", "rw"}, {"kur", "ku"}, {"kir", "ky"},
            {"uig", "ug"}, {"div", "dv"}, {"ori", "or"}, {"iku", "iu"}, {"ibo", "ig"}, {"wol", "wo"},
        };
        QHash<QString, QString> built;
        for (const auto &pair : pairs)
            built.insert(QLatin1String(pair[0]), QLatin1String(pair[1]));
        return built;
    }();
    return table;
}

} // namespace

QString primaryLanguage(const QString &tag)
{
    qsizetype end = 0;
    // Either separator ends the subtag, and a tag without one is taken whole. For "deu-AT" the
    // loop stops at 3, "deu" is looked up and "de" comes back; a tag that begins with a separator
    // gives an empty string.
    while (end < tag.size() && tag.at(end) != QLatin1Char('-') && tag.at(end) != QLatin1Char('_'))
        ++end;
    const QString primary = tag.left(end).toLower();
    if (primary.size() == 3)
        return twoLetterCodes().value(primary, primary);
    return primary;
}

} // namespace pelko::LanguageCodes
