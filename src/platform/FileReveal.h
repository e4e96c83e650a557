#pragma once

#include <QString>

namespace pelko {

// Shows a file in the desktop's file manager (the D-Bus FileManager1 ShowItems call), or, when
// no file manager answers, opens the folder that holds it. Returns false when neither worked.
// Main thread.
bool revealInFileManager(const QString &path);

// Opens a folder in the file manager.
bool openFolder(const QString &path);

// What to tell the user when neither a file manager nor a folder handler answered: the title
// and a message that names where the file is.
QString revealFailureTitle();
QString revealFailureMessage(const QString &path);

} // namespace pelko
