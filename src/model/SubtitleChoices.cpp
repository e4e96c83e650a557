#include "model/SubtitleChoices.h"

#include "common/EnumRawValues.h"

#include <QCoreApplication>

namespace pelko {
namespace {

constexpr detail::EnumRawValues<DownloadSubtitlePlan, 3> plans{{"none", "original", "translated"}};
constexpr detail::EnumRawValues<SubtitleSize, 3> sizes{{"small", "medium", "large"}};

} // namespace

QString rawValue(DownloadSubtitlePlan value) { return plans.rawValue(value); }
QString rawValue(SubtitleSize value) { return sizes.rawValue(value); }

std::optional<DownloadSubtitlePlan> parseDownloadSubtitlePlan(const QString &text) { return plans.parse(text); }
std::optional<SubtitleSize> parseSubtitleSize(const QString &text) { return sizes.parse(text); }

const QList<DownloadSubtitlePlan> &allDownloadSubtitlePlans()
{
    static const QList<DownloadSubtitlePlan> all = plans.all();
    return all;
}

const QList<SubtitleSize> &allSubtitleSizes()
{
    static const QList<SubtitleSize> all = sizes.all();
    return all;
}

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
