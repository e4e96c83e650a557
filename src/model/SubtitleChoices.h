#pragma once

#include "common/RawValue.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pelko {

// Subtitle choices the settings keep and several areas read, stored as their text raw values.
// Reading a raw value matches exactly; any other text gives no value.
namespace SubtitleChoices {
Q_NAMESPACE

// What subtitle work follows a download.
enum class DownloadSubtitlePlan { None, Original, Translated };
Q_ENUM_NS(DownloadSubtitlePlan)

enum class SubtitleSize { Small, Medium, Large };
Q_ENUM_NS(SubtitleSize)

} // namespace SubtitleChoices

using SubtitleChoices::DownloadSubtitlePlan;
using SubtitleChoices::SubtitleSize;

// "小", "中", "大", table "App", comment "Subtitle size option".
QString subtitleSizeLabel(SubtitleSize size);
// The player's text-size factor: 0.036, 0.045, 0.056.
double subtitleSizeFactor(SubtitleSize size);

// The plan read as two switches, and edited as such.
bool recognizes(DownloadSubtitlePlan plan);
bool translates(DownloadSubtitlePlan plan);
DownloadSubtitlePlan withRecognition(DownloadSubtitlePlan plan, bool on);
DownloadSubtitlePlan withTranslation(DownloadSubtitlePlan plan, bool on);

template <>
struct RawValues<DownloadSubtitlePlan> {
    static constexpr std::array<std::string_view, 3> texts{"none", "original", "translated"};
};

template <>
struct RawValues<SubtitleSize> {
    static constexpr std::array<std::string_view, 3> texts{"small", "medium", "large"};
};

} // namespace pelko
