/*
 * Chooses the H.264 encoder and turns a render's settings into ffmpeg arguments. The build
 * function relies on argument order: options before -i act on the input, later ones on the output.
 * The encoder's backend decides the device option, the end of the filter chain and the pixel
 * format together, so these must stay in agreement.
 */
#include "export/RenderArguments.h"

#include "platform/VaapiEncoderProbe.h"

#include <cmath>

namespace pelko {

QString EncoderChoice::encoderName() const
{
    return backend == Backend::Vaapi ? QStringLiteral("h264_vaapi") : QStringLiteral("libx264");
}

EncoderChoice chooseEncoder(VideoEncoder encoder)
{
    if (encoder == VideoEncoder::VideoToolbox) {
        // When no device is found, control falls through to libx264, so this setting never fails a
        // render by itself.
        if (const auto device = platform::findVaapiH264EncodeDevice())
            return EncoderChoice::vaapi(*device);
    }
    return EncoderChoice::libx264();
}

namespace RenderArguments {

QString seconds(double value)
{
    if (!(value > 0))
        value = 0;
    // QString::number never follows the locale.
    return QString::number(value, 'f', 3);
}

QStringList encoderGroup(const EncoderChoice &encoder)
{
    if (encoder.backend == EncoderChoice::Backend::Vaapi)
        return {"-c:v", "h264_vaapi", "-rc_mode", "CQP", "-qp", "20"};
    return {"-c:v", "libx264", "-preset", "medium", "-crf", "20"};
}

QStringList build(const QString &sourcePath, const std::optional<TimeRange> &range,
                  const std::optional<QString> &filter, const EncoderChoice &encoder, const QString &outputPath)
{
    const bool vaapi = encoder.backend == EncoderChoice::Backend::Vaapi;
    QStringList args;
    if (vaapi)
        args << "-vaapi_device" << encoder.vaapiDevice;
    // Seeking before -i restarts times at the seek point, so -t takes a length and not an end: a
    // range of 10 to 25 gives "-ss 10.000" and "-t 15.000".
    if (range)
        args << "-ss" << seconds(range->lower);
    args << "-i" << sourcePath;
    if (range)
        args << "-t" << seconds(range->upper - range->lower);
    std::optional<QString> chain = filter;
    // The upload comes last because the filters before it work on frames in main memory. It is
    // needed even without another filter, since the encoder takes frames on the device.
    if (vaapi)
        chain = (chain ? *chain + QLatin1Char(',') : QString()) + QStringLiteral("format=nv12,hwupload");
    if (chain)
        args << "-vf" << *chain;
    args << encoderGroup(encoder);
    // Forcing yuv420p would clash with the device frames of VA-API.
    if (!vaapi)
        args << "-pix_fmt" << "yuv420p";
    // The output path must stay last, because ffmpeg applies the options before it to that file.
    args << "-c:a" << "aac" << "-b:a" << "192k" << "-movflags" << "+faststart" << outputPath;
    return args;
}

} // namespace RenderArguments

} // namespace pelko
