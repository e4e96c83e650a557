/*
 * Builds the errors that library operations report, pairing a translated sentence for the user
 * with a fixed reason code that does not change with the language. Technical detail, where a
 * factory takes it, travels beside the sentence and is not mixed into it. The factories return
 * their error and leave throwing to the caller; notARegularFile also looks at the disk first and
 * may return none.
 */
#include "library/LibraryError.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace pelko {
namespace {
QString tr(const char *source)
{
    // The lookup runs when an error is made, so its text keeps the language installed at that
    // moment.
    return QCoreApplication::translate("Library", source);
}
} // namespace

LibraryError LibraryError::notFound(const QString &displayName)
{
    return LibraryError(tr("找不到资料库「%1」").arg(displayName), QStringLiteral("library_not_found"));
}

LibraryError LibraryError::newerFormat()
{
    return LibraryError(tr("这个资料库由更新版本的 Pelko 创建，请先更新 Pelko"), QStringLiteral("library_newer_format"));
}

LibraryError LibraryError::notALibrary(const QString &folderName)
{
    return LibraryError(tr("「%1」不是 Pelko 资料库").arg(folderName), QStringLiteral("library_not_library"));
}

LibraryError LibraryError::folderNotEmpty(const QString &folderName)
{
    return LibraryError(tr("「%1」已存在且不是空文件夹").arg(folderName), QStringLiteral("library_folder_not_empty"));
}

LibraryError LibraryError::noLibraryOpen()
{
    return LibraryError(tr("还没有打开资料库"), QStringLiteral("library_not_open"));
}

LibraryError LibraryError::nothingToExport()
{
    return LibraryError(tr("没有可导出的字幕"), QStringLiteral("subtitles_empty"));
}

LibraryError LibraryError::manifestUnreadable(const QString &folderName, const QString &detail)
{
    return LibraryError(tr("资料库「%1」的 library.json 无法读取，资料库设置不会被改写").arg(folderName),
                        QStringLiteral("library_manifest_unreadable"), detail);
}

LibraryError LibraryError::trashFailed(const QString &folderName, const QString &detail)
{
    return LibraryError(tr("无法将「%1」移到回收站").arg(folderName), QStringLiteral("trash_failed"), detail);
}

LibraryError LibraryError::libraryReadOnly(const QString &detail)
{
    return LibraryError(tr("资料库所在的位置是只读的（磁盘以只读方式挂载，或没有写入它的权限），影片不能移到回收站，也不能删除。"),
                        QStringLiteral("library_read_only"), detail);
}

LibraryError LibraryError::notMedia(const QString &fileName)
{
    return LibraryError(tr("「%1」不是可以播放的视频或音频文件").arg(fileName), QStringLiteral("import_not_media"));
}

std::optional<LibraryError> LibraryError::notARegularFile(const QString &path)
{
    struct stat info {};
    // stat follows links, so a link to a regular file passes. A path that cannot be examined also
    // gives none, so none does not prove that a file is there.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return std::nullopt;
    // The macro only marks each text for extraction; tr(what) below translates the chosen one.
    // Character and block devices share the last case.
    const char *what = S_ISDIR(info.st_mode)    ? QT_TRANSLATE_NOOP("Library", "「%1」是文件夹，不是视频或音频文件")
                       : S_ISFIFO(info.st_mode) ? QT_TRANSLATE_NOOP("Library", "「%1」是命名管道，不是视频或音频文件，不能导入")
                       : S_ISSOCK(info.st_mode) ? QT_TRANSLATE_NOOP("Library", "「%1」是套接字，不是视频或音频文件，不能导入")
                                                : QT_TRANSLATE_NOOP("Library", "「%1」是设备，不是视频或音频文件，不能导入");
    // Only the last path component is shown: "/a/b/pipe" appears as "pipe".
    return LibraryError(tr(what).arg(QFileInfo(path).fileName()), QStringLiteral("import_not_regular_file"));
}

TrashUnavailable::TrashUnavailable(QString underlying)
    : AppError(QCoreApplication::translate("Library", "这个位置不支持回收站"), QStringLiteral("trash_unavailable"),
               std::move(underlying))
{
}

} // namespace pelko
