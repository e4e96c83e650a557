#include "export/ExportChoices.h"

#include "common/EnumRawValues.h"

namespace pelko {
namespace {

constexpr detail::EnumRawValues<VideoEncoder, 2> encoders{{"videoToolbox", "x264"}};
constexpr detail::EnumRawValues<SubtitleDelivery, 3> deliveries{{"burnIn", "sidecar", "none"}};
constexpr detail::EnumRawValues<ExportQuality, 3> exportQualities{{"original", "p1080", "p720"}};

} // namespace

QString rawValue(VideoEncoder value) { return encoders.rawValue(value); }
QString rawValue(SubtitleDelivery value) { return deliveries.rawValue(value); }
QString rawValue(ExportQuality value) { return exportQualities.rawValue(value); }

std::optional<VideoEncoder> parseVideoEncoder(const QString &text) { return encoders.parse(text); }
std::optional<SubtitleDelivery> parseSubtitleDelivery(const QString &text) { return deliveries.parse(text); }
std::optional<ExportQuality> parseExportQuality(const QString &text) { return exportQualities.parse(text); }

const QList<VideoEncoder> &allVideoEncoders()
{
    static const QList<VideoEncoder> all = encoders.all();
    return all;
}

QStringList ffmpegVideoArguments(VideoEncoder encoder)
{
    if (encoder == VideoEncoder::x264)
        return {"-c:v", "libx264", "-preset", "medium", "-crf", "20"};
    return {"-c:v", "h264_videotoolbox", "-q:v", "65", "-allow_sw", "1"};
}

} // namespace pelko
