/*
 * Turns the probed size and the wanted frame, cap, subtitles and watermark into one FFmpeg filter
 * string. The steps are gathered in a list while width and height track the size after each, so
 * the cap acts on the framed picture.
 */
#include "export/RenderPlan.h"

#include <QStringList>

#include <algorithm>

namespace pelko {

RenderPlan RenderPlan::make(const RenderPlanInputs &inputs)
{
    QStringList filters;
    RenderPlan plan;
    const auto &source = inputs.sourceSize;
    if (source && source->width > 0 && source->height > 0) {
        qint64 width = evenDimension(double(source->width));
        qint64 height = evenDimension(double(source->height));
        if (inputs.frame) {
            if (const auto ratio = ratioValue(inputs.frame->ratio)) {
                const FrameFilter framed = OutputFrame::filter(width, height, *ratio, inputs.frame->fill,
                                                               inputs.frame->center, inputs.sendcmdFile);
                // The size is taken over even when no filter comes back.
                if (framed.filter)
                    filters << *framed.filter;
                width = framed.size.width;
                height = framed.size.height;
            }
        }
        // Only shrinks: 1920x1080 with a cap of 720 gives k = 0.667 and 1280x720.
        if (inputs.cap && *inputs.cap > 0 && std::min(width, height) > *inputs.cap) {
            const double k = double(*inputs.cap) / double(std::min(width, height));
            width = evenDimension(double(width) * k);
            height = evenDimension(double(height) * k);
            filters << QStringLiteral("scale=%1:%2").arg(width).arg(height);
        }
        plan.outputSize = PixelSize{width, height};
    } else if (inputs.cap) {
        // With no usable size, FFmpeg works it out: -2 keeps the proportions with an even width,
        // and the quotes stop the comma in min() from ending the filter.
        filters << QStringLiteral("scale=-2:'min(%1,ih)'").arg(*inputs.cap);
    }

    // Placed after scaling, so the text is drawn at the final resolution.
    if (inputs.subtitlesFile)
        filters << QStringLiteral("subtitles=") + *inputs.subtitlesFile + QStringLiteral(":fontsdir=")
                       + inputs.fontsDirectory;

    if (inputs.watermark) {
        // The [picture] label needs a filter before it; "null" passes frames through unchanged.
        const QString chain = filters.isEmpty() ? QStringLiteral("null") : filters.join(QLatin1Char(','));
        plan.filter = chain + QStringLiteral("[picture];movie=") + inputs.watermark->fileName
                      + QStringLiteral("[corner];[picture][corner]overlay=W-w-%1:H-h-%2")
                            .arg(inputs.watermark->right)
                            .arg(inputs.watermark->bottom);
    } else if (!filters.isEmpty()) {
        plan.filter = filters.join(QLatin1Char(','));
    }
    return plan;
}

} // namespace pelko
