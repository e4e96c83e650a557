#pragma once

#include <QString>

namespace pelko {

// Where exports may go: never into a library folder (one that holds "library.json", or the
// library that is open) nor a folder inside one, where they would sit among the films' folders
// and be taken for films.
namespace ExportDestination {

// The library folder that is `folder` or holds it, empty when none does.
QString libraryHolding(const QString &folder, const QString &openLibrary = {});
// Why `folder` may not take exports, a Chinese sentence; empty when it may.
QString refusal(const QString &folder, const QString &openLibrary = {});
// Where an export panel opens: `lastFolder` while it is there and may take exports, else the
// user's videos folder, else the home folder.
QString startFolder(const QString &lastFolder, const QString &openLibrary = {});

} // namespace ExportDestination

} // namespace pelko
