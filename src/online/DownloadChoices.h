#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pelko {

// The download choices the settings keep, stored as their text raw values. Reading a raw
// value matches exactly (case-sensitive, no trimming); any other text gives no value.
namespace DownloadChoices {
Q_NAMESPACE

// The quality of a video download.
enum class DownloadQuality { compatible1080, compatible720, best, audioOnly };
Q_ENUM_NS(DownloadQuality)

// Whether a download keeps the video or plays it online.
enum class DownloadPlayback { save, online };
Q_ENUM_NS(DownloadPlayback)

// Whose browser sign-ins the downloader borrows; `none` has the raw value "".
enum class CookieBrowser { none, safari, chrome, chromium, firefox, edge, brave, vivaldi, opera };
Q_ENUM_NS(CookieBrowser)

} // namespace DownloadChoices

using DownloadChoices::CookieBrowser;
using DownloadChoices::DownloadPlayback;
using DownloadChoices::DownloadQuality;

QString rawValue(DownloadQuality value);
QString rawValue(DownloadPlayback value);
QString rawValue(CookieBrowser value);

std::optional<DownloadQuality> parseDownloadQuality(const QString &text);
std::optional<DownloadPlayback> parseDownloadPlayback(const QString &text);
std::optional<CookieBrowser> parseCookieBrowser(const QString &text);

// Every browser, in the fixed order that lists and pickers offer.
const QList<CookieBrowser> &allCookieBrowsers();

// Brand names as written; only `none` ("不使用", table "App") is localised, at call time.
QString cookieBrowserDisplayName(CookieBrowser browser);

} // namespace pelko
