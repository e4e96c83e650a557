/*
 * Picks which of a video's subtitle tracks to fetch by reducing their language keys to a common
 * form and comparing that with the wanted language. choose runs the same search for the original
 * and then the preferred language, and each result keeps the site's own key for the request beside
 * the code used for filing. A language without a matching key adds nothing, so the list may be
 * empty.
 */
#include "online/PlatformSubtitleChoice.h"

namespace pelko {

QString normalizeSubtitleLanguage(const QString &code)
{
    const QString lower = code.toLower();
    // The hyphen is part of the test, so a code such as "zho" is not taken for Chinese here and
    // goes through the general rule.
    if (lower == QLatin1String("zh") || lower.startsWith(QLatin1String("zh-"))) {
        // The simplified marks go first because a code can hold marks of both kinds: "zh-Hans-HK"
        // contains "hans" and "hk" and must become "zh-Hans".
        for (const char *mark : {"hans", "cn", "sg"}) {
            if (lower.contains(QLatin1String(mark)))
                return QStringLiteral("zh-Hans");
        }
        for (const char *mark : {"hant", "tw", "hk", "mo"}) {
            if (lower.contains(QLatin1String(mark)))
                return QStringLiteral("zh-Hant");
        }
        return QStringLiteral("zh");
    }
    const QStringList pieces = lower.split(QLatin1Char('-'), Qt::SkipEmptyParts);
    // An empty code, or one made only of hyphens, has no pieces and is returned as it is.
    return pieces.isEmpty() ? lower : pieces.first();
}

// language must already be normalised: it is compared with normalised keys, so "en-US" would match
// none.
std::optional<QString> bestSubtitleKey(const QString &language, const QStringList &keys)
{
    QStringList candidates;
    for (const QString &key : keys) {
        if (normalizeSubtitleLanguage(key) == language)
            candidates << key;
    }
    // Works one way only: "zh-Hant" accepts a plain "zh" key, but a wanted "zh" does not accept
    // "zh-Hant".
    if (candidates.isEmpty() && language.startsWith(QLatin1String("zh-"))) {
        for (const QString &key : keys) {
            if (normalizeSubtitleLanguage(key) == QLatin1String("zh"))
                candidates << key;
        }
    }
    if (candidates.isEmpty())
        return std::nullopt;
    for (const QString &candidate : candidates) {
        if (candidate.compare(language, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    // For "en", the keys "en-US" and "en-GB" tie in length, and the strict comparison below keeps
    // the first, "en-US".
    const QString *shortest = &candidates.first();
    for (const QString &candidate : candidates) {
        if (candidate.size() < shortest->size())
            shortest = &candidate;
    }
    return *shortest;
}

QList<PlatformSubtitleChoice> PlatformSubtitleChoice::choose(const QStringList &subtitleKeys,
                                                             const std::optional<QString> &originalLanguage,
                                                             const QString &preferredLanguage)
{
    QStringList keys = subtitleKeys;
    keys.removeAll(QStringLiteral("live_chat"));
    QList<PlatformSubtitleChoice> choices;
    if (originalLanguage) {
        const QString original = normalizeSubtitleLanguage(*originalLanguage);
        if (const std::optional<QString> key = bestSubtitleKey(original, keys)) {
            choices.append({*key, original, true});
            if (preferredLanguage == original)
                return choices;
        }
    }
    if (const std::optional<QString> key = bestSubtitleKey(preferredLanguage, keys))
        choices.append({*key, preferredLanguage, false});
    return choices;
}

} // namespace pelko
