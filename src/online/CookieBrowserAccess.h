#pragma once

#include "online/DownloadChoices.h"

#include <QList>
#include <QString>

namespace pelko {

// What the program knows of the browsers on this machine, from their Linux profile folders.
// Nothing is cached: every call looks at the disk again. Safari is never installed here.
namespace CookieBrowserAccess {

// The profile folder of a browser under the home folder, or "" for none and Safari.
QString profileFolder(CookieBrowser browser, const QString &home);

// `None` is always installed; a browser is when anything exists at one of its profile folders.
bool isInstalled(CookieBrowser browser);
// `None` first, then the installed browsers in enumeration order.
QList<CookieBrowser> installed();
// The profile folder exists but cannot be listed for lack of permission.
bool needsFullDiskAccess(CookieBrowser browser);

} // namespace CookieBrowserAccess
} // namespace pelko
