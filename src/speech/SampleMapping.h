#pragma once

#include <QFile>
#include <QString>

#include <span>
#include <vector>

namespace pelko {

// The extracted sound ("audio.f32") mapped read-only, so that the engine reads each chunk and
// language window in place instead of a copy of the whole film: an hour is 230 MB. The pages of
// a part that is done are handed back, so that what the process holds stays that of one part
// whatever the film's length. Where the file system cannot map, the samples are read whole.
class SampleMapping {
public:
    // Throws FileSystemError when the file cannot be read. A trailing 1–3 bytes are ignored.
    explicit SampleMapping(const QString &path);
    SampleMapping(const SampleMapping &) = delete;
    SampleMapping &operator=(const SampleMapping &) = delete;

    std::span<const float> samples() const { return m_samples; }
    // Drops the pages wholly inside samples [first, first + count) from the process; they are
    // read from the file again if looked at later.
    void release(qint64 first, qint64 count) const;

private:
    QFile m_file;
    std::vector<float> m_read; // only where the file could not be mapped
    std::span<const float> m_samples;
    bool m_mapped = false;
};

} // namespace pelko
