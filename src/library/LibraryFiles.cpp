/*
 * Does the library's disk work so that names are claimed without overwriting and unfinished work
 * can be recognised later. New content is written under a temporary name and renamed once
 * complete; moveWithoutReplacing is the shared last step of copyFile and the first attempt of
 * moveFile. Cleanup depends on the names used here: purgeInterruptedLeftovers finds partial copies
 * by their ".part" ending, half-done removals by their ".removing-" prefix and unfinished imports
 * by the marker file. No state is shared between calls, so the file system itself decides races.
 */
#include "library/LibraryFiles.h"

#include "common/FileSystemError.h"
#include "model/MediaItemRecord.h"
#include "platform/OwnFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QUuid>

#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pelko::LibraryFiles {
namespace {

// The returned bytes must outlive the system call; a temporary used within the same call
// expression does.
QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor on leaving the scope, also when copyFile throws; the -1 of a failed open
// is skipped.
struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

void writeAtomically(const QString &path, const QByteArray &bytes)
{
    // Checked first because QSaveFile resolves a link and would write to the file it points to.
    OwnFiles::refuseLinkedTarget(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileSystemError::cannotWrite(path, file.errorString());
    // Without a successful commit QSaveFile discards its temporary file, so the old content stays
    // in place.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileSystemError::cannotWrite(path, file.errorString());
}

bool createFolderExclusively(const QString &path)
{
    // mkdir tests and creates in one step; a separate check would leave a gap for another caller.
    if (::mkdir(local(path).constData(), 0777) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    throw FileSystemError::cannotCreateFolder(path, errnoText(errno));
}

bool moveWithoutReplacing(const QString &from, const QString &to, QString *reason)
{
    if (::renameat2(AT_FDCWD, local(from).constData(), AT_FDCWD, local(to).constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Kept at once, since the calls below overwrite errno.
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // File systems without RENAME_NOREPLACE: a hard link claims the name atomically.
        if (::link(local(from).constData(), local(to).constData()) == 0) {
            ::unlink(local(from).constData());
            return true;
        }
        error = errno;
        // link also answers EPERM for a folder, so folder moves reach this branch too.
        if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) {
            // No hard links either (some FUSE and SMB mounts): the best left is to look first.
            if (!exists(to) && ::rename(local(from).constData(), local(to).constData()) == 0)
                return true;
            error = exists(to) ? EEXIST : errno;
        }
    }
    if (reason)
        *reason = errnoText(error);
    return false;
}

void copyFile(const QString &source, const QString &destination, const CancelToken &token)
{
    token.throwIfCancelled();
    if (exists(destination))
        throw FileSystemError::cannotWrite(destination, errnoText(EEXIST));
    const QFileInfo target(destination);
    // The temporary file sits in the destination's folder so that the last step is a rename within
    // one file system. For "film.mkv" it looks like ".film.mkv.1a2b3c4d.part", the pattern
    // purgeInterruptedLeftovers removes after a crash.
    const QString temporary = target.absolutePath() + QStringLiteral("/.%1.%2.part")
                                                          .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8));
    // Opened without waiting: a named pipe put in the file's place would block the open until a
    // writer came, and is refused as no file.
    Fd in(::open(local(source).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.fd < 0)
        throw FileSystemError(QCoreApplication::translate("Library", "无法读取文件：%1").arg(source), source, errnoText(errno));
    struct stat opened {};
    // Asking the open descriptor, not the path, ensures that the file checked is the file read.
    if (::fstat(in.fd, &opened) != 0 || !S_ISREG(opened.st_mode))
        throw FileSystemError(QCoreApplication::translate("Library", "无法读取文件：%1").arg(source), source, QStringLiteral("not a regular file"));
    ::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK);
    // O_EXCL makes the open fail if the temporary name is taken, so no other copy's file is
    // written into.
    Fd out(::open(local(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (out.fd < 0)
        throw FileSystemError::cannotWrite(destination, errnoText(errno));
    // Always throws, so code after a call to it is not reached. The error text is made before
    // unlink can change errno.
    auto failWith = [&](const QString &why) {
        ::unlink(local(temporary).constData());
        throw FileSystemError::cannotWrite(destination, why);
    };
    try {
        constexpr size_t chunk = 8 * 1024 * 1024;
        bool useCopyRange = true;
        std::vector<char> buffer;
        for (;;) {
            // Checked before each round, so a cancellation waits for at most one chunk.
            token.throwIfCancelled();
            ssize_t copied = -1;
            if (useCopyRange) {
                copied = ::copy_file_range(in.fd, nullptr, out.fd, nullptr, chunk, 0);
                // These errors mean that the kernel cannot copy between these two files. Both
                // descriptors keep their own offsets, so read and write carry on where it stopped.
                if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
                    useCopyRange = false;
                    continue;
                }
            } else {
                buffer.resize(1024 * 1024);
                const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
                if (got > 0) {
                    ssize_t written = 0;
                    // write may take less than it is given: of 1000 bytes it may take 600, and the
                    // next round offers the other 400.
                    while (written < got) {
                        const ssize_t w = ::write(out.fd, buffer.data() + written, size_t(got - written));
                        if (w < 0) {
                            if (errno == EINTR)
                                continue;
                            failWith(errnoText(errno));
                        }
                        written += w;
                    }
                }
                // Passing on the read result lets both ways of copying share the end-of-file and
                // error checks below.
                copied = got;
            }
            if (copied == 0)
                break;
            if (copied < 0) {
                if (errno == EINTR)
                    continue;
                failWith(errnoText(errno));
            }
        }
        // The data must reach the disk before the final name does, or a crash could leave a
        // complete-looking but damaged film.
        if (::fsync(out.fd) != 0)
            failWith(errnoText(errno));
    } catch (const CancelledError &) {
        ::unlink(local(temporary).constData());
        // Errors from failWith pass this handler by, having removed the temporary file already.
        throw;
    }
    QString reason;
    // The destination may have appeared during a long copy, so the name is claimed again without
    // replacing.
    if (!moveWithoutReplacing(temporary, destination, &reason))
        failWith(reason);
}

void moveFile(const QString &source, const QString &destination, const CancelToken &token)
{
    token.throwIfCancelled();
    QString reason;
    if (moveWithoutReplacing(source, destination, &reason))
        return;
    // A taken destination ends the move here; other failures, such as a different file system, go
    // on to the copy.
    if (exists(destination))
        throw FileSystemError::cannotMove(source, destination, reason);
    // Throws when the copy fails, so the source is removed only once its copy is in place.
    copyFile(source, destination, token);
    ::unlink(local(source).constData());
}

bool isPlainName(const QString &name)
{
    // A null character would cut the name short in a system call, which would then act on a
    // different file.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0)) && name != QLatin1String(".")
           && name != QLatin1String("..");
}

bool exists(const QString &path)
{
    struct stat info {};
    // lstat does not follow links, so a dangling link still counts as occupying its name.
    return ::lstat(local(path).constData(), &info) == 0;
}

bool removeAll(const QString &path)
{
    struct stat info {};
    // Something already gone counts as removed. A link to a folder is unlinked itself, and the
    // folder it points to is left alone.
    if (::lstat(local(path).constData(), &info) != 0)
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode))
        return QDir(path).removeRecursively();
    return ::unlink(local(path).constData()) == 0;
}

void purgeEntriesOlderThan(const QString &folder, const QDateTime &cutoff)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // Hidden and System bring in dot files, broken links and pipes, which the listing would
    // otherwise omit.
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        // A folder's own date changes when entries are added or removed, not when a file inside is
        // rewritten.
        const QDateTime modified = entry.lastModified();
        if (!modified.isValid() || modified < cutoff)
            removeAll(entry.absoluteFilePath());
    }
}

