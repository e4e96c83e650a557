#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace pelko {

// The export choices the settings keep, stored as their text raw values. Reading a raw value
// matches exactly (case-sensitive, no trimming); any other text gives no value.
namespace ExportChoices {
Q_NAMESPACE

// How exports encode video. "videoToolbox" keeps its stored name; on Linux it renders with
// h264_vaapi where a VA-API device works, else libx264.
enum class VideoEncoder { videoToolbox, x264 };
Q_ENUM_NS(VideoEncoder)

// How an export carries subtitles.
enum class SubtitleDelivery { burnIn, sidecar, none };
Q_ENUM_NS(SubtitleDelivery)

// The export resolution.
enum class ExportQuality { original, p1080, p720 };
Q_ENUM_NS(ExportQuality)

} // namespace ExportChoices

using ExportChoices::ExportQuality;
using ExportChoices::SubtitleDelivery;
using ExportChoices::VideoEncoder;

QString rawValue(VideoEncoder value);
QString rawValue(SubtitleDelivery value);
QString rawValue(ExportQuality value);

std::optional<VideoEncoder> parseVideoEncoder(const QString &text);
std::optional<SubtitleDelivery> parseSubtitleDelivery(const QString &text);
std::optional<ExportQuality> parseExportQuality(const QString &text);

// Every encoder, in the fixed order that pickers offer.
const QList<VideoEncoder> &allVideoEncoders();

// The six FFmpeg video arguments of an encoder, in order.
QStringList ffmpegVideoArguments(VideoEncoder encoder);

} // namespace pelko
