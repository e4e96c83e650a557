#pragma once

#include <QString>

namespace pelko {

// The one place where the system's reason for a failed file or process operation becomes a
// text for the user: the errors a user meets often (no such file, permission denied, read-only
// file system, no space left, file too large) read in Chinese; any other keeps the system's
// own words, which the log keeps in every case.
QString systemErrorText(int error);
// The same for a reason already given as the system's text (QFile::errorString() of a failed
// open or write is the system's text of errno): a known one in Chinese, else unchanged.
QString systemReasonText(const QString &reason);

} // namespace pelko
