/*
 * Converts the stored choice enums to the texts the settings keep, and back. One constant table
 * per enum serves both its rawValue overload and its parse function, so the two directions cannot
 * drift apart.
 */
#include "shell/StoredChoices.h"

#include "shell/EnumRawValues.h"

namespace pelko {
namespace {

// Only texts are passed in, so position alone ties a text to its value: "best" is third here
// because best is third in DownloadQuality. A value moved or added in the enum needs the same
// change in its table, and once a text is changed, settings saved with the old one no longer
// parse.
constexpr detail::EnumRawValues<DownloadQuality, 4> qualities{
    {"compatible1080", "compatible720", "best", "audioOnly"}};
constexpr detail::EnumRawValues<DownloadPlayback, 2> playbacks{{"save", "online"}};
constexpr detail::EnumRawValues<StoredChoices::VideoImportMode, 2> importModes{{"copy", "link"}};
constexpr detail::EnumRawValues<SubtitleDelivery, 3> deliveries{{"burnIn", "sidecar", "none"}};
constexpr detail::EnumRawValues<ExportQuality, 3> exportQualities{{"original", "p1080", "p720"}};
constexpr detail::EnumRawValues<ClipAmount, 3> amounts{{"few", "some", "many"}};

} // namespace

QString rawValue(DownloadQuality value) { return qualities.rawValue(value); }
QString rawValue(DownloadPlayback value) { return playbacks.rawValue(value); }
QString rawValue(StoredChoices::VideoImportMode value) { return importModes.rawValue(value); }
QString rawValue(SubtitleDelivery value) { return deliveries.rawValue(value); }
QString rawValue(ExportQuality value) { return exportQualities.rawValue(value); }
QString rawValue(ClipAmount value) { return amounts.rawValue(value); }

// Overloads cannot differ by return type alone, hence one name per enum here.
std::optional<DownloadQuality> parseDownloadQuality(const QString &text) { return qualities.parse(text); }
std::optional<DownloadPlayback> parseDownloadPlayback(const QString &text) { return playbacks.parse(text); }
std::optional<StoredChoices::VideoImportMode> parseVideoImportMode(const QString &text) { return importModes.parse(text); }
std::optional<SubtitleDelivery> parseSubtitleDelivery(const QString &text) { return deliveries.parse(text); }
std::optional<ExportQuality> parseExportQuality(const QString &text) { return exportQualities.parse(text); }
std::optional<ClipAmount> parseClipAmount(const QString &text) { return amounts.parse(text); }

} // namespace pelko
