/*
 * Opens a file and exposes its bytes as a view, either of a mapping or of an owned copy.
 */
#include "blocker/MappedFile.h"

namespace pelko {

MappedFile::MappedFile(const QString &path) : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    m_isOpen = true;
    const qint64 size = m_file.size();
    // An empty file is not mapped; it takes the copying branch and still counts as open.
    if (uchar *data = size > 0 ? m_file.map(0, size) : nullptr) {
        m_bytes = QByteArrayView(data, size);
    } else {
        m_copy = m_file.readAll();
        m_bytes = m_copy;
    }
}

} // namespace pelko