namespace {

// A film folder still marked as receiving its copy: when its record names a video that is
// there, only the marker is stale; otherwise the import never finished and the folder goes,
// hidden first so that a crash meanwhile leaves no half-removed film.
void settleInterruptedCopy(const QString &root, const QString &film)
{
    const QString marker = film + QLatin1Char('/') + QLatin1String(copyPendingMarker);
    if (const std::optional<QByteArray> bytes = OwnFiles::readRegularFile(film + QLatin1Char('/') + MediaItemRecord::fileName()).bytes) {
        try {
            const MediaItemRecord read = MediaItemRecord::decode(*bytes);
            // The name comes from a file, so it is checked before being joined: "../x" would look
            // outside the film folder.
            if (read.video && isPlainName(*read.video) && exists(film + QLatin1Char('/') + *read.video)) {
                ::unlink(local(marker).constData());
                return;
            }
        } catch (const std::exception &) {
            // No readable record: nothing in the folder is a film yet.
        }
    }
    const QString hidden = root + QStringLiteral("/.removing-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // If the rename fails, the folder keeps its marker and the next purge tries again. If the
    // removal is cut short, the ".removing-" prefix lets that purge finish it.
    if (moveWithoutReplacing(film, hidden))
        removeAll(hidden);
}

} // namespace

void purgeInterruptedLeftovers(const QString &root)
{
    DIR *dir = ::opendir(local(root).constData());
    if (!dir)
        return;
    // Collected first and handled after the listing closes, since settling a film renames entries
    // of this same folder.
    QStringList films;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name.startsWith(QLatin1String(".removing-")))
            removeAll(root + QLatin1Char('/') + name);
        else if (!name.startsWith(QLatin1Char('.')) && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN))
            films << root + QLatin1Char('/') + name;
    }
    ::closedir(dir);
    for (const QString &film : films) {
        // Settles entries whose type the listing did not tell: files and links fail to open here,
        // so nothing is deleted through a link.
        const int fd = ::open(local(film).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // On success the stream owns fd and closedir closes it; on failure it must be closed here.
        DIR *inside = ::fdopendir(fd);
        if (!inside) {
            ::close(fd);
            continue;
        }
        bool copyPending = false;
        while (const dirent *entry = ::readdir(inside)) {
            const QByteArray name(entry->d_name);
            if (name.startsWith('.') && name.endsWith(".part") && name.size() > 6)
                ::unlinkat(::dirfd(inside), entry->d_name, 0);
            else if (name == copyPendingMarker)
                copyPending = true;
        }
        ::closedir(inside);
        // Waits until the listing is closed, because settling may move the whole folder away.
        if (copyPending)
            settleInterruptedCopy(root, film);
    }
}

} // namespace pelko::LibraryFiles
