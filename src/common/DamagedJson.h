#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

namespace pelko {

// What can still be read of a file of the program's own that no longer parses (cut short when
// a disk filled up or the machine lost power), and the copy kept of it before it is replaced.
namespace DamagedJson {

// The members of a JSON object's text that read whole before the damage, in the text's order
// of precedence; empty when not even the first one does. A text that parses gives all of them.
QJsonObject readableMembers(const QByteArray &text);

// Writes `bytes` beside `path` as "<name>.damaged-<yyyyMMdd-HHmmss>" (with "-2", "-3" … when
// that is taken) without replacing anything, and gives the copy's path. Throws FileSystemError.
QString keepCopy(const QString &path, const QByteArray &bytes, const QDateTime &when = QDateTime::currentDateTime());

} // namespace DamagedJson
} // namespace pelko
