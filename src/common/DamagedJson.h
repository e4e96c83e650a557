#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace pelko {

// What can still be read of a file of the program's own that no longer parses (cut short when
// a disk filled up or the machine lost power), and the copy kept of it before it is replaced.
namespace DamagedJson {

// Every member of a JSON object's text that still reads by itself: a member lost to damage
// (a flipped byte, a wrong bracket, a cut) loses only itself, and reading picks up again at the
// next whole member of the outermost object. A later member of the same key wins. Empty when no
// member reads; a text that parses gives all of them.
QJsonObject readableMembers(const QByteArray &text);

// Writes `bytes` beside `path` as "<name>.damaged-<yyyyMMdd-HHmmss>" (with "-2", "-3" … when
// that is taken) without replacing anything, and gives the copy's path. Throws FileSystemError.
QString keepCopy(const QString &path, const QByteArray &bytes, const QDateTime &when = QDateTime::currentDateTime());

// Moves whatever is at `path` (a folder, a file too large to be ours, a FIFO) to the first free
// name of the same kind, by `move(from, to)`, which must never replace anything; gives the new
// path, or empty when it could not be moved.
using MoveWithoutReplacing = bool (*)(const QString &from, const QString &to);
QString moveAside(const QString &path, MoveWithoutReplacing move, const QDateTime &when = QDateTime::currentDateTime());

} // namespace DamagedJson
} // namespace pelko
