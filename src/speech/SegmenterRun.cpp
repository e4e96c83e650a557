/*
 * Cuts a run of timed words into subtitle cues. cues() first divides the run at sentence ends and
 * pauses, split() then halves each chunk at its best-scoring gap until the lines fit the limits,
 * mergeShortLines() joins fragments again and makeCues() sets the times. These steps pass index
 * ranges over m_words, and their lengths come from the prefix sums that the constructor builds.
 * Ranges are not checked, so lo must be below hi and both within the run.
 */
#include "speech/SegmenterRun.h"

#include "speech/SegmenterWordLists.h"
#include "speech/TextBoundaries.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace pelko {
namespace {

constexpr double chunkPause = 0.8;

bool oneOf(const std::optional<LexicalClass> &tag, std::initializer_list<LexicalClass> classes)
{
    return tag && std::find(classes.begin(), classes.end(), *tag) != classes.end();
}

// The empty check matters: an empty string counts as contained in any other, so a blank word would
// match every list.
bool lastCharacterIn(const QString &lastCharacter, const char16_t *characters)
{
    return !lastCharacter.isEmpty() && QStringView(characters).contains(QStringView(lastCharacter));
}

} // namespace

SegmenterRun::SegmenterRun(QList<Word> words, SubtitleSegmenter::Limits limits, bool isJapanese)
    : m_words(std::move(words)), m_limits(limits), m_isJapanese(isJapanese)
{
    // m_prefix starts out holding one 0, so m_prefix[k] is the number of characters before word k:
    // words of 3 and 4 characters give 0, 3, 7.
    m_prefix.reserve(m_words.size() + 1);
    for (Word &word : m_words) {
        word.characters = TextBoundaries::countCharacters(word.text);
        word.trimmed = word.text.trimmed();
        const QStringList characters = TextBoundaries::characters(word.trimmed);
        word.trimmedCharacters = int(characters.size());
        word.lastCharacter = characters.isEmpty() ? QString() : characters.last();
        m_prefix.append(m_prefix.last() + word.characters);
    }
}

// Takes off what trimming removes from the last word, since the space after it is not shown:
// "Hello " and "world " make 12 - 1 = 11.
int SegmenterRun::length(int lo, int hi) const
{
    const Word &last = m_words[hi - 1];
    return m_prefix[hi] - m_prefix[lo] - (last.characters - last.trimmedCharacters);
}

