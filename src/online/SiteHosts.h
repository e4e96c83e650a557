#pragma once

#include <QString>

#include <array>

// The host names the site rules name by their owners, in one place. Each is compared as a
// lower-case site key, except the TV service's host, which is compared as a whole host.
namespace pelko::SiteHosts {

inline constexpr QLatin1String youtube{"youtube.com"};
inline constexpr QLatin1String youtubeShortLink{"youtu.be"};
inline constexpr QLatin1String youtubeThumbnails{"i.ytimg.com"};
inline constexpr QLatin1String bilibili{"bilibili.com"};
inline constexpr QLatin1String bilibiliShortLink{"b23.tv"};
inline constexpr QLatin1String vimeo{"vimeo.com"};
inline constexpr QLatin1String tiktok{"tiktok.com"};
inline constexpr QLatin1String instagram{"instagram.com"};
inline constexpr QLatin1String x{"x.com"};
inline constexpr QLatin1String twitter{"twitter.com"};
inline constexpr QLatin1String apple{"apple.com"};
inline constexpr QLatin1String appleTV{"tv.apple.com"};
inline constexpr QLatin1String max{"max.com"};

// The sign-in pages the browser opens for a download that needs a sign-in. Nothing of the
// content blocker's scriptlets runs on them.
inline constexpr QLatin1String googleAccounts{"accounts.google.com"};
inline constexpr QLatin1String bilibiliPassport{"passport.bilibili.com"};

// Subscription streaming services whose videos are not offered for download.
inline constexpr std::array<QLatin1String, 11> protectedServices{
    QLatin1String("netflix.com"),     // Netflix
    QLatin1String("disneyplus.com"),  // Disney+
    QLatin1String("primevideo.com"),  // Prime Video
    QLatin1String("hulu.com"),        // Hulu
    max,                                  // Max
    QLatin1String("hbomax.com"),      // HBO Max
    QLatin1String("peacocktv.com"),   // Peacock
    QLatin1String("paramountplus.com"), // Paramount+
    QLatin1String("crunchyroll.com"), // Crunchyroll
    QLatin1String("iq.com"),          // iQIYI international
    QLatin1String("iqiyi.com"),       // iQIYI
};

} // namespace pelko::SiteHosts
