/*
 * Builds the errors thrown for failed file operations. Each factory puts the path into a Chinese
 * message, lets withReason append the reason, and keeps the raw reason for developers in the
 * detail.
 */
#include "common/FileSystemError.h"

#include "common/SystemErrorText.h"

namespace pelko {
namespace {

// The user reads the reason in Chinese where it is a common one; the detail keeps it as given.
QString withReason(QString message, const QString &reason)
{
    // The arg call binds to the bracketed suffix alone, so a percent sign in a path already placed
    // in the message is never taken for a placeholder.
    return reason.isEmpty() ? message : message + QStringLiteral("（%1）").arg(systemReasonText(reason));
}

} // namespace

FileSystemError FileSystemError::cannotCreateFolder(const QString &path, const QString &reason)
{
    return FileSystemError(withReason(QStringLiteral("无法创建文件夹：%1").arg(path), reason), path, reason);
}

FileSystemError FileSystemError::cannotWrite(const QString &path, const QString &reason)
{
    return FileSystemError(withReason(QStringLiteral("无法写入文件：%1").arg(path), reason), path, reason);
}

FileSystemError FileSystemError::cannotMove(const QString &from, const QString &to, const QString &reason)
{
    // path() gives the source; the target appears only in the detail.
    return FileSystemError(withReason(QStringLiteral("无法移动文件：%1").arg(from), reason), from,
                           QStringLiteral("%1 -> %2 %3").arg(from, to, reason));
}

FileSystemError FileSystemError::cannotRemove(const QString &path, const QString &reason)
{
    return FileSystemError(withReason(QStringLiteral("无法删除文件：%1").arg(path), reason), path, reason);
}

} // namespace pelko
