#pragma once

#include <QString>

struct AVFormatContext;
struct AVStream;

namespace pelko::MediaStreams {

// An opened media file with its stream information read; closed when it goes. libav's log
// is kept quiet so that probing a non-media file prints nothing. Anything but a regular file
// (a named pipe, a socket, a device, a folder) is not opened.
class Input {
public:
    explicit Input(const QString &path);
    ~Input();
    Input(const Input &) = delete;
    Input &operator=(const Input &) = delete;

    bool isOpen() const { return m_context != nullptr; }
    AVFormatContext *context() const { return m_context; }

private:
    AVFormatContext *m_context = nullptr;
};

// The first video stream that is a real picture track (not an attached cover), or -1.
int firstVideoStream(const AVFormatContext *format);

// The stream's display-matrix rotation, clockwise degrees in [0, 360).
double rotationDegrees(const AVStream *stream);

} // namespace pelko::MediaStreams
