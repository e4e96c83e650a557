#pragma once

#include <QSet>
#include <QString>

namespace pelko::SegmenterWordLists {

// Built once, read-only afterwards. Words are compared with a trimmed word text; character
// lists with the last character of one.
const QSet<QString> &closingMarks();
const QSet<QString> &chineseClauseStarters();
const QSet<QString> &chineseDeterminers();
const QSet<QString> &chineseAttachedWords();
const QSet<QString> &chineseStructuralParticles();
const QSet<QString> &japaneseAttachedWords();
const QSet<QString> &japaneseBreakParticles();
const QSet<QString> &japaneseFinalParticles();

} // namespace pelko::SegmenterWordLists
