#pragma once

#include "common/AppError.h"

namespace pelko {

// A file or folder operation that failed: creating, writing, moving or removing a file the
// program owns. The message names the path so the user can look for it.
class FileSystemError : public AppError {
public:
    FileSystemError(QString userMessage, QString path, QString detail = {})
        : AppError(std::move(userMessage), QStringLiteral("file_system"), std::move(detail)),
          m_path(std::move(path))
    {
    }

    const QString &path() const { return m_path; }

    // "无法创建文件夹：PATH"
    static FileSystemError cannotCreateFolder(const QString &path, const QString &reason = {});
    // "无法写入文件：PATH"
    static FileSystemError cannotWrite(const QString &path, const QString &reason = {});
    // "无法移动文件：FROM"
    static FileSystemError cannotMove(const QString &from, const QString &to, const QString &reason = {});
    // "无法删除文件：PATH"
    static FileSystemError cannotRemove(const QString &path, const QString &reason = {});

private:
    QString m_path;
};

} // namespace pelko
