#pragma once

#include <QString>

#include <optional>

namespace pelko {

// The lexical classes the line breaker weighs. Only some of them can be told from a closed
// word list; the rest stay absent.
enum class LexicalClass {
    Noun,
    Verb,
    Adjective,
    Adverb,
    Pronoun,
    Determiner,
    Particle,
    Preposition,
    Number,
    Conjunction,
    Interjection,
    Classifier,
    OtherPunctuation,
};

// Tags one word token (never spaces or punctuation around it). `language` is the tokenizer
// language hint, empty when unknown. Implementations are immutable and thread-safe.
class LexicalTagger {
public:
    virtual ~LexicalTagger() = default;
    virtual std::optional<LexicalClass> classify(const QString &token, const QString &language) const = 0;
};

// Our own lists of closed-class words (particles, classifiers, determiners, prepositions,
// pronouns, conjunctions) of English, Chinese and Japanese, plus numerals and punctuation.
// Open-class words (nouns, verbs, adjectives) get no tag.
const LexicalTagger &closedClassTagger();

} // namespace pelko
