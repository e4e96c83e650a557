/*
 * Samples a stretch of video into numbered grey images and reads such images back. The extract
 * coroutine takes the number of samples from frameCount, lets one ffmpeg run write them and
 * returns the paths in order; readPGM then loads one path at a time and rejects anything that is
 * not a complete 8-bit picture.
 */
#include "export/FrameSampler.h"

#include "export/RenderArguments.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace pelko::FrameSampler {

qsizetype frameCount(double duration, double step)
{
    // The negated comparisons also refuse not-a-number, and the quotient test refuses an infinite
    // duration.
    if (!(duration >= 0) || !(step > 0) || !std::isfinite(duration / step))
        return 0;
    // The same walk as t = 0; t += step; stop when t > duration.
    qsizetype count = 0;
    // A duration of 1 at step 0.25 counts 0, 0.25, 0.5, 0.75 and 1, so 5; a duration of 0 still
    // gives one frame. The limit of 100000 bounds the loop when the step is tiny.
    for (double t = 0; !(t > duration) && count < 100000; t += step)
        ++count;
    return count;
}

Task<QStringList> extract(FFmpegClient ffmpeg, QString source, double start, double duration, double step,
                          QString folder, CancelToken token)
{
    const qsizetype wanted = frameCount(duration, step);
    if (wanted == 0)
        co_return QStringList{};
    QDir().mkpath(folder);
    // Half a step past the last sample so that FFmpeg's fps filter still sees it.
    const QString rate = QString::number(1.0 / step, 'f', 6);
    // With -ss before -i, times restart near 0 at the seek point, which is where the fps filter's
    // start_time=0 expects them. The -frames:v limit stops the extra half step from adding a frame
    // beyond the wanted count.
    const QStringList arguments{
        "-ss", RenderArguments::seconds(start), "-i", source, "-t", RenderArguments::seconds(duration + step / 2),
        "-an", "-sn", "-vf",
        QStringLiteral("fps=fps=%1:start_time=0:round=near,scale=480:480:force_original_aspect_ratio=decrease,format=gray")
            .arg(rate),
        "-frames:v", QString::number(wanted), "-f", "image2", QDir(folder).filePath(QStringLiteral("frame-%05d.pgm"))};
    co_await ffmpeg.run(arguments, std::nullopt, 0, {}, token);
    // Zero padding makes name order the frame order for five-digit numbers. Any file matching the
    // pattern is listed, so the folder must hold no frames from an earlier run.
    QStringList files = QDir(folder).entryList({QStringLiteral("frame-*.pgm")}, QDir::Files, QDir::Name);
    for (QString &file : files)
        file = QDir(folder).filePath(file);
    co_return files;
}

std::optional<GrayImage> readPGM(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray data = file.readAll();
    // Header: "P5", width, height, maximum value, each separated by white space, then one
    // white-space byte before the pixels.
    qsizetype pos = 0;
    // Returns an empty array at the end of the data, which then fails the "P5" comparison or the
    // number conversion. Each call moves pos, so the order of the calls below is the order of the
    // header.
    auto nextToken = [&]() -> QByteArray {
        while (pos < data.size() && std::isspace(static_cast<unsigned char>(data[pos])))
            ++pos;
        const qsizetype begin = pos;
        while (pos < data.size() && !std::isspace(static_cast<unsigned char>(data[pos])))
            ++pos;
        return data.mid(begin, pos - begin);
    };
    if (nextToken() != "P5")
        return std::nullopt;
    bool okW = false;
    bool okH = false;
    bool okMax = false;
    const int width = nextToken().toInt(&okW);
    const int height = nextToken().toInt(&okH);
    const int maxValue = nextToken().toInt(&okMax);
    // A maximum of 255 means one byte for each pixel, which the size below relies on.
    if (!okW || !okH || !okMax || width <= 0 || height <= 0 || width > 4096 || height > 4096 || maxValue != 255)
        return std::nullopt;
    // Skips exactly one byte: pixel values may equal white space, so skipping a run of it would
    // eat into the picture.
    ++pos;
    // For a cut-off file mid returns fewer bytes than asked for, and isValid then refuses the
    // image. Bytes after the picture are ignored.
    GrayImage image{width, height, data.mid(pos, qsizetype(width) * height)};
    if (!image.isValid())
        return std::nullopt;
    return image;
}

} // namespace pelko::FrameSampler
