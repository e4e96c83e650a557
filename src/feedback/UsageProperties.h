#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace pelko {

class AppSettings;
class LibraryService;
class SpeechModelStore;

// The vocabulary of usage events: their names, and the values that several reporting places
// share. Links are reduced to their site; no link, title, subtitle text or key is ever sent.
namespace UsageProperties {

// The 23 event names, in catalogue order; nothing else is ever sent by the program itself.
const QStringList &eventNames();
bool isKnownEvent(const QString &name);

// The nine properties registered at launch.
QVariantMap launchProperties(const AppSettings &settings, const LibraryService &library, const SpeechModelStore &models);

} // namespace UsageProperties

} // namespace pelko
