/*
 * Runs blocking media work on a worker, so that the awaiting coroutine is suspended instead of its
 * thread being blocked. The arguments are copied into each job, which therefore does not depend on
 * the caller's strings.
 */
#include "library/MediaProbeTasks.h"

#include "async/MainThread.h"
#include "library/CoverImage.h"
#include "platform/CoverFrame.h"

#include <QImage>

namespace pelko::MediaProbe {

Task<Result> duration(QString path)
{
    co_return co_await runOnWorker([path] { return probe(path); });
}

Task<bool> playable(QString path)
{
    co_return co_await runOnWorker([path] { return isPlayable(path); });
}

Task<> writePosterFrame(QString videoPath, QString jpegPath, double seconds)
{
    co_await runOnWorker([videoPath, jpegPath, seconds] {
        const CoverFrame frame = CoverFrame::decode(videoPath, seconds, CoverImage::maximumSide);
        // QImage does not copy this buffer, so the frame must outlive the write below.
        const QImage image(reinterpret_cast<const uchar *>(frame.rgb.constData()), frame.width, frame.height,
                           frame.bytesPerLine, QImage::Format_RGB888);
        CoverImage::write(image, jpegPath);
    });
}

} // namespace pelko::MediaProbe
