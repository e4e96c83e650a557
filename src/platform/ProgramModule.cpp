/*
 * Tests two candidate locations in order and returns the first that is a regular file, as an
 * absolute path, so an installed copy wins over the built one.
 */
#include "platform/ProgramModule.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace pelko {

QString programModulePath(const char *installedFromProgram, const char *built)
{
    const QString installed = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromUtf8(installedFromProgram);
    for (const QString &path : {installed, QString::fromUtf8(built)}) {
        if (QFileInfo(path).isFile())
            return QFileInfo(path).absoluteFilePath();
    }
    return QString();
}

} // namespace pelko
