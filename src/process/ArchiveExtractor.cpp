/*
 * Unpacks an archive in two passes over the same file. The first reads the headers alone and
 * throws on a name, link or total that breaks the rules; the second reopens the archive and copies
 * entries to disk block by block. Both passes need their own reader, because libarchive reads
 * forward only. A failure in the second pass leaves the entries already written in the
 * destination.
 */
#include "process/ArchiveExtractor.h"

#include "process/ToolErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

namespace pelko {
namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive *)>;

ArchivePtr openReader(const QString &path)
{
    ArchivePtr reader(archive_read_new(), archive_read_free);
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) != ARCHIVE_OK) {
        // The error text belongs to the reader, so it is copied into a QString before unwinding
        // frees the handle.
        throw ToolInstallError(QCoreApplication::translate("Settings", "无法解压 %1").arg(QFileInfo(path).fileName()),
                               QString::fromUtf8(archive_error_string(reader.get())));
    }
    return reader;
}

// Stricter than the cleaned path alone: "a/../b" cleans to "b" but is still refused for its ".."
// part, which the extraction flags would reject too.
bool climbsOut(const QString &relative)
{
    return relative.startsWith(QLatin1Char('/')) || QDir::cleanPath(relative) == QLatin1String("..") ||
           QDir::cleanPath(relative).startsWith(QLatin1String("../")) ||
           relative.split(QLatin1Char('/')).contains(QLatin1String(".."));
}

// Refuses the archive when any entry could land outside the destination: an absolute or ".."
// name, a hard link to such a name, or a symbolic link whose target leaves the folder.
void checkEntries(const QString &path, const ArchiveLimits &limits)
{
    ArchivePtr reader = openReader(path);
    archive_entry *entry = nullptr;
    int status;
    std::int64_t entries = 0;
    std::int64_t bytes = 0;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        // A negative size counts as 0, so it cannot lower the running total. Totals equal to a
        // limit pass: with maximumEntries 2, the third entry throws.
        bytes += std::max<la_int64_t>(0, archive_entry_size(entry));
        if (++entries > limits.maximumEntries || bytes > limits.maximumBytes)
            throw ToolInstallError(QCoreApplication::translate("Settings", "压缩包过大：%1").arg(QFileInfo(path).fileName()));
        const QString name = QString::fromUtf8(archive_entry_pathname_utf8(entry) ? archive_entry_pathname_utf8(entry)
                                                                                   : archive_entry_pathname(entry));
        const char *hard = archive_entry_hardlink(entry);
        const char *soft = archive_entry_symlink(entry);
        bool unsafe = name.isEmpty() || climbsOut(name);
        // A hard link names another entry from the archive root, so it follows the same rule as an
        // entry name.
        if (hard)
            unsafe |= climbsOut(QString::fromUtf8(hard));
        // A symbolic link is resolved from its own folder. For "a/link", the target "../b" becomes
        // "b" and passes, while "../../b" becomes "../b" and is refused.
        if (soft) {
            const QString target = QString::fromUtf8(soft);
            const QString resolved = QDir::cleanPath(QFileInfo(name).path() + QLatin1Char('/') + target);
            unsafe |= target.startsWith(QLatin1Char('/')) || resolved == QLatin1String("..") ||
                      resolved.startsWith(QLatin1String("../"));
        }
        if (unsafe)
            throw ToolInstallError(QCoreApplication::translate("Settings", "压缩包不安全：含有指向解压目录之外的条目 %1").arg(name));
        archive_read_data_skip(reader.get());
    }
    // Any status but a clean end of archive is a failure, warnings included, since the loop
    // continues on ARCHIVE_OK alone.
    if (status != ARCHIVE_EOF) {
        throw ToolInstallError(QCoreApplication::translate("Settings", "无法解压 %1").arg(QFileInfo(path).fileName()),
                               QString::fromUtf8(archive_error_string(reader.get())));
    }
}

} // namespace

void ArchiveExtractor::extract(const QString &archivePath, const QString &destination, ArchiveLimits limits,
                               const CancelToken &token)
{
    // The checking pass does not look at the token; cancellation is next noticed at the first
    // entry of the extraction.
    token.throwIfCancelled();
    checkEntries(archivePath, limits);
    if (!QDir().mkpath(destination))
        throw ToolInstallError(QCoreApplication::translate("Settings", "无法解压 %1").arg(QFileInfo(archivePath).fileName()), destination);
    // Entries are written under the canonical destination: absolute names are refused above,
    // and the secure-symlink check then sees no link in the prefix.
    const QString root = QFileInfo(destination).canonicalFilePath();

    ArchivePtr reader = openReader(archivePath);
    // Freeing the writer also closes it, which is when libarchive applies the directory modes and
    // times it had put off.
    ArchivePtr writer(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_NO_OVERWRITE);
    // Each libarchive handle keeps its own error text, so the caller passes the one whose call
    // failed.
    const auto fail = [&](archive *source) {
        throw ToolInstallError(QCoreApplication::translate("Settings", "无法解压 %1").arg(QFileInfo(archivePath).fileName()),
                               QString::fromUtf8(archive_error_string(source)));
    };
    archive_entry *entry = nullptr;
    int status;
    std::int64_t written = 0;
    while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
        token.throwIfCancelled();
        const QByteArray target = QFile::encodeName(root + QLatin1Char('/') + QString::fromUtf8(archive_entry_pathname(entry)));
        archive_entry_set_pathname(entry, target.constData());
        // The link target gets the same prefix as the entry names, because it must match the path
        // under which the earlier entry was written.
        if (const char *hard = archive_entry_hardlink(entry)) {
            const QByteArray linked = QFile::encodeName(root + QLatin1Char('/') + QString::fromUtf8(hard));
            archive_entry_set_hardlink(entry, linked.constData());
        }
        // Owners from the archive are never applied; set-id bits are dropped.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            fail(writer.get());
        const void *block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int read;
        while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
            // Counts data actually unpacked, across all entries, and checks it before the block
            // reaches the disk. With a limit of 100, blocks of 60 and 50 stop at the second.
            written += std::int64_t(size);
            if (written > limits.maximumBytes)
                throw ToolInstallError(QCoreApplication::translate("Settings", "压缩包过大：%1").arg(QFileInfo(archivePath).fileName()));
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
                fail(writer.get());
        }
        if (read != ARCHIVE_EOF)
            fail(reader.get());
        // Completes this entry before the next header, so a late write error is reported against
        // the extraction instead of being lost.
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            fail(writer.get());
    }
    if (status != ARCHIVE_EOF)
        fail(reader.get());
}

} // namespace pelko
