#pragma once

#include <QString>
#include <QStringList>

namespace pelko {

// The partial outputs and work folders this program makes, noted before each is made, so that
// a start after a run that died (SIGKILL, a crash, a power cut of the session) removes what that
// run left, and nothing else.
//
// Each running process notes into a journal file of its own under the cache folder
// ("leftovers/*.journal") and holds an advisory lock on it for as long as it lives; the kernel
// lets go of the lock however the process ends, so a journal that can be locked belongs to a
// run that is over. Safe to call from any thread.
//
// A journal is read as untrusted: a record counts only when it is whole (ends its line) and its
// own check matches, so a line torn by a full disk or a cut read never counts. A path a record
// names is removed only while it is still what this program made there: a name of one of the
// program's own patterns, this user's, a regular file for a file, and for a folder the device
// and inode recorded when it was made. Everything else stays and is logged.
namespace LeftoverJournal {

// A new empty file at `pattern` with its last "XXXXXX" replaced by random letters, created
// exclusively with `mode` (the umask applies). The name must be of the program's own pattern
// for partial files (".NAME-XXXXXX.part.EXT"). Throws FileSystemError.
QString createFile(const QString &pattern, unsigned mode = 0666);
// A new private folder (mode 0700) made the same way, named "Pelko-XXXXXX". Throws
// FileSystemError.
QString createFolder(const QString &pattern);
// The file took its final name, or the file or folder is gone: nothing to remove for it.
void forget(const QString &path);

// Removes what the journals of ended runs name and is still there, and those journals; at the
// start of the program. The paths removed.
QStringList removeLeftoversOfEndedRuns();

// "$XDG_CACHE_HOME/Pelko/leftovers"
QString folder();

} // namespace LeftoverJournal

} // namespace pelko
