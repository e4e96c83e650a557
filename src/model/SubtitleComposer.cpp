/*
 * Joins two subtitle tracks into one list of cues, which can then be cut to a range and flattened
 * into plain cues. compose indexes the second track twice, by exact millisecond key and as a list
 * sorted by start, and tries the key first for each primary cue. trim and bilingualCues work on
 * its result and return new lists, leaving their input unchanged.
 */
#include "model/SubtitleComposer.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace pelko {
namespace {

std::optional<qint64> wholeMilliseconds(double seconds)
{
    // Rounding lets times that differ by a tiny fraction share a key: 1.2339 and 1.2341 both give
    // 1234.
    const double ms = std::round(seconds * 1000.0);
    // Beyond ±2^63 the conversion is undefined; such times come only from damaged files.
    if (!std::isfinite(ms) || std::fabs(ms) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(ms);
}

struct SearchEntry {
    double start;
    double end;
    QString text;
};

// Texts compare as canonically equivalent Unicode.
bool sameText(const QString &a, const QString &b)
{
    // Normalizing is costly, so it is done just when the plain comparison fails. It makes "é" as
    // one character equal to "e" plus a combining accent.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

std::optional<TimingKey> TimingKey::of(double start, double end)
{
    const auto s = wholeMilliseconds(start);
    const auto e = wholeMilliseconds(end);
    if (!s || !e)
        return std::nullopt;
    return TimingKey{*s, *e};
}

namespace SubtitleComposer {

QList<ComposedCue> compose(const QList<SubtitleCue> &primary, const QList<SubtitleCue> &secondary,
                           const std::optional<SpeakerMap> &speakers)
{
    QHash<TimingKey, QString> byKey;
    byKey.reserve(secondary.size());
    QList<SearchEntry> search;
    search.reserve(secondary.size());
    for (const SubtitleCue &cue : secondary) {
        // When two secondary cues share a key, the later one replaces the earlier. A cue without a
        // key still goes into the search list below.
        if (const auto key = TimingKey::of(cue.start, cue.end))
            byKey.insert(*key, cue.text);
        search.append({cue.start, cue.end, cue.text});
    }
    std::stable_sort(search.begin(), search.end(),
                     [](const SearchEntry &a, const SearchEntry &b) { return a.start < b.start; });

    QList<ComposedCue> composed;
    if (primary.isEmpty())
        return composed;
    composed.reserve(primary.size());
    for (const SubtitleCue &cue : primary) {
        std::optional<QString> candidate;
        const auto key = TimingKey::of(cue.start, cue.end);
        const auto exact = key ? byKey.constFind(*key) : byKey.cend();
        // An exact match settles the choice even when its text is empty; the midpoint search is
        // then not tried and the cue stays without a second line.
        if (exact != byKey.cend()) {
            candidate = *exact;
        } else {
            const double middle = (cue.start + cue.end) * 0.5;
            const auto after = std::upper_bound(search.cbegin(), search.cend(), middle,
                                                [](double m, const SearchEntry &e) { return m < e.start; });
            // k is the last cue starting at or before the middle, or -1 if there is none, and then
            // the loop does not run. With starts 0, 2, 4, 6, 8 and a middle of 7, k is 3 and cues
            // 3, 2, 1, 0 are tried, the latest start first.
            const qsizetype k = (after - search.cbegin()) - 1;
            for (qsizetype i = k; i >= 0 && i >= k - 3; --i) {
                if (search.at(i).end > middle) {
                    candidate = search.at(i).text;
                    break;
                }
            }
        }
        ComposedCue result{cue.start, cue.end, cue.text, std::nullopt, std::nullopt};
        // A second line equal to the first is dropped so that the same words do not appear twice.
        if (candidate && !candidate->isEmpty() && !sameText(*candidate, cue.text))
            result.secondary = *candidate;
        if (speakers)
            result.speaker = speakers->speaker(cue.start, cue.end);
        composed.append(std::move(result));
    }
    return composed;
}

QList<ComposedCue> trim(const QList<ComposedCue> &cues, double from, double to)
{
    QList<ComposedCue> kept;
    for (const ComposedCue &cue : cues) {
        const double s = cue.start > from ? cue.start : from;
        const double e = to < cue.end ? to : cue.end;
        // For the range 10–20, a cue of 9.5–12 is cut to 10–12 and stored as 0–2, while 8–10.05
        // leaves about 0.05 s and is dropped. A cue wholly outside gives a negative length and
        // fails the same test.
        if (e - s >= 0.1) {
            ComposedCue copy = cue;
            copy.start = s - from;
            copy.end = e - from;
            kept.append(std::move(copy));
        }
    }
    return kept;
}

QList<SubtitleCue> bilingualCues(const QList<ComposedCue> &cues)
{
    QList<SubtitleCue> plain;
    plain.reserve(cues.size());
    for (const ComposedCue &cue : cues) {
        const QString text = cue.secondary ? cue.primary + QLatin1Char('\n') + *cue.secondary : cue.primary;
        // The number is taken from the list's size before the append, so it starts at 1.
        plain.append({plain.size() + 1, cue.start, cue.end, text});
    }
    return plain;
}

} // namespace SubtitleComposer

} // namespace pelko
