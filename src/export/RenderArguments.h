#pragma once

#include "export/ExportRequest.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// The H.264 encoder a render actually uses on this machine.
struct EncoderChoice {
    enum class Backend { Libx264, Vaapi };
    Backend backend = Backend::Libx264;
    QString vaapiDevice; // the render node, for vaapi

    bool operator==(const EncoderChoice &) const = default;

    static EncoderChoice libx264() { return {}; }
    static EncoderChoice vaapi(QString device) { return {Backend::Vaapi, std::move(device)}; }
    // "libx264" or "h264_vaapi", as shown in a job's detail.
    QString encoderName() const;
};

// "videoToolbox" takes VA-API where a device opens and encodes H.264, else libx264; "x264" is
// always libx264. Probes the device; call off the main thread or once per render.
EncoderChoice chooseEncoder(VideoEncoder encoder);

// The arguments a render adds after FFmpegClient's fixed ones. Every number is written with a
// full stop whatever the locale.
namespace RenderArguments {

// "%.3f" with negative and not-a-number values written as 0.
QString seconds(double value);

QStringList encoderGroup(const EncoderChoice &encoder);

// -ss, -i, -t, -vf, the encoder group, the tail and the output, in that order. With VA-API the
// device comes first, frames are uploaded at the end of the chain and no pixel format is forced.
QStringList build(const QString &sourcePath, const std::optional<TimeRange> &range,
                  const std::optional<QString> &filter, const EncoderChoice &encoder, const QString &outputPath);

} // namespace RenderArguments

} // namespace pelko
