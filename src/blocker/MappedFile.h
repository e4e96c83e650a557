#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace pelko {

// A stored file's bytes, mapped instead of copied: a start only checks them, and a built rule
// list reads its records from the mapping, which it keeps. The blocker replaces its files by
// renaming, never in place, so a mapping always sees whole bytes. A file that cannot be mapped
// is read into memory instead.
class MappedFile {
public:
    explicit MappedFile(const QString &path);
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    bool isOpen() const { return m_isOpen; }
    QByteArrayView bytes() const { return m_bytes; }
    // The bytes without a copy; valid while this file lives.
    QByteArray unownedBytes() const { return QByteArray::fromRawData(m_bytes.data(), m_bytes.size()); }

private:
    QFile m_file;
    bool m_isOpen = false;
    QByteArray m_copy;
    QByteArrayView m_bytes;
};

} // namespace pelko
