#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pelko {

// The closed choices of the user's settings, stored as their text raw values. Reading a raw
// value matches exactly (case-sensitive, no trimming); any other text gives no value and the
// settings store uses its default.
namespace SettingsEnumerations {
Q_NAMESPACE

// How exports encode video. "videoToolbox" keeps its stored name; on Linux it renders with
// h264_vaapi where a VA-API device works, else libx264.
enum class VideoEncoder { videoToolbox, x264 };
Q_ENUM_NS(VideoEncoder)

// Whose browser sign-ins the downloader borrows; `none` has the raw value "".
enum class CookieBrowser { none, safari, chrome, chromium, firefox, edge, brave, vivaldi, opera };
Q_ENUM_NS(CookieBrowser)

// The interface language; `system` has the raw value "".
enum class AppLanguage { system, simplifiedChinese, traditionalChinese, english, japanese, korean };
Q_ENUM_NS(AppLanguage)

// What subtitle work follows a download.
enum class DownloadSubtitlePlan { none, original, translated };
Q_ENUM_NS(DownloadSubtitlePlan)

enum class SubtitleSize { small, medium, large };
Q_ENUM_NS(SubtitleSize)

} // namespace SettingsEnumerations

using SettingsEnumerations::AppLanguage;
using SettingsEnumerations::CookieBrowser;
using SettingsEnumerations::DownloadSubtitlePlan;
using SettingsEnumerations::SubtitleSize;
using SettingsEnumerations::VideoEncoder;

QString rawValue(VideoEncoder value);
QString rawValue(CookieBrowser value);
QString rawValue(AppLanguage value);
QString rawValue(DownloadSubtitlePlan value);
QString rawValue(SubtitleSize value);

std::optional<VideoEncoder> parseVideoEncoder(const QString &text);
std::optional<CookieBrowser> parseCookieBrowser(const QString &text);
std::optional<AppLanguage> parseAppLanguage(const QString &text);
std::optional<DownloadSubtitlePlan> parseDownloadSubtitlePlan(const QString &text);
std::optional<SubtitleSize> parseSubtitleSize(const QString &text);

// Every case, in the fixed order that lists and pickers offer.
const QList<VideoEncoder> &allVideoEncoders();
const QList<CookieBrowser> &allCookieBrowsers();
const QList<AppLanguage> &allAppLanguages();
const QList<DownloadSubtitlePlan> &allDownloadSubtitlePlans();
const QList<SubtitleSize> &allSubtitleSizes();

// The six FFmpeg video arguments of an encoder, in order.
QStringList ffmpegVideoArguments(VideoEncoder encoder);

// Brand names as written; only `none` ("不使用", table "App") is localised, at call time.
QString cookieBrowserDisplayName(CookieBrowser browser);
// "跟随系统" (table "Settings") for `system`; each language named in its own script.
QString appLanguageDisplayName(AppLanguage language);
// "小", "中", "大", table "App", comment "Subtitle size option".
QString subtitleSizeLabel(SubtitleSize size);
// The player's text-size factor: 0.036, 0.045, 0.056.
double subtitleSizeFactor(SubtitleSize size);

// The plan read as two switches, and edited as such.
bool recognizes(DownloadSubtitlePlan plan);
bool translates(DownloadSubtitlePlan plan);
DownloadSubtitlePlan withRecognition(DownloadSubtitlePlan plan, bool on);
DownloadSubtitlePlan withTranslation(DownloadSubtitlePlan plan, bool on);

} // namespace pelko
