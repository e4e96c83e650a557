#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// One platform subtitle track to fetch with yt-dlp.
struct PlatformSubtitleChoice {
    QString key;          // the key under "subtitles" that yt-dlp is asked for
    QString languageCode; // the language the fetched track is filed under
    bool isOriginal = false;

    bool operator==(const PlatformSubtitleChoice &) const = default;

    // The original-language track first (when one matches), then the preferred language's
    // unless it is that same language. "live_chat" is never chosen.
    static QList<PlatformSubtitleChoice> choose(const QStringList &subtitleKeys,
                                                const std::optional<QString> &originalLanguage,
                                                const QString &preferredLanguage);
};

// Lower-case; Chinese codes become "zh-Hans", "zh-Hant" or "zh"; other codes keep their first
// non-empty piece before "-" ("en-US" → "en").
QString normalizeSubtitleLanguage(const QString &code);

// The key whose normalised code is `language` (for "zh-…" falling back to plain "zh" keys):
// one equal to it ignoring case, else the shortest, earliest among equals.
std::optional<QString> bestSubtitleKey(const QString &language, const QStringList &keys);

} // namespace pelko
