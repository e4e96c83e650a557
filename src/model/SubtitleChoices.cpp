#include "model/SubtitleChoices.h"

#include "common/RawValue.h"

#include <QCoreApplication>

namespace pelko {

QString subtitleSizeLabel(SubtitleSize size)
{
    switch (size) {
    case SubtitleSize::small:
        return QCoreApplication::translate("App", "小", "Subtitle size option");
    case SubtitleSize::medium:
        return QCoreApplication::translate("App", "中", "Subtitle size option");
    case SubtitleSize::large:
        return QCoreApplication::translate("App", "大", "Subtitle size option");
    }
    return {};
}

double subtitleSizeFactor(SubtitleSize size)
{
    switch (size) {
    case SubtitleSize::small:
        return 0.036;
    case SubtitleSize::medium:
        return 0.045;
    case SubtitleSize::large:
        return 0.056;
    }
    return 0.045;
}

bool recognizes(DownloadSubtitlePlan plan) { return plan != DownloadSubtitlePlan::none; }
bool translates(DownloadSubtitlePlan plan) { return plan == DownloadSubtitlePlan::translated; }

DownloadSubtitlePlan withRecognition(DownloadSubtitlePlan plan, bool on)
{
    if (!on)
        return DownloadSubtitlePlan::none;
    return plan == DownloadSubtitlePlan::none ? DownloadSubtitlePlan::original : plan;
}

DownloadSubtitlePlan withTranslation(DownloadSubtitlePlan plan, bool on)
{
    Q_UNUSED(plan)
    return on ? DownloadSubtitlePlan::translated : DownloadSubtitlePlan::original;
}

} // namespace pelko
