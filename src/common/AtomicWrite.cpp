/*
 * Replaces a file's whole content through QSaveFile; a failed open, short write or failed commit
 * throws and leaves the old file.
 */
#include "common/AtomicWrite.h"

#include "common/FileSystemError.h"

#include <QSaveFile>

namespace pelko {

void writeFileAtomically(const QString &path, const QByteArray &data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw FileSystemError::cannotWrite(path, file.errorString());
}

} // namespace pelko
