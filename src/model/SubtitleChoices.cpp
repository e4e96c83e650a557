/*
 * Turns the subtitle settings into labels and size factors, and lets the download plan be handled
 * as two switches. Translation implies recognition, so the three plans cover the allowed switch
 * states.
 */
#include "model/SubtitleChoices.h"

#include "common/RawValue.h"

#include <QCoreApplication>

namespace pelko {

QString subtitleSizeLabel(SubtitleSize size)
{
    switch (size) {
    case SubtitleSize::Small:
        return QCoreApplication::translate("App", "小", "Subtitle size option");
    case SubtitleSize::Medium:
        return QCoreApplication::translate("App", "中", "Subtitle size option");
    case SubtitleSize::Large:
        return QCoreApplication::translate("App", "大", "Subtitle size option");
    }
    return {};
}

double subtitleSizeFactor(SubtitleSize size)
{
    switch (size) {
    case SubtitleSize::Small:
        return 0.036;
    case SubtitleSize::Medium:
        return 0.045;
    case SubtitleSize::Large:
        return 0.056;
    }
    // Reached just for a value outside the enum, which is given the medium factor.
    return 0.045;
}

bool recognizes(DownloadSubtitlePlan plan) { return plan != DownloadSubtitlePlan::None; }
bool translates(DownloadSubtitlePlan plan) { return plan == DownloadSubtitlePlan::Translated; }

DownloadSubtitlePlan withRecognition(DownloadSubtitlePlan plan, bool on)
{
    if (!on)
        return DownloadSubtitlePlan::None;
    // Switching recognition on when it is already on keeps Translated instead of dropping it to
    // Original.
    return plan == DownloadSubtitlePlan::None ? DownloadSubtitlePlan::Original : plan;
}

DownloadSubtitlePlan withTranslation(DownloadSubtitlePlan plan, bool on)
{
    // The old plan does not matter: either result includes recognition, so even None becomes
    // Original when translation is switched off.
    Q_UNUSED(plan)
    return on ? DownloadSubtitlePlan::Translated : DownloadSubtitlePlan::Original;
}

} // namespace pelko
