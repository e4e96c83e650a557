#pragma once

#include <QString>
#include <QStringList>

namespace pelko {

// The web engine cannot remove a running profile's site storage (Local Storage, IndexedDB,
// Session Storage, service workers and their kin) — only cookies and the HTTP cache. Clearing
// the login data therefore asks for it here, and the next start removes those folders before
// the profile is made, while nothing holds them open.
namespace SiteStorageWipe {

// The folders of the profile's storage folder that hold site storage.
const QStringList &folderNames();

// Leaves the request in the profile's storage folder; false when it cannot be written.
bool request(const QString &profileFolder);
bool isRequested(const QString &profileFolder);
// When requested: removes the site storage folders, then the request (kept when a folder
// could not be removed, so that the next start tries again). True when nothing is left to do.
bool wipeIfRequested(const QString &profileFolder);

} // namespace SiteStorageWipe
} // namespace pelko
