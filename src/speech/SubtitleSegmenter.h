#pragma once

#include "model/SubtitleCue.h"
#include "speech/TimedSegment.h"

#include <QList>
#include <QString>

#include <optional>

namespace pelko {

class SegmenterRun;

// Turns recognised segments into subtitle lines by per-language limits. Pure functions; any
// thread, several at once.
namespace SubtitleSegmenter {

struct Limits {
    int maxCharacters = 70;
    double maxDuration = 7.0; // seconds, first word's start to last word's end
    int minSide = 8;
    int minFragment = 16;
    bool isCJK = false;

    bool operator==(const Limits &) const = default;
};

// Cues numbered from 1; empty when no cue could be made (no pieces, no words).
QList<SubtitleCue> segment(const QList<TimedSegment> &segments, const std::optional<QString> &language);

// By the code (lower-cased), or for an absent, empty, "auto" or "und" code by the share of
// CJK letters in the text.
Limits limits(const std::optional<QString> &language, const QString &text);

// The locale hint of the tokenizers and the tagger: absent for no code and "auto".
std::optional<QString> tokenizerLanguage(const std::optional<QString> &language);

bool containsKana(const QString &text);
QString letters(const QString &text);    // alphabetic scalars, in order
QString cjkLetters(const QString &text); // scalars in the CJK ranges

SegmenterRun makeRun(const QList<TimedSegment> &segments, const std::optional<QString> &language);

} // namespace SubtitleSegmenter

} // namespace pelko
