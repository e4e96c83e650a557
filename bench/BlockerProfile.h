#pragma once

#include "settings/UserDefaults.h"

#include <QString>

namespace pelko::bench {

// The program's folders inside a bench profile folder: settings, filter lists, the web profile.
// Made in a child before anything reads them.
struct BlockerProfile {
    explicit BlockerProfile(const QString &folder);
    UserDefaults defaults;
    QString lists;
};

// Enters the returning user's profile that the first-page setup left in `folder`: its folders and
// the loopback list host its lists were fetched from (now gone: a fetch would fail). False when the
// setup did not finish.
bool enterReturningBlockerProfile(const QString &folder);

} // namespace pelko::bench
