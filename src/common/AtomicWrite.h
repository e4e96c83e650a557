#pragma once

#include <QByteArray>
#include <QString>

namespace pelko {

// Writes `data` to `path` through a temporary file in the same folder that replaces the old
// file only when everything was written. Throws FileSystemError.
void writeFileAtomically(const QString &path, const QByteArray &data);

} // namespace pelko
