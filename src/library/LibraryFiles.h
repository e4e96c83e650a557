#pragma once

#include "async/CancelToken.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace pelko {

// File operations of the library folder. Plain functions on paths, safe on any thread; the
// ones that throw throw FileSystemError with a message naming the path.
namespace LibraryFiles {

// Writes through a temporary file that takes the final name when complete.
void writeAtomically(const QString &path, const QByteArray &bytes);

// Creates one folder; false (errno EEXIST) when anything exists at `path` already. Two callers
// racing for one name never both succeed. Throws for any other failure.
bool createFolderExclusively(const QString &path);

// Renames within one file system without ever replacing what is at `to`. False when `to`
// exists or the rename fails; `reason` says why.
bool moveWithoutReplacing(const QString &from, const QString &to, QString *reason = nullptr);

// Copies a file beside `destination` under a hidden temporary name, then gives it the final
// name; never replaces an existing destination. On any failure or cancellation the temporary
// file is removed and nothing is left behind. Throws FileSystemError or CancelledError.
void copyFile(const QString &source, const QString &destination, const CancelToken &token = {});

// Moves a file into place: a rename where possible, else copyFile and then removing the
// source. Never replaces an existing destination.
void moveFile(const QString &source, const QString &destination, const CancelToken &token = {});

// A single path component that stays inside its folder: not empty, no "/", not "." or "..".
// Names read from "item.json" are checked with it before a file is moved or removed.
bool isPlainName(const QString &name);

bool exists(const QString &path);
// Removes a file, or a folder with everything in it; true when nothing is left.
bool removeAll(const QString &path);

// Removes every entry of `folder` whose content was last modified before `cutoff` (an entry
// whose date cannot be read counts as old). Failures are ignored.
void purgeEntriesOlderThan(const QString &folder, const QDateTime &cutoff);

// The hidden file a copy-import keeps in its film folder from before the film's first record
// until the record names the copied video.
inline constexpr const char *copyPendingMarker = ".copy-pending";

// Removes what interrupted work left in a library: the hidden partial copies of imports
// ("<film>/.<name>.part"), the hidden folders of permanent removals (".removing-*") and the
// film folders of copy-imports cut before their video was in (marked, and without the video
// their record names: the original file stays where it was). Only for a library that no import
// or removal of this process is working in. Failures are ignored.
void purgeInterruptedLeftovers(const QString &root);

} // namespace LibraryFiles

} // namespace pelko
