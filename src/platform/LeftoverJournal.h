#pragma once

#include <QString>
#include <QStringList>

namespace pelko {

// The partial outputs and work folders this program makes, noted before each is made, so that
// a start after a run that died (SIGKILL, a crash, a power cut of the session) removes what that
// run left, and nothing else: only a path a journal names, only while it is still the regular
// file or the folder of this user that was made there.
//
// Each running process notes into a journal file of its own under the cache folder
// ("leftovers/*.journal") and holds an advisory lock on it for as long as it lives; the kernel
// lets go of the lock however the process ends, so a journal that can be locked belongs to a
// run that is over. Safe to call from any thread.
namespace LeftoverJournal {

// A new empty file at `pattern` with its last "XXXXXX" replaced by random letters, created
// exclusively with `mode` (the umask applies). Throws FileSystemError.
QString createFile(const QString &pattern, unsigned mode = 0666);
// A new private folder (mode 0700) made the same way. Throws FileSystemError.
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
