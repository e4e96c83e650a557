/*
 * Pairs saved tracks with works in progress by comparing a work's track id with the ids of the
 * tracks. One pass gives each translated track its work, and a second adds rows for works that
 * found no track. Recognitions, which carry no language code, never become rows here.
 */
#include "TranslationEntries.h"

#include <QSet>

namespace pelko {

QString workTrackID(const SubtitleWork &work)
{
    return work.languageCode ? SubtitleTrack::makeID(*work.languageCode, work.variant) : SubtitleTrack::originalID();
}

QList<TranslationEntry> translationEntries(const MediaItem &item, const QList<SubtitleWork> &works)
{
    QList<TranslationEntry> entries;
    for (const SubtitleTrack &track : item.nonOriginalTracks()) {
        TranslationEntry entry{track.languageCode, track.id(), track, std::nullopt};
        for (const SubtitleWork &work : works) {
            if (work.languageCode && workTrackID(work) == entry.token) {
                // The first matching work in list order wins.
                entry.work = work;
                break;
            }
        }
        entries.append(std::move(entry));
    }
    for (const SubtitleWork &work : works) {
        if (!work.languageCode)
            continue;
        const QString token = workTrackID(work);
        // Checks rows added earlier in this loop too, so two works with one token yield a single
        // row.
        const bool listed = std::any_of(entries.cbegin(), entries.cend(),
                                        [&](const TranslationEntry &entry) { return entry.token == token; });
        if (listed)
            continue;
        qsizetype position = entries.size();
        // Searching from the back finds the last row of the language: with rows en, en, ja, a new
        // en work goes in at index 2.
        for (qsizetype i = entries.size() - 1; i >= 0; --i) {
            if (entries[i].code == *work.languageCode) {
                position = i + 1;
                break;
            }
        }
        entries.insert(position, TranslationEntry{*work.languageCode, token, std::nullopt, work});
    }
    return entries;
}

QList<SubtitleLanguage> missingLanguages(const MediaItem &item, const QList<SubtitleWork> &works)
{
    QSet<QString> workIDs;
    for (const SubtitleWork &work : works)
        workIDs.insert(workTrackID(work));
    QList<SubtitleLanguage> missing;
    for (const SubtitleLanguage &language : SubtitleLanguage::all()) {
        if (!item.hasSubtitles(language.code) && !workIDs.contains(language.code))
            missing.append(language);
    }
    return missing;
}

std::optional<QString> toggledPanel(const std::optional<QString> &expanded, const QString &key)
{
    // An empty optional never equals a key, so with nothing open the key is returned.
    if (expanded == key)
        return std::nullopt;
    return key;
}

} // namespace pelko
