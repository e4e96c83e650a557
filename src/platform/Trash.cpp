// GIO names a struct member "signals"; it comes before any Qt header.
#include <gio/gio.h>

#include "platform/Trash.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace pelko::Trash {

Result moveToTrash(const QString &path)
{
    GFile *file = g_file_new_for_path(path.toUtf8().constData());
    GError *error = nullptr;
    const gboolean moved = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (moved)
        return {Outcome::Trashed, {}};
    Result result;
    result.outcome = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED) ? Outcome::NotSupported
                                                                                          : Outcome::Failed;
    if (error) {
        result.detail = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    // Moving needs the folder that holds the path to be writable; GIO may report that it found
    // no Trash when the real cause is a read-only place, which no Trash would change.
    const QByteArray parent = QFileInfo(path).absolutePath().toUtf8();
    if (::access(parent.constData(), W_OK) != 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
        result.outcome = Outcome::ReadOnly;
        result.detail = QString::fromLocal8Bit(std::strerror(errno));
    }
    return result;
}

bool isInTrash(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (clean.contains(QLatin1String("/.Trash/")) || clean.contains(QLatin1String("/.Trashes/")))
        return true;
    const QString uid = QString::number(::getuid());
    if (clean.contains(QStringLiteral("/.Trash-%1/").arg(uid)))
        return true;
    const QString home = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                         + QStringLiteral("/Trash/");
    return clean.startsWith(home);
}

} // namespace pelko::Trash
