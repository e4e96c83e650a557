#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pelko {

// Choices owned by other areas whose values the settings store keeps. They live here, below
// those areas, so that every area reading the settings sees the same types. Raw values match
// exactly; any other text gives no value.
namespace StoredChoices {
Q_NAMESPACE

// The quality of a video download.
enum class DownloadQuality { compatible1080, compatible720, best, audioOnly };
Q_ENUM_NS(DownloadQuality)

// Whether a download keeps the video or plays it online.
enum class DownloadPlayback { save, online };
Q_ENUM_NS(DownloadPlayback)

// How a local video enters the library, as the setting "importMode" keeps it. Not brought
// into pelko:: because the library area has its own type of that name.
enum class VideoImportMode { copy, link };
Q_ENUM_NS(VideoImportMode)

// How an export carries subtitles.
enum class SubtitleDelivery { burnIn, sidecar, none };
Q_ENUM_NS(SubtitleDelivery)

// The export resolution.
enum class ExportQuality { original, p1080, p720 };
Q_ENUM_NS(ExportQuality)

// How many clips the clip finder asks for: few (2–3), some (4–6), many (8–12).
enum class ClipAmount { few, some, many };
Q_ENUM_NS(ClipAmount)

} // namespace StoredChoices

using StoredChoices::ClipAmount;
using StoredChoices::DownloadPlayback;
using StoredChoices::DownloadQuality;
using StoredChoices::ExportQuality;
using StoredChoices::SubtitleDelivery;


QString rawValue(DownloadQuality value);
QString rawValue(DownloadPlayback value);
QString rawValue(StoredChoices::VideoImportMode value);
QString rawValue(SubtitleDelivery value);
QString rawValue(ExportQuality value);
QString rawValue(ClipAmount value);

std::optional<DownloadQuality> parseDownloadQuality(const QString &text);
std::optional<DownloadPlayback> parseDownloadPlayback(const QString &text);
std::optional<StoredChoices::VideoImportMode> parseVideoImportMode(const QString &text);
std::optional<SubtitleDelivery> parseSubtitleDelivery(const QString &text);
std::optional<ExportQuality> parseExportQuality(const QString &text);
std::optional<ClipAmount> parseClipAmount(const QString &text);

} // namespace pelko
