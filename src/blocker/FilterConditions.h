#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

// The conditional blocks of filter lists: "!#if COND" … "!#else" … "!#endif".
namespace pelko::FilterListConverter {

// The condition tokens that hold: "env_safari", "env_mv3", "ext_ubol". Built once, shared
// read-only.
const QSet<QString> &activeConditions();

// The text after "!#if ": alternatives split at "||", each a conjunction of terms split at
// "&&"; a term is a token, negated by one leading "!". No parentheses: "&&" binds tighter.
bool conditionHolds(QStringView condition);

// The blocks of one file, line by line: `passes` says whether a line is handed on, and takes
// in the lines that open, switch or close blocks (which are not).
class ConditionalBlocks {
public:
    bool passes(QStringView line);

private:
    QList<bool> m_stack;
    qsizetype m_falseEntries = 0;
};

// Removes the lines that open, switch or close blocks and the lines inside blocks whose
// condition is false; the others keep their order and their text. Blocks left open at the end
// have no further effect.
QList<QStringView> resolveConditionalBlocks(const QList<QStringView> &lines);

} // namespace pelko::FilterListConverter
