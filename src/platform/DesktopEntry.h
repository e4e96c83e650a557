#pragma once

#include <QByteArray>
#include <QString>

namespace pelko {

// The desktop entry that names the program to the desktop and makes it the handler of
// "pelko:" addresses. An installed program has its entry among the system's data folders; a
// build that is started where it was built puts one into the user's own applications folder
// ($XDG_DATA_HOME/applications) that starts it by its absolute path, with its icon beside it,
// and makes it the default for x-scheme-handler/pelko (xdg-mime).
namespace DesktopEntry {

inline constexpr const char *fileName = "pelko.desktop";

// The value of Exec= that starts `executable` with the addresses it is handed, quoted by the
// rules of desktop entries.
QString execValue(const QString &executable);

// `entryTemplate` (the installed entry) with Exec= starting `executable` and Icon= naming the
// icon file at `iconPath`.
QByteArray entryFor(const QByteArray &entryTemplate, const QString &executable, const QString &iconPath);

// True when an entry of the program lies in one of the system's data folders ($XDG_DATA_DIRS).
bool isInstalled();

// For a build that is not installed: writes the entry and the icon when they are missing or
// start another program, and registers the scheme handler. Returns whether it wrote them.
// Failures of the desktop tools are ignored: the program runs without them.
bool registerBuild(const QString &executable, const QByteArray &entryTemplate, const QByteArray &iconSvg);

} // namespace DesktopEntry

} // namespace pelko
