/*
 * Finds character, word and sentence boundaries with ICU and gives them as character offsets. ICU
 * counts in UTF-16 units, so the constructor records where the characters start, and
 * characterOffset() maps word and sentence boundaries onto that table. Word and sentence iterators
 * are made anew for a call, while the character iterator is kept per thread and shared by the
 * constructor and the static functions.
 */
#include "speech/TextBoundaries.h"

#include <QStringList>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <vector>

namespace pelko {
namespace {

// Makes a read-only alias, not a copy: the QString must outlive the result and stay unchanged
// meanwhile. The first argument says that no terminating zero is promised, so the length counts.
icu::UnicodeString aliasOf(const QString &text)
{
    return icu::UnicodeString(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

icu::BreakIterator &threadCharacterIterator()
{
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    return *iterator;
}

// UTF-16 offsets in ascending order, beginning with 0. An "e" followed by a combining accent and
// an "x" gives 0 and 2.
std::vector<int> characterStarts(const QString &text)
{
    std::vector<int> starts;
    if (text.isEmpty())
        return starts;
    icu::UnicodeString alias = aliasOf(text);
    icu::BreakIterator &iterator = threadCharacterIterator();
    iterator.setText(alias);
    // The last boundary is the end of the text, where no character starts, so it is left out.
    for (int32_t at = iterator.first(); at != icu::BreakIterator::DONE && at < text.size(); at = iterator.next())
        starts.push_back(at);
    // The iterator outlives this call but the alias does not, so the iterator is turned away from
    // it before returning.
    iterator.setText(icu::UnicodeString());
    return starts;
}

// An empty or malformed tag falls back to the root locale, so a bad hint does not stop the
// tokenising.
icu::Locale localeFor(const QString &language)
{
    if (language.isEmpty())
        return icu::Locale::getRoot();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(language.toStdString(), status);
    return U_FAILURE(status) ? icu::Locale::getRoot() : locale;
}

} // namespace

struct TextBoundaries::Impl {
    QString text;
    // Points into the buffer of `text`, so `text` must not be changed once this is set. Being
    // declared after it, the alias is destroyed first.
    icu::UnicodeString alias;
    icu::Locale locale;
    std::vector<int> starts; // UTF-16 offset of each character
};

TextBoundaries::TextBoundaries(const QString &text, const QString &language) : m_impl(std::make_unique<Impl>())
{
    m_impl->text = text;
    // Must alias the member, not the parameter, whose QString may be gone when wordTokens() or
    // sentenceEnds() runs.
    m_impl->alias = aliasOf(m_impl->text);
    m_impl->locale = localeFor(language);
    m_impl->starts = characterStarts(m_impl->text);
    m_characterCount = int(m_impl->starts.size());
}

TextBoundaries::~TextBoundaries() = default;

int TextBoundaries::characterOffset(int utf16Offset) const
{
    const auto &starts = m_impl->starts;
    // The character that holds this code unit; an offset at or past the end maps to the count.
    if (utf16Offset >= m_impl->text.size())
        return m_characterCount;
    // upper_bound finds the first start past the offset, and the character before that holds it:
    // with starts 0, 2 and 3, offset 1 gives 0 and offset 2 gives 1.
    const auto it = std::upper_bound(starts.begin(), starts.end(), utf16Offset);
    return std::max(0, int(it - starts.begin()) - 1);
}

QList<TextBoundaries::WordToken> TextBoundaries::wordTokens() const
{
    QList<WordToken> tokens;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(icu::BreakIterator::createWordInstance(m_impl->locale, status));
    if (U_FAILURE(status) || !words)
        return tokens;
    words->setText(m_impl->alias);
    int32_t start = words->first();
    for (int32_t end = words->next(); end != icu::BreakIterator::DONE; start = end, end = words->next()) {
        // The status describes the stretch that ends at the boundary just returned. Skipping it
        // still moves `start` on, as the loop header does that.
        if (words->getRuleStatus() == UBRK_WORD_NONE)
            continue;
        WordToken token;
        token.start = characterOffset(start);
        token.end = characterOffset(end);
        token.text = m_impl->text.mid(start, end - start);
        // A token that lies inside a single character has equal offsets and is dropped.
        if (token.end > token.start)
            tokens.append(token);
    }
    return tokens;
}

QList<int> TextBoundaries::sentenceEnds() const
{
    QList<int> ends;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> sentences(icu::BreakIterator::createSentenceInstance(m_impl->locale, status));
    if (U_FAILURE(status) || !sentences)
        return ends;
    sentences->setText(m_impl->alias);
    // Moves past offset 0, which ends no sentence. "Hi. You." gives 4 and 8: the space after a
    // full stop belongs to the sentence before it.
    sentences->first();
    for (int32_t end = sentences->next(); end != icu::BreakIterator::DONE; end = sentences->next())
        ends.append(characterOffset(end));
    return ends;
}

int TextBoundaries::countCharacters(const QString &text)
{
    return int(characterStarts(text).size());
}

QStringList TextBoundaries::characters(const QString &text)
{
    const std::vector<int> starts = characterStarts(text);
    QStringList parts;
    parts.reserve(qsizetype(starts.size()));
    for (size_t i = 0; i < starts.size(); ++i) {
        // The last character runs to the end of the text, so the parts joined give the text back.
        const int end = i + 1 < starts.size() ? starts[i + 1] : int(text.size());
        parts.append(text.mid(starts[i], end - starts[i]));
    }
    return parts;
}

} // namespace pelko
