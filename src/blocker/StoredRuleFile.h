#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace pelko {

// A stored rule file's bytes (rule JSON, a built rule list, the pop-up rules), read whole into
// memory. The blocker replaces its files by renaming, but a backup tool, a sync client or
// another machine on a network home may cut or rewrite one in place while it is in use; bytes
// of its own keep every later decision safe from that (a mapping would be cut from under the
// rules). Anything but a regular file (a FIFO, a device, a folder, a link to one) is refused
// at once without a blocking open, as is a file larger than any list could be; the caller then
// builds the rules again from their source. Any thread.
class StoredRuleFile {
public:
    // Larger than every list the blocker builds, by far.
    static constexpr qint64 maximumSize = 512LL * 1024 * 1024;

    explicit StoredRuleFile(const QString &path);
    StoredRuleFile(const StoredRuleFile &) = delete;
    StoredRuleFile &operator=(const StoredRuleFile &) = delete;

    // Removes what stands at `path` when it is not a regular file (a FIFO, a link, a folder), so
    // that the file can be written there again; the path lies in the blocker's own folder.
    static void clearUnlessRegular(const QString &path);

    bool isOpen() const { return m_isOpen; }
    QByteArrayView bytes() const { return m_bytes; }
    // The bytes without a copy; valid while this file lives.
    QByteArray unownedBytes() const { return QByteArray::fromRawData(m_bytes.constData(), m_bytes.size()); }

private:
    bool m_isOpen = false;
    QByteArray m_bytes;
};

} // namespace pelko
