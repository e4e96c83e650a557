/*
 * Exposes a file of raw floats as one span, backed by a memory mapping or, when mapping fails, by
 * a vector filled in one read. The constructor settles which of the two it is, and release() acts
 * on the mapping alone.
 */
#include "speech/SampleMapping.h"

#include "common/FileSystemError.h"

#include <QCoreApplication>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace pelko {
namespace {

FileSystemError unreadable(const QString &path, const QString &reason)
{
    return FileSystemError(QCoreApplication::translate("Subtitles", "无法读取提取的音频：%1").arg(path), path, reason);
}

} // namespace

SampleMapping::SampleMapping(const QString &path) : m_file(path)
{
    if (!m_file.open(QIODevice::ReadOnly))
        throw unreadable(path, m_file.errorString());
    // Whole floats only: 10 bytes give 2 samples. Under 4 bytes the span stays empty and nothing
    // is mapped.
    const qint64 count = m_file.size() / qint64(sizeof(float));
    if (count == 0)
        return;
    const qint64 bytes = count * qint64(sizeof(float));
    if (const uchar *mapped = m_file.map(0, bytes)) {
        m_mapped = true;
        m_samples = {reinterpret_cast<const float *>(mapped), size_t(count)};
        return;
    }
    m_read.resize(size_t(count));
    if (m_file.read(reinterpret_cast<char *>(m_read.data()), bytes) != bytes)
        throw unreadable(path, m_file.errorString());
    m_samples = m_read;
}

void SampleMapping::release(qint64 first, qint64 count) const
{
    // Dropped pages of the vector would come back as zeros, as no file stands behind them.
    if (!m_mapped || count <= 0)
        return;
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    const auto base = reinterpret_cast<quintptr>(m_samples.data());
    const qint64 total = qint64(m_samples.size());
    first = std::clamp<qint64>(first, 0, total);
    const qint64 end = std::clamp<qint64>(first + count, 0, total);
    // Whole pages only: a page shared with the next part stays.
    const quintptr from = (base + quintptr(first) * sizeof(float) + quintptr(page) - 1) / quintptr(page) * quintptr(page);
    // With 4096-byte pages and an aligned base, samples 1000 to 3000 are bytes 4000 to 12000, so
    // only bytes 4096 to 8192 go.
    const quintptr to = (base + quintptr(end) * sizeof(float)) / quintptr(page) * quintptr(page);
    if (to > from)
        ::madvise(reinterpret_cast<void *>(from), size_t(to - from), MADV_DONTNEED);
}

} // namespace pelko
