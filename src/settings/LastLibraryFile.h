#pragma once

#include <QString>

namespace pelko {

// The library last opened, in a small file of its own beside the settings file
// ("last-library"), rewritten whenever the library setting changes. It lets a start whose
// settings file was lost or damaged open the user's library again instead of the first run.
namespace LastLibraryFile {

QString pathBeside(const QString &settingsFilePath);

// Writes `libraryPath` (an empty one removes the file); failures are logged only.
void remember(const QString &settingsFilePath, const QString &libraryPath);

// The path last remembered; empty when there is none or the file does not read as one.
QString recall(const QString &settingsFilePath);

} // namespace LastLibraryFile
} // namespace pelko
