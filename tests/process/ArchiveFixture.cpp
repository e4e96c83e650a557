/*
 * Builds an archive in memory with libarchive and returns its bytes, so tests need no archive
 * files on disk. The format and its compression filter are chosen first, then the memory target is
 * opened, then each entry's header is written ahead of its data.
 */
#include "ArchiveFixture.h"

#include <archive.h>
#include <archive_entry.h>

#include <vector>

namespace pelko::test {

QByteArray makeArchive(const QList<ArchiveEntry> &entries, ArchiveFormat format)
{
    // The finished archive has to fit into these 4 MiB, since the buffer does not grow.
    std::vector<char> buffer(4 * 1024 * 1024);
    size_t used = 0;
    archive *writer = archive_write_new();
    switch (format) {
    case ArchiveFormat::TarXz:
        archive_write_set_format_pax_restricted(writer);
        archive_write_add_filter_xz(writer);
        break;
    case ArchiveFormat::TarGz:
        archive_write_set_format_pax_restricted(writer);
        archive_write_add_filter_gzip(writer);
        break;
    case ArchiveFormat::Zip:
        archive_write_set_format_zip(writer);
        break;
    }
    archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
    for (const ArchiveEntry &item : entries) {
        archive_entry *entry = archive_entry_new();
        const QByteArray name = item.name.toUtf8();
        archive_entry_set_pathname(entry, name.constData());
        // A link entry carries only its target: content and mode of the item are ignored.
        if (!item.symlinkTarget.isEmpty()) {
            const QByteArray target = item.symlinkTarget.toUtf8();
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, target.constData());
            archive_entry_set_perm(entry, 0777);
            archive_write_header(writer, entry);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, item.mode);
            // The size goes into the header, so it is set before the header is written.
            archive_entry_set_size(entry, item.content.size());
            archive_write_header(writer, entry);
            archive_write_data(writer, item.content.constData(), item.content.size());
        }
        archive_entry_free(entry);
    }
    // Closing writes out what is still buffered and the archive's end, so `used` is read only
    // afterwards.
    archive_write_close(writer);
    archive_write_free(writer);
    return QByteArray(buffer.data(), qsizetype(used));
}

} // namespace pelko::test
