#pragma once

#include "async/CancelToken.h"
#include "async/Task.h"
#include "online/FoundVideo.h"
#include "online/StreamSource.h"
#include "online/VideoMetadata.h"
#include "online/YtDlpOutputParser.h"
#include "platform/ProcessGroup.h"
#include "process/ExternalTool.h"
#include "process/ProcessEnvironment.h"
#include "online/DownloadChoices.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pelko {

// One configuration of yt-dlp, built by its caller for each use. Every operation runs
// yt-dlp once as a child process (in its own process group; cancelling the token stops the
// group, yt-dlp's own FFmpeg included) and keeps nothing between runs. Paths and texts go to
// yt-dlp as they are. A failed run throws CancelledError, ProcessLaunchError or a
// ProcessError whose command is "yt-dlp" and whose text is errorSummary() of the run's
// standard-error tail, or the disk's cause in Chinese when the tail names one
// ("yt-dlp 执行失败（退出码 1）：磁盘空间不足"; the tail stays the detail).
struct YtDlpClient {
    QString executable;
    std::optional<QString> ffmpeg; // also decides merging, the cover and subtitle conversion
    CookieBrowser cookieBrowser = CookieBrowser::None;
    std::optional<QString> proxy;
    std::optional<QString> quickJS;
    std::optional<QString> cookieFile; // a Netscape file from BrowserCookies; wins over cookieBrowser
    std::optional<QString> userAgent;  // with a cookie file: the web profile's own
    std::optional<QString> referer;

    using ToolLocator = std::function<std::optional<QString>(ExternalTool)>;
    // yt-dlp must be found (else ToolMissingError-like AppError); FFmpeg and QuickJS may not
    // be. The proxy is the trimmed setting, else the desktop's proxy.
    static YtDlpClient fromTools(const ToolLocator &locate, CookieBrowser cookieBrowser, const QString &proxySetting);

    // The same client reading the built-in browser's cookies from `file`, sending the web
    // profile's own User-Agent with them so that site, cookies and User-Agent agree.
    YtDlpClient withCookieFile(const QString &file, const QString &profileUserAgent) const;

    using LaunchCallback = std::function<void(const ProcessGroupHandle &)>;
    // The report, the 1-based part now downloading and the number of parts; on the thread
    // that runs the download.
    using ProgressCallback = std::function<void(const YtDlpProgress &, int part, int parts)>;

    // A proxy with a user name or password never goes on the command line, which every local
    // user can read in /proc: it reaches yt-dlp through its environment instead.
    QStringList commonArguments() const;
    EnvironmentOverrides environment() const;
    static bool proxyCarriesCredentials(const QString &proxy);
    QStringList probeArguments(const QString &pageURL) const;
    QStringList streamArguments(const QString &pageURL, int maxHeight) const;
    QStringList metadataArguments(const QString &pageURL) const;
    QStringList downloadArguments(const QString &pageURL, DownloadQuality quality,
                                  const std::optional<QString> &infoJSONFile, const QString &destination) const;
    QStringList subtitleArguments(const QString &pageURL, const QStringList &languageCodes, const QString &destination) const;

    // The videos of a page, without downloading.
    Task<QList<FoundVideo>> probe(const QString &pageURL, CancelToken token = {}) const;
    // The page's video resolved for online playback.
    Task<StreamSource> stream(const QString &pageURL, int maxHeight, CancelToken token = {}) const;
    // The video's description; the raw JSON is also written to `infoJSONFile` when given.
    Task<VideoMetadata> metadata(const QString &pageURL, const std::optional<QString> &infoJSONFile,
                                 CancelToken token = {}) const;
    // Downloads into the existing `destination` as "video.EXT" (with FFmpeg also "cover.jpg");
    // gives the media file's path. Reads the description from `infoJSONFile` when given.
    Task<QString> download(const QString &pageURL, DownloadQuality quality, const std::optional<QString> &infoJSONFile,
                           const QString &destination, LaunchCallback onLaunch, ProgressCallback onProgress,
                           CancelToken token = {}) const;
    // The site's own subtitles as "platform.CODE.srt" (or ".vtt"), by language code.
    Task<QMap<QString, QString>> subtitles(const QString &pageURL, const QStringList &languageCodes,
                                           const QString &destination, CancelToken token = {}) const;

    // The "ERROR:" lines of a standard-error tail, else the whole tail.
    static QString errorSummary(const QString &errorTail);
};

// yt-dlp's name of a cookie browser ("safari", "chrome", …); empty for none.
QString ytDlpBrowserName(CookieBrowser browser);

} // namespace pelko
