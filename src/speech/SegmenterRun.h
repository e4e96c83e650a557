#pragma once

#include "model/SubtitleCue.h"
#include "speech/LexicalClass.h"
#include "speech/SubtitleSegmenter.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

// A run of timed words that the line breaker cuts into cues. A line is a half-open range
// [lo, hi) of word indices. Immutable once built.
class SegmenterRun {
public:
    struct Word {
        QString text; // the word and what follows it up to the next word
        double start = 0;
        double end = 0;
        bool endsSegment = false;
        bool endsSentence = false;
        std::optional<LexicalClass> lexicalClass;
        // Derived, in characters.
        int characters = 0;
        int trimmedCharacters = 0;
        QString trimmed;
        QString lastCharacter; // of `trimmed`
    };
    struct Line {
        int lo = 0;
        int hi = 0;
        bool operator==(const Line &) const = default;
    };

    SegmenterRun() = default;
    SegmenterRun(QList<Word> words, SubtitleSegmenter::Limits limits, bool isJapanese);

    const QList<Word> &words() const { return m_words; }
    const SubtitleSegmenter::Limits &limits() const { return m_limits; }
    bool isJapanese() const { return m_isJapanese; }
    bool isEmpty() const { return m_words.isEmpty(); }

    QList<SubtitleCue> cues() const;

    int length(int lo, int hi) const;
    QString text(int lo, int hi) const;
    double breakScore(int i, int lo, int hi) const;
    QList<Line> split(int lo, int hi) const;
    QList<Line> mergeShortLines(const QList<Line> &lines) const;
    QList<SubtitleCue> makeCues(const QList<Line> &lines) const;

private:
    QList<Word> m_words;
    SubtitleSegmenter::Limits m_limits;
    bool m_isJapanese = false;
    QList<int> m_prefix{0};
};

} // namespace pelko
