#pragma once

#include <QList>
#include <QString>

namespace pelko {

// A subtitle language: the eleven built-in ones are offered for picking; any other code gets
// its names from ICU (the code itself when ICU does not know it).
struct SubtitleLanguage {
    QString code;
    QString name;        // its own name (built-in) or its Simplified-Chinese name
    QString englishName;
    QString shortName;   // localised short label
    QString badge;       // one or two characters

    bool operator==(const SubtitleLanguage &) const = default;

    // The code's part before the first "-", lower-cased ("zh-Hans" → "zh").
    QString baseCode() const { return baseCodeOf(code); }
    // Whether the base codes agree, the other code first looked up with forCode.
    bool matches(const QString &otherCode) const;

    // The eleven built-in languages in offering order (never the "zh" alias).
    static const QList<SubtitleLanguage> &all();
    // Case-insensitive match against the built-ins and then the "zh" alias, returned as
    // stored; otherwise a language built from ICU's display names. Never fails.
    static SubtitleLanguage forCode(const QString &code);
    static QString baseCodeOf(const QString &code);
};

size_t qHash(const SubtitleLanguage &language, size_t seed = 0);

} // namespace pelko
