/*
 * Flattens recognised segments into timed words and hands them, with the limits of the language,
 * to a SegmenterRun, whose cues() makes the subtitle lines. segment() drops segments without
 * pieces; makeRun() then gives the characters their times, tokenises the joined text and builds
 * words from the tokens. One character index ties the steps together: times, segment ends,
 * sentence ends and tokens are counted in the same user-perceived characters.
 */
#include "speech/SubtitleSegmenter.h"

#include "speech/LanguageCodes.h"
#include "speech/LexicalClass.h"
#include "speech/SegmenterRun.h"
#include "speech/TextBoundaries.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace pelko::SubtitleSegmenter {
namespace {

// In field order: maxCharacters, maxDuration, minSide, minFragment, isCJK. Korean keeps isCJK
// false, so in makeRun() the end of a Korean segment does not by itself end a sentence.
constexpr Limits cjkLimits{22, 6.0, 4, 6, true};
constexpr Limits koreanLimits{40, 6.0, 6, 10, false};
constexpr Limits otherLimits{70, 7.0, 8, 16, false};
// In seconds; caps a word's end in makeRun(), so that a long pause after the word does not count
// as part of it.
constexpr double longestWord = 0.6;

bool isCJKScalar(char32_t c)
{
    return (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF)
        || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF);
}

bool isUndetermined(const std::optional<QString> &language)
{
    return !language || language->isEmpty() || language->toLower() == QLatin1String("auto")
        || language->toLower() == QLatin1String("und");
}

} // namespace

bool containsKana(const QString &text)
{
    for (char32_t c : text.toUcs4())
        if (c >= 0x3040 && c <= 0x30FF)
            return true;
    return false;
}

QString letters(const QString &text)
{
    QList<uint> kept;
    for (char32_t c : text.toUcs4())
        if (u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC))
            kept.append(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

QString cjkLetters(const QString &text)
{
    QList<uint> kept;
    for (char32_t c : text.toUcs4())
        if (isCJKScalar(c))
            kept.append(c);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size());
}

Limits limits(const std::optional<QString> &language, const QString &text)
{
    if (!isUndetermined(language)) {
        const QString code = language->toLower();
        if (code.startsWith(QLatin1String("zh")) || code.startsWith(QLatin1String("ja")) || code == QLatin1String("yue"))
            return cjkLimits;
        if (code.startsWith(QLatin1String("ko")))
            return koreanLimits;
        return otherLimits;
    }
    const QList<uint> all = letters(text).toUcs4();
    if (all.isEmpty())
        return otherLimits;
    const qsizetype cjk = std::count_if(all.begin(), all.end(), [](uint c) { return isCJKScalar(c); });
    // "你好 hello" has 2 CJK letters of 7, about 0.29, and gets otherLimits; 3 of 10 reach 0.3 and
    // get cjkLimits.
    return double(cjk) / double(all.size()) >= 0.3 ? cjkLimits : otherLimits;
}

std::optional<QString> tokenizerLanguage(const std::optional<QString> &language)
{
    if (!language || *language == QLatin1String("auto"))
        return std::nullopt;
    const QString code = language->toLower();
    if (code == QLatin1String("zh") || code == QLatin1String("zh-hans") || code == QLatin1String("zh-cn"))
        return QStringLiteral("zh-Hans");
    if (code == QLatin1String("zh-hant") || code == QLatin1String("zh-tw") || code == QLatin1String("zh-hk")
        || code == QLatin1String("yue"))
        return QStringLiteral("zh-Hant");
    const QString primary = LanguageCodes::primaryLanguage(*language);
    if (primary.isEmpty())
        return std::nullopt;
    return primary;
}

