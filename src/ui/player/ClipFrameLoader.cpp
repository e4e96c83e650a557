/*
 * Keeps one decoded video frame in step with the requested path, time and size. Setters that
 * change what is decoded end in load(), which starts a worker decode and publishes its image back
 * on the main thread. A generation counter ties each decode to the request that started it, so
 * results may arrive in any order.
 */
#include "ClipFrameLoader.h"

#include "async/MainThread.h"
#include "async/Task.h"
#include "platform/CoverFrame.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace pelko {

ClipFrameLoader::ClipFrameLoader(QObject *parent) : QObject(parent) {}

void ClipFrameLoader::setPath(const QString &path)
{
    if (m_path == path)
        return;
    m_path = path;
    emit requestChanged();
    load();
}

void ClipFrameLoader::setTime(double time)
{
    if (m_time == time)
        return;
    m_time = time;
    emit requestChanged();
    load();
}

void ClipFrameLoader::setMaxSide(int side)
{
    if (m_maxSide == side)
        return;
    m_maxSide = side;
    emit requestChanged();
    load();
}

// Starts no decode: the new value counts from the next load() on.
void ClipFrameLoader::setKeepsPreviousFrame(bool keeps)
{
    if (m_keepsPrevious == keeps)
        return;
    m_keepsPrevious = keeps;
    emit requestChanged();
}

void ClipFrameLoader::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit requestChanged();
    load();
}

bool ClipFrameLoader::nearSight(double top, double bottom, double viewTop, double viewBottom)
{
    // For a view from 100 to 300 the reach is 200, so rows touching -100 to 500 qualify. Bounds
    // that are not finite, or reversed, give no reach.
    const double reach = std::isfinite(viewBottom - viewTop) ? std::max(viewBottom - viewTop, 0.0) : 0.0;
    return bottom >= viewTop - reach && top <= viewBottom + reach;
}

void ClipFrameLoader::componentComplete()
{
    m_complete = true;
    load();
}

void ClipFrameLoader::load()
{
    if (!m_complete)
        return;
    // Raised even when nothing is decoded below, so that clearing the path or going inactive also
    // discards a decode still under way.
    const quint64 generation = ++m_generation;
    // An empty path clears the picture even when the previous frame is to be kept, as no new one
    // will replace it.
    if (!m_image.isNull() && (!m_keepsPrevious || m_path.isEmpty())) {
        m_image = {};
        emit imageChanged();
    }
    if (m_path.isEmpty() || !m_active)
        return;
    ++m_decodes;
    // The values are passed as parameters, not captured: a coroutine keeps its parameters in its
    // frame, while captures would die with this temporary lambda at its first wait.
    [](QPointer<ClipFrameLoader> self, quint64 generation, QString path, double time, int side) -> Task<> {
        QImage image;
        try {
            image = co_await runOnWorker([path, time, side] {
                // The QImage only borrows the frame's pixel buffer, so copy() must run before the
                // frame goes out of scope.
                const CoverFrame frame = CoverFrame::decode(path, time, side);
                return QImage(reinterpret_cast<const uchar *>(frame.rgb.constData()), frame.width, frame.height,
                              frame.bytesPerLine, QImage::Format_RGB888).copy();
            });
        } catch (const std::exception &) {
            // A file without a readable frame shows no picture.
        }
        if (!self || self->m_generation != generation)
            co_return;
        // After a failed decode this image is null, which also removes a previous frame that was
        // kept.
        self->m_image = image;
        emit self->imageChanged();
    }(this, generation, m_path, m_time, m_maxSide);
}

} // namespace pelko
