#pragma once

#include "async/Task.h"

#include <QString>

namespace pelko {

class ToolManager;
class UserDefaults;

// What the program does once at start beside building its environment.
namespace AppLaunch {

// The initialiser's step before the environment is built: the one-time purge of what an
// HTTP cache may hold from before credentials were kept out of it ("httpCachePurgedForCredentials").
void initialise(UserDefaults &defaults);

// The library window's launch task: detects every tool and so runs their automatic rules
// (the quiet yt-dlp update, the QuickJS install, the reinstall of an old single-file
// yt-dlp). Nobody awaits it but tests; it never throws. Main thread.
Task<> prepareTools(ToolManager &tools);

// What the library window says once when the settings file was found damaged and its copy
// kept at `copyPath`.
struct Notice {
    QString title;
    QString message;
};
// What is said once when the settings file did not read (`wasNoFile`: something that was no
// file, a folder, stood in its place) and was kept aside at `copyPath`; `libraryReopened`
// tells whether the library was found again.
Notice damagedSettingsNotice(const QString &copyPath, bool wasNoFile, bool libraryReopened);
// What is said once when the settings file at `filePath` is there but could not be opened
// (`error`, an errno): the program runs on defaults and leaves the file as it is.
Notice unreadableSettingsNotice(const QString &filePath, int error, bool libraryReopened);

} // namespace AppLaunch

} // namespace pelko
