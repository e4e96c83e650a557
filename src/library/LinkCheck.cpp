/*
 * Decides whether a linked video is at its path, has moved or is gone. The path is tried first and
 * the bookmark only when that fails, so a file present at the path is not compared with the
 * bookmark.
 */
#include "library/LinkCheck.h"

#include "platform/FileIdentity.h"
#include "platform/Trash.h"

#include <QDir>
#include <QFileInfo>

namespace pelko {
namespace {
bool usable(const QString &path)
{
    return QFileInfo::exists(path) && !Trash::isInTrash(path);
}
} // namespace

LinkCheck LinkCheck::check(const std::optional<QString> &path, const std::optional<QByteArray> &bookmark)
{
    if (!path)
        return found();
    if (usable(*path))
        return found();
    if (!bookmark)
        return missing();
    const auto resolved = FileIdentity::resolve(*bookmark);
    if (!resolved || !usable(resolved->path))
        return missing();
    const QString standardized = QDir::cleanPath(QFileInfo(resolved->path).absoluteFilePath());
    std::optional<QByteArray> fresh;
    // Otherwise fresh stays absent, which tells the caller to keep its bookmark.
    if (resolved->isStale) {
        if (const auto identity = FileIdentity::of(standardized))
            fresh = identity->toBookmark();
    }
    return moved(standardized, fresh);
}

} // namespace pelko
