#pragma once

#include "common/RawValue.h"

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
enum class VideoEncoder { VideoToolbox, X264 };
Q_ENUM_NS(VideoEncoder)

// How an export carries subtitles.
enum class SubtitleDelivery { BurnIn, Sidecar, None };
Q_ENUM_NS(SubtitleDelivery)

// The export resolution.
enum class ExportQuality { Original, P1080, P720 };
Q_ENUM_NS(ExportQuality)

} // namespace ExportChoices

using ExportChoices::ExportQuality;
using ExportChoices::SubtitleDelivery;
using ExportChoices::VideoEncoder;

// The six FFmpeg video arguments of an encoder, in order.
QStringList ffmpegVideoArguments(VideoEncoder encoder);

template <>
struct RawValues<VideoEncoder> {
    static constexpr std::array<std::string_view, 2> texts{"videoToolbox", "x264"};
};

template <>
struct RawValues<SubtitleDelivery> {
    static constexpr std::array<std::string_view, 3> texts{"burnIn", "sidecar", "none"};
};

template <>
struct RawValues<ExportQuality> {
    static constexpr std::array<std::string_view, 3> texts{"original", "p1080", "p720"};
};

} // namespace pelko
