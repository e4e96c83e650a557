#pragma once

#include "common/RawValue.h"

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
enum class DownloadQuality { Compatible1080, Compatible720, Best, AudioOnly };
Q_ENUM_NS(DownloadQuality)

// Whether a download keeps the video or plays it online.
enum class DownloadPlayback { Save, Online };
Q_ENUM_NS(DownloadPlayback)

// Whose browser sign-ins the downloader borrows; `None` has the raw value "".
enum class CookieBrowser { None, Safari, Chrome, Chromium, Firefox, Edge, Brave, Vivaldi, Opera };
Q_ENUM_NS(CookieBrowser)

} // namespace DownloadChoices

using DownloadChoices::CookieBrowser;
using DownloadChoices::DownloadPlayback;
using DownloadChoices::DownloadQuality;

// Brand names as written; only `None` ("不使用", table "App") is localised, at call time.
QString cookieBrowserDisplayName(CookieBrowser browser);

template <>
struct RawValues<DownloadQuality> {
    static constexpr std::array<std::string_view, 4> texts{"compatible1080", "compatible720", "best", "audioOnly"};
};

template <>
struct RawValues<DownloadPlayback> {
    static constexpr std::array<std::string_view, 2> texts{"save", "online"};
};

template <>
struct RawValues<CookieBrowser> {
    static constexpr std::array<std::string_view, 9> texts{"", "safari", "chrome", "chromium", "firefox", "edge", "brave", "vivaldi", "opera"};
};

} // namespace pelko
