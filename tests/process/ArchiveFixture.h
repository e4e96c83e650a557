#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace pelko::test {

// Writes small archives for install tests with libarchive: regular files (with a mode) and
// symbolic links, under any name, "../" and absolute ones included.
struct ArchiveEntry {
    QString name;
    QByteArray content;
    int mode = 0755;
    QString symlinkTarget; // non-empty: a link, no content
};

enum class ArchiveFormat { TarXz, TarGz, Zip };

QByteArray makeArchive(const QList<ArchiveEntry> &entries, ArchiveFormat format = ArchiveFormat::TarXz);

} // namespace pelko::test
