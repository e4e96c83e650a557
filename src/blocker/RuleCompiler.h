#pragma once

#include "async/Task.h"
#include "blocker/FilterListConverter.h"
#include "blocker/PopupFilter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace pelko {

// What one compile gives: the JSON text (UTF-8) of each rule list, in order, and the
// pop-up rule file's bytes ({"blocks":[…],"allows":[…]}).
struct CompiledRules {
    QList<QByteArray> lists;
    QByteArray popupRules;
    QList<qsizetype> ruleCounts; // rules of each list
    qsizetype popupBlockCount = 0;
    qsizetype popupAllowCount = 0;
    PopupFilter popupFilter; // built from popupRules by compileInBackground only
};

// Compiles the downloaded list files of the enabled lists into rule lists and pop-up rules.
// Pure apart from reading the files; reads and keeps no blocker state.
namespace RuleCompiler {

inline constexpr qsizetype maximumRulesPerList = 150000;
// Longer lines are no filters anyone writes; they are skipped rather than converted.
inline constexpr qsizetype maximumLineLength = 8 * 1024;

// The bytes of a list file, or why there are none as a sentence for the user. Only a regular
// file is read: a FIFO, a device or a folder is refused at once, without waiting for a writer
// or an end that may never come.
struct ListFileBytes {
    QByteArray bytes;
    QString error; // empty when read
};
ListFileBytes readListFile(const QString &path);

// Cuts a text at every line break (LF, VT, FF, CR, NEL, LS, PS; CR LF is one), dropping
// empty lines. The views point into `text`.
QList<QStringView> splitLines(QStringView text);

// The lines of several lists in order: overlong lines skipped, each distinct line text kept
// once at its first position (untrimmed), conditional blocks resolved.
QList<QStringView> preparedLines(const QStringList &texts);

FilterListConverter::Converted convertTexts(const QStringList &texts);
CompiledRules compileTexts(const QStringList &texts);

// Each file is read whole as UTF-8; an unreadable file or one that is not valid UTF-8 is
// passed over, the others still count. Never fails.
CompiledRules compileFilterFiles(const QStringList &files);

// Compiles on a worker thread and builds the pop-up filter there; the pop-up rules are written
// to `popupFile` atomically with the built filter beside them, also when empty (a write error is
// ignored: the filter in the result is used).
Task<CompiledRules> compileInBackground(QStringList files, QString popupFile);

// The pop-up rule file of a set of compiled identifiers ("base#0", "base#1", …):
// folder/base.popups.json, "none" as base without identifiers.
QString popupFilePath(const QString &folder, const QStringList &identifiers);

} // namespace RuleCompiler
} // namespace pelko
