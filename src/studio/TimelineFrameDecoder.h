#pragma once

#include <QImage>
#include <QString>

#include <memory>

namespace pelko {

// Thumbnail pictures of one video file for the timeline, from a decoder kept open between
// pictures: a backward seek to the key frame before the time, decoding on (a bounded number of
// frames) only while that key frame lies more than the tolerance before it. Pictures come out
// upright and fit within 160 × 90. One thread at a time.
class TimelineFrameDecoder {
public:
    static constexpr int maximumWidth = 160;
    static constexpr int maximumHeight = 90;
    static constexpr double tolerance = 1.0; // seconds before the asked time that still do

    explicit TimelineFrameDecoder(const QString &path);
    ~TimelineFrameDecoder();
    TimelineFrameDecoder(const TimelineFrameDecoder &) = delete;
    TimelineFrameDecoder &operator=(const TimelineFrameDecoder &) = delete;

    // Whether the file opened with a picture track and a decoder for it.
    bool isOpen() const;
    // The picture near `seconds`; a null image when none decodes.
    QImage picture(double seconds);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace pelko
