#include "common/SystemErrorText.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace pelko {
namespace {

struct KnownError {
    int error;
    const char *text;
};

constexpr KnownError knownErrors[] = {
    {ENOENT, QT_TRANSLATE_NOOP("Files", "文件或文件夹不存在")},
    {EACCES, QT_TRANSLATE_NOOP("Files", "没有权限")},
    {EROFS, QT_TRANSLATE_NOOP("Files", "磁盘是只读的")},
    {ENOSPC, QT_TRANSLATE_NOOP("Files", "磁盘空间不足")},
    {EFBIG, QT_TRANSLATE_NOOP("Files", "文件太大")},
};

QString systemsOwnText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

} // namespace

QString systemErrorText(int error)
{
    for (const KnownError &known : knownErrors) {
        if (known.error == error)
            return QCoreApplication::translate("Files", known.text);
    }
    return systemsOwnText(error);
}

QString systemReasonText(const QString &reason)
{
    for (const KnownError &known : knownErrors) {
        if (reason == systemsOwnText(known.error))
            return QCoreApplication::translate("Files", known.text);
    }
    return reason;
}

} // namespace pelko
