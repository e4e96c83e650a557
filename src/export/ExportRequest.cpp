/*
 * Answers whether a render can follow the speaker, supplies the quality and subtitle choices with
 * the size caps, and hashes requests so that equal ones hash alike.
 */
#include "export/ExportRequest.h"

#include "model/HashSupport.h"

namespace pelko {

bool ExportRequest::canFollowSpeaker(std::optional<PixelSize> displaySize) const
{
    if (!followsSpeaker || !frame || frame->fill != FrameFill::Crop || !displaySize)
        return false;
    const auto ratio = ratioValue(frame->ratio);
    // A ratio without a value, or a source that yields no crop window, leaves nothing to move.
    return ratio && OutputFrame::cropWindow(double(displaySize->width), double(displaySize->height), *ratio);
}

std::optional<qint64> qualityCap(ExportQuality quality)
{
    // Indexed by the enum's value, so the entries must keep the order Original, P1080, P720.
    static const std::optional<qint64> caps[] = {std::nullopt, 1080, 720};
    return caps[static_cast<int>(quality)];
}

const QList<ExportQuality> &allExportQualities()
{
    static const QList<ExportQuality> all{ExportQuality::Original, ExportQuality::P1080, ExportQuality::P720};
    return all;
}

const QList<SubtitleDelivery> &allSubtitleDeliveries()
{
    static const QList<SubtitleDelivery> all{SubtitleDelivery::BurnIn, SubtitleDelivery::Sidecar,
                                             SubtitleDelivery::None};
    return all;
}

size_t qHash(const TimeRange &range, size_t seed)
{
    return qHashMulti(seed, range.lower, range.upper);
}

// Mixes in the same fields that operator== compares. A field hashed but left out of the comparison
// would give equal requests different hashes.
size_t qHash(const ExportRequest &request, size_t seed)
{
    return qHashMulti(seed, request.selection, static_cast<int>(request.quality), static_cast<int>(request.encoder),
                      request.output, request.sidecar, request.style, static_cast<int>(request.subtitles),
                      qHashOptional(request.range), qHashOptional(request.frame),
                      request.followsSpeaker, request.watermark);
}

} // namespace pelko