QString SegmenterRun::text(int lo, int hi) const
{
    QString joined;
    for (int k = lo; k < hi; ++k) {
        const Word &word = m_words[k];
        joined += word.text;
        // CJK words are joined without spaces, so a sentence that ends without a closing mark gets
        // one here to part it from the next. The last word needs none.
        if (m_limits.isCJK && k < hi - 1 && word.endsSentence && !word.trimmed.isEmpty()
            && !SegmenterWordLists::closingMarks().contains(word.lastCharacter))
            joined += QLatin1Char(' ');
    }
    static const QRegularExpression whitespace(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    joined.replace(whitespace, QStringLiteral(" "));
    return joined.trimmed();
}

// Rates a break between words i and i + 1 of [lo, hi); higher is better and only the comparison
// within one range counts. Word i + 1 must lie inside the range.
double SegmenterRun::breakScore(int i, int lo, int hi) const
{
    using LC = LexicalClass;
    namespace Lists = SegmenterWordLists;
    const Word &left = m_words[i];
    const Word &next = m_words[i + 1];
    const QString &L = left.trimmed;
    const QString &N = next.trimmed;
    const auto &lt = left.lexicalClass;
    const auto &nt = next.lexicalClass;
    const bool cjk = m_limits.isCJK;
    const double gap = next.start - left.end;
    double score = 0;

    if (lastCharacterIn(left.lastCharacter, u",;:—–，、；："))
        score += 3;
    if (lastCharacterIn(left.lastCharacter, u".?!。？！…"))
        score += 4;
    // A pause counts from 0.1 s and levels off at 1.1 s: 0.6 s adds 1.5, while 2 s adds 3.
    if (gap - 0.1 > 0)
        score += 3 * std::min(gap - 0.1, 1.0);
    if (oneOf(nt, {LC::Conjunction}))
        score += cjk ? 1.5 : 2;
    if (oneOf(nt, {LC::Preposition}))
        score += 1;
    if (oneOf(nt, {LC::Pronoun}) && !cjk)
        score += 0.5;
    if (oneOf(lt, {LC::Determiner, LC::Preposition, LC::Conjunction, LC::Classifier, LC::Number}))
        score -= 3;
    // Noun before noun costs 2, the other pairs 3. A determiner before a noun has already lost 3
    // above, so it loses 6 in all.
    if (lt && nt
        && ((oneOf(lt, {LC::Adjective, LC::Determiner, LC::Number, LC::Noun}) && *nt == LC::Noun)
            || (*nt == LC::Adjective && *lt != LC::Noun)))
        score -= *lt == LC::Noun ? 2 : 3;
    if (cjk) {
        if (Lists::chineseClauseStarters().contains(N))
            score += 2.5;
        // Compared with the last character, so a longer word that ends in such a particle counts
        // too; the other lists here need the whole trimmed word.
        if (Lists::chineseStructuralParticles().contains(left.lastCharacter))
            score -= 2.5;
        if (oneOf(nt, {LC::Particle, LC::OtherPunctuation}))
            score -= 3;
        if (oneOf(nt, {LC::Classifier}))
            score -= 4;
        if (Lists::chineseDeterminers().contains(L))
            score -= 3;
        if (Lists::chineseAttachedWords().contains(N))
            score -= 2;
        if (m_isJapanese) {
            if (Lists::japaneseAttachedWords().contains(N))
                score -= 3;
            if (Lists::japaneseBreakParticles().contains(L))
                score += 1.5;
            if (Lists::japaneseFinalParticles().contains(L))
                score += 2;
        }
    } else if (oneOf(lt, {LC::Particle})) {
        score -= 3;
    }
    const int l = length(lo, i + 1);
    const int r = length(i + 1, hi);
    // Favours even halves: 30 characters against 10 cost 2.5 * 20 / 40 = 1.25. The floor of 1
    // avoids a division by zero when both sides are blank.
    score -= 2.5 * std::abs(l - r) / double(std::max(l + r, 1));
    if (l < m_limits.minSide || r < m_limits.minSide)
        score -= 3;
    return score;
}

// Recursion ends because both halves keep at least one word. A single word beyond the limits stays
// whole, so a line can still exceed them.
QList<SegmenterRun::Line> SegmenterRun::split(int lo, int hi) const
{
    if (length(lo, hi) <= m_limits.maxCharacters
        && m_words[hi - 1].end - m_words[lo].start <= m_limits.maxDuration)
        return {{lo, hi}};
    if (hi - lo == 1)
        return {{lo, hi}};
    int best = lo;
    double bestScore = breakScore(lo, lo, hi);
    // Stops at hi - 2 so that a word remains on the right. On equal scores the earliest gap wins.
    for (int i = lo + 1; i <= hi - 2; ++i) {
        const double score = breakScore(i, lo, hi);
        if (score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    QList<Line> lines = split(lo, best + 1);
    lines += split(best + 1, hi);
    return lines;
}

// Works from left to right on a growing line: after a merge, the next line is measured against the
// joined one.
QList<SegmenterRun::Line> SegmenterRun::mergeShortLines(const QList<Line> &lines) const
{
    QList<Line> out;
    for (const Line &current : lines) {
        if (out.isEmpty()) {
            out.append(current);
            continue;
        }
        Line &previous = out.last();
        const Word &previousLast = m_words[previous.hi - 1];
        const double gap = m_words[current.lo].start - previousLast.end;
        const double previousDuration = previousLast.end - m_words[previous.lo].start;
        const double currentDuration = m_words[current.hi - 1].end - m_words[current.lo].start;
        bool tryMerge = false;
        // Inside a sentence, a gap under 1 s is closed when either line is brief or has few
        // characters; a lone word also bridges a gap of up to 2 s.
        if (!previousLast.endsSentence) {
            if (gap < 1.0
                && (previousDuration < 1.2 || length(previous.lo, previous.hi) < m_limits.minFragment
                    || currentDuration < 1.2 || length(current.lo, current.hi) < m_limits.minFragment))
                tryMerge = true;
            else if (gap < 2.0 && previous.hi - previous.lo == 1)
                tryMerge = true;
        } else {
            // Across a sentence end, only short complete sentences in close succession are joined,
            // so the tail of a longer sentence is not glued to the next one.
            const bool previousBeginsSentence = previous.lo == 0 || m_words[previous.lo - 1].endsSentence;
            tryMerge = gap < 0.3 && previousBeginsSentence && m_words[current.hi - 1].endsSentence
                && previousDuration < 1.5 && currentDuration < 1.5;
        }
        if (tryMerge && length(previous.lo, current.hi) <= m_limits.maxCharacters
            && m_words[current.hi - 1].end - m_words[previous.lo].start <= m_limits.maxDuration)
            previous.hi = current.hi;
        else
            out.append(current);
    }
    return out;
}

QList<SubtitleCue> SegmenterRun::makeCues(const QList<Line> &lines) const
{
    QList<SubtitleCue> cues;
    double previousEnd = 0;
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const Line &line = lines[k];
        const double start = std::max(m_words[line.lo].start - 0.2, previousEnd);
        double end = std::max(m_words[line.hi - 1].end + 0.3, start + 1.0);
        if (k + 1 < lines.size())
            end = std::min(end, m_words[lines[k + 1].lo].start - 0.2);
        // The cut above can put the end before the start. This floor may reach into the next line,
        // whose start then moves to previousEnd.
        end = std::max(end, start + 0.2);
        const QString lineText = text(line.lo, line.hi);
        // A blank line takes no number and leaves previousEnd as it was, so numbering has no
        // holes.
        if (lineText.isEmpty())
            continue;
        cues.append(SubtitleCue{cues.size() + 1, start, end, lineText});
        previousEnd = end;
    }
    return cues;
}

QList<SubtitleCue> SegmenterRun::cues() const
{
    if (m_words.isEmpty())
        return {};
    QList<Line> lines;
    int chunkStart = 0;
    const int n = int(m_words.size());
    for (int i = 1; i <= n; ++i) {
        // The test for i == n comes first because m_words[n] does not exist. The 1e-9 keeps
        // rounding from turning a pause of exactly 0.8 s into a boundary.
        const bool boundary = i == n || m_words[i - 1].endsSentence
            || m_words[i].start - m_words[i - 1].end > chunkPause + 1e-9;
        if (boundary) {
            lines += split(chunkStart, i);
            chunkStart = i;
        }
    }
    return makeCues(mergeShortLines(lines));
}

} // namespace pelko