SegmenterRun makeRun(const QList<TimedSegment> &segments, const std::optional<QString> &language)
{
    QStringList characters;
    QList<double> times;
    QList<int> segmentBoundaries;
    for (const TimedSegment &segment : segments) {
        qsizetype total = 0;
        QList<QStringList> pieceCharacters;
        for (const TimedPiece &piece : segment.pieces) {
            pieceCharacters.append(TextBoundaries::characters(piece.text));
            total += pieceCharacters.last().size();
        }
        // Keeps the division below from dividing by zero when the pieces hold no characters.
        total = std::max<qsizetype>(total, 1);
        qsizetype before = 0;
        for (qsizetype p = 0; p < segment.pieces.size(); ++p) {
            const TimedPiece &piece = segment.pieces[p];
            // A piece without a time is placed by the share of characters before it: with 4 of 8
            // characters before it in a segment from 10 to 12 s, it begins at 11 s.
            double t = piece.time.value_or(segment.start + double(before) * (segment.end - segment.start) / double(total));
            t = std::max(t, segment.start);
            const double clamped = std::min(t, segment.end);
            for (const QString &character : pieceCharacters[p]) {
                // Times must not fall from one character to the next, even where segments overlap,
                // so a time earlier than the last one is raised to it.
                const double previous = times.isEmpty() ? 0.0 : times.last();
                characters.append(character);
                times.append(std::max(clamped, previous));
            }
            before += pieceCharacters[p].size();
        }
        segmentBoundaries.append(int(characters.size()));
    }

    const QString text = characters.join(QString());
    const Limits runLimits = limits(language, text);
    const bool isJapanese = (language && language->toLower().startsWith(QLatin1String("ja"))) || containsKana(text);
    const QString hint = tokenizerLanguage(language).value_or(QString());
    TextBoundaries boundaries(text, hint);
    // Characters were split piece by piece, but the joined text is split as a whole. A combining
    // mark at the start of a piece merges with the character before it; the counts then differ,
    // the indexes into times would be off, and no run is made.
    if (boundaries.characterCount() != characters.size())
        return {};

    const QList<int> sentenceEnds = boundaries.sentenceEnds();
    const QList<TextBoundaries::WordToken> tokens = boundaries.wordTokens();
    if (tokens.isEmpty())
        return {};
    const int count = int(characters.size());
    const LexicalTagger &tagger = closedClassTagger();
    // Tells whether a value lies in (lower, upper]. The lower bound is left out because an end
    // there belongs to the word before: with ends 5 and 12, the word from 5 to 9 has none, the
    // word from 5 to 12 has one.
    auto anyWithin = [](const QList<int> &sorted, int lower, int upper) {
        const auto it = std::upper_bound(sorted.begin(), sorted.end(), lower);
        return it != sorted.end() && *it <= upper;
    };

    QList<SegmenterRun::Word> words;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        // A word reaches to the start of the next token, and the first one begins at 0, so spaces
        // and punctuation stay with a word: "Hi, you." gives "Hi, " and "you.".
        const int from = k == 0 ? 0 : tokens[k].start;
        const int to = k + 1 < tokens.size() ? tokens[k + 1].start : count;
        if (from >= to)
            continue;
        SegmenterRun::Word word;
        word.text = characters.mid(from, to - from).join(QString());
        // The time is that of the token itself, not of punctuation put before it. The end is
        // provisional until the starts of all words are known.
        word.start = word.end = times[tokens[k].start];
        word.endsSegment = anyWithin(segmentBoundaries, from, to);
        word.endsSentence = anyWithin(sentenceEnds, from, to) || to == count || (runLimits.isCJK && word.endsSegment);
        word.lexicalClass = tagger.classify(tokens[k].text, hint);
        words.append(word);
    }
    const double lastSegmentEnd = segments.isEmpty() ? 0.0 : segments.last().end;
    for (qsizetype k = 0; k < words.size(); ++k) {
        const double next = k + 1 < words.size() ? words[k + 1].start : lastSegmentEnd;
        // With starts at 1.0 and 3.0 the first word ends at 1.6; with 1.0 and 1.2 it ends at 1.2.
        // The outer max keeps an end from falling before its start.
        words[k].end = std::max(words[k].start, std::min(words[k].start + longestWord, next));
    }
    return SegmenterRun(words, runLimits, isJapanese);
}

QList<SubtitleCue> segment(const QList<TimedSegment> &segments, const std::optional<QString> &language)
{
    // A trailing segment without pieces would otherwise set the end time that makeRun() uses for
    // the last word.
    QList<TimedSegment> kept;
    for (const TimedSegment &segment : segments)
        if (!segment.pieces.isEmpty())
            kept.append(segment);
    if (kept.isEmpty())
        return {};
    const SegmenterRun run = makeRun(kept, language);
    if (run.isEmpty())
        return {};
    return run.cues();
}

} // namespace pelko::SubtitleSegmenter
