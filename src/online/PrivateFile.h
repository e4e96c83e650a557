#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace pelko {

// Writes `bytes` to `path` through a fresh temporary name made with mode 0600 beside it and
// renamed over `path`: the file is never readable by others, not even for a moment, and a
// reader sees the old or the new contents, never a mix. False on any failure (nothing left).
bool writePrivateFile(const QString &path, const QByteArray &bytes);

} // namespace pelko
