#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace pelko {

// ICU's character, word and sentence break iterators over one text, with offsets in
// user-perceived characters (extended grapheme clusters). Created per call and used on one
// thread only.
class TextBoundaries {
public:
    struct WordToken {
        int start = 0; // character offsets, [start, end)
        int end = 0;
        QString text;
    };

    // `language` is a locale hint for the word and sentence rules ("zh-Hant", "ja"), or empty.
    TextBoundaries(const QString &text, const QString &language);
    ~TextBoundaries();
    TextBoundaries(const TextBoundaries &) = delete;
    TextBoundaries &operator=(const TextBoundaries &) = delete;

    int characterCount() const { return m_characterCount; }
    // Tokens of words and numbers only: never spaces or punctuation.
    QList<WordToken> wordTokens() const;
    // The end offset of every sentence.
    QList<int> sentenceEnds() const;

    // Characters of a short text, by a shared per-thread iterator.
    static int countCharacters(const QString &text);
    // The text split into its characters.
    static QStringList characters(const QString &text);

private:
    int characterOffset(int utf16Offset) const;

    struct Impl;
    std::unique_ptr<Impl> m_impl;
    int m_characterCount = 0;
};

} // namespace pelko
