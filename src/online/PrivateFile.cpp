/*
 * Replaces a file by filling a fresh temporary beside the target and renaming it over the target.
 * The order write, fsync, close, rename matters: the target name changes only after each earlier
 * step has reported success.
 */
#include "online/PrivateFile.h"

#include "platform/AppDirectories.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko {
namespace {

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero counts as failure too, since retrying without progress could loop forever.
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

} // namespace

bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    // The same directory keeps the rename within one filesystem.
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        return false;
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

} // namespace pelko
