#pragma once

#include "export/OutputFrame.h"
#include "model/SubtitleSelection.h"
#include "model/SubtitleStyle.h"
#include "export/ExportChoices.h"

#include <QHashFunctions>
#include <QUrl>

#include <optional>

namespace pelko {

// A closed range of seconds in the source, lower ≤ upper.
struct TimeRange {
    double lower = 0;
    double upper = 0;
    bool operator==(const TimeRange &) const = default;
    double length() const { return upper - lower; }
};

// Everything one render produces: a plain value, copied into its job when the job is made.
struct ExportRequest {
    SubtitleSelection selection;
    ExportQuality quality = ExportQuality::P1080;
    VideoEncoder encoder = VideoEncoder::VideoToolbox;
    QUrl output; // the MP4 file; a sidecar SRT goes beside it
    QUrl sidecar; // the sidecar SRT when its name was chosen apart; empty: the output's name with "srt"
    SubtitleStyle style;
    SubtitleDelivery subtitles = SubtitleDelivery::BurnIn;
    std::optional<TimeRange> range; // absent: the whole film
    std::optional<OutputFrame> frame; // absent: the source frame
    bool followsSpeaker = false;
    bool watermark = false;

    bool operator==(const ExportRequest &) const = default;

    // Whether speaker following can act: a crop frame narrower than a source of this size.
    bool canFollowSpeaker(std::optional<PixelSize> displaySize) const;
};

// The cap of the shorter side: none, 1080, 720.
std::optional<qint64> qualityCap(ExportQuality quality);
const QList<ExportQuality> &allExportQualities();
const QList<SubtitleDelivery> &allSubtitleDeliveries();

size_t qHash(const TimeRange &range, size_t seed = 0);
size_t qHash(const ExportRequest &request, size_t seed = 0);

} // namespace pelko
