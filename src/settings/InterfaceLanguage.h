#pragma once

#include "settings/SettingsChoices.h"

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace pelko {

// Texts are looked up with their table name as context and their Simplified-Chinese source
// as key; Simplified Chinese is the source, so a missing table shows it with values filled in.
namespace InterfaceLanguage {

// The language codes to try for a run: the chosen language, or the system's preferred ones.
QStringList candidateCodes(AppLanguage launchLanguage, const QStringList &systemLanguages);

// The languages this build can show: Simplified Chinese, the source, and each language whose
// string table it ships (":/i18n/pelko_<code>.qm"), in the order of AppLanguage.
QList<AppLanguage> languagesWithTables();

// Installs the translation of the first candidate that ships one (":/i18n/pelko_<code>.qm").
// Returns the code installed, or "" when the source texts are shown.
QString install(QCoreApplication &application, AppLanguage launchLanguage);

} // namespace InterfaceLanguage
} // namespace pelko
