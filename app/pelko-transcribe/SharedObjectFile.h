#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// What the dynamic section and the dynamic symbol table of a 64-bit ELF shared library on disk
// say, read without loading it: the libraries it needs, its run-time name and the functions it
// exports.
struct SharedObjectFile {
    QStringList needed;         // DT_NEEDED, in order
    QString soname;             // DT_SONAME, empty when it has none
    QSet<QString> functions;    // the functions it defines for others

    // None when the file cannot be read or is no 64-bit ELF object with those tables.
    static std::optional<SharedObjectFile> read(const QString &path);
};

} // namespace pelko
