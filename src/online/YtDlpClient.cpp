/*
 * Builds yt-dlp command lines, runs them as child processes and turns what they leave behind into
 * results. Each public operation hands a copy of the client to a coroutine, which awaits runYtDlp;
 * probe, stream and metadata then decode the collected output on a worker, while download and
 * subtitles look for the files written. A run needs both commonArguments and environment, because
 * the proxy travels in one or the other. Process failures come back with their text reduced by
 * errorSummary.
 */
#include "online/YtDlpClient.h"

#include "async/MainThread.h"
#include "common/FileSystemError.h"
#include "online/DownloadFormats.h"
#include "online/DownloadOutput.h"
#include "online/DownloadState.h"
#include "platform/SystemProxy.h"
#include "process/ProcessError.h"
#include "process/ProcessRunner.h"
#include "process/ToolErrors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace pelko {
namespace {

// Paths go to yt-dlp exactly as they are.
const QString &filePath(const QString &path)
{
    return path;
}

// Escapes what has a meaning in a regular expression, so that a language code matches only
// itself.
QString escapeRegex(const QString &text)
{
    static const QString special = QStringLiteral("\\^$.|?*+()[]{}");
    QString escaped;
    for (const QChar c : text) {
        if (special.contains(c))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

// Several callers fill this by position, as in {arguments, true, {}, {}}, so the order of the
// members matters. Standard output is collected only for runs whose output is decoded afterwards.
struct RunRequest {
    QStringList arguments;
    bool collectStandardOutput = false;
    LineHandler onLine;
    YtDlpClient::LaunchCallback onLaunch;
};

// Takes its parameters by value: a coroutine keeps them in its own frame, whereas references could
// dangle once it is suspended.
Task<QByteArray> runYtDlp(QString executable, EnvironmentOverrides environment, RunRequest request, CancelToken token)
{
    // A token cancelled beforehand ends the task here, before a process is started.
    token.throwIfCancelled();
    ProcessOptions options;
    options.environment = std::move(environment);
    options.arguments = std::move(request.arguments);
    options.collectStandardOutput = request.collectStandardOutput;
    options.onLine = std::move(request.onLine);
    options.onLaunch = std::move(request.onLaunch);
    ProcessResult result;
    try {
        result = co_await ProcessRunner::run(std::move(executable), std::move(options), token);
    } catch (const ProcessError &error) {
        // Keeps the exit code and crash flag of the original error and replaces only the tool name
        // and the text.
        throw ProcessError(QStringLiteral("yt-dlp"), error.exitCode(), YtDlpClient::errorSummary(error.errorTail()),
                           error.crashed())
            .toldByDiskCause();
    }
    // The runner returns text, while the decoders take UTF-8 bytes.
    co_return result.standardOutput.toUtf8();
}

Task<QList<FoundVideo>> runProbe(YtDlpClient client, QString pageURL, CancelToken token)
{
    RunRequest request{client.probeArguments(pageURL), true, {}, {}};
    const QByteArray output = co_await runYtDlp(client.executable, client.environment(), std::move(request), token);
    // The lambda owns copies of what it needs, so the worker does not reach into this coroutine's
    // variables.
    const auto decode = [output, pageURL] { return FoundVideo::decodeProbe(output, pageURL); };
    co_return co_await runOnWorker(decode);
}

Task<StreamSource> runStream(YtDlpClient client, QString pageURL, int maxHeight, CancelToken token)
{
    RunRequest request{client.streamArguments(pageURL, maxHeight), true, {}, {}};
    const QByteArray output = co_await runYtDlp(client.executable, client.environment(), std::move(request), token);
    // Read after yt-dlp has finished, so the one-hour fallback lifetime of the links counts from
    // when they were obtained and not from the start of the run.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto decode = [output, now] { return StreamSource::fromInfoJSON(output, now); };
    co_return co_await runOnWorker(decode);
}

Task<VideoMetadata> runMetadata(YtDlpClient client, QString pageURL, std::optional<QString> infoJSONFile, CancelToken token)
{
    RunRequest request{client.metadataArguments(pageURL), true, {}, {}};
    const QByteArray output = co_await runYtDlp(client.executable, client.environment(), std::move(request), token);
    // The file is written before decoding, so it remains even when decode throws. It holds
    // yt-dlp's own JSON, not VideoMetadata::toJson, because that is the form --load-info-json
    // takes in downloadArguments. A short write counts as a failure.
    const auto decode = [output, infoJSONFile] {
        if (infoJSONFile) {
            QFile file(*infoJSONFile);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(output) != output.size())
                throw FileSystemError::cannotWrite(*infoJSONFile, file.errorString());
        }
        return VideoMetadata::decode(output);
    };
    co_return co_await runOnWorker(decode);
}

// The extension that DownloadOutput::locate is told to prefer. It is null without FFmpeg; with it,
// AudioOnly gives m4a and every other quality mp4.
QString preferredExtension(const YtDlpClient &client, DownloadQuality quality)
{
    if (!client.ffmpeg)
        return {};
    return quality == DownloadQuality::AudioOnly ? QStringLiteral("m4a") : QStringLiteral("mp4");
}

Task<QString> runDownload(YtDlpClient client, QString pageURL, DownloadQuality quality, std::optional<QString> infoJSONFile,
                          QString destination, YtDlpClient::LaunchCallback onLaunch,
                          YtDlpClient::ProgressCallback onProgress, CancelToken token)
{
    // Shared between the line handler, which is moved into the runner, and this coroutine, which
    // reads the file name from it after the run.
    auto state = std::make_shared<DownloadState>();
    RunRequest request;
    request.arguments = client.downloadArguments(pageURL, quality, infoJSONFile, destination);
    request.onLine = [state, onProgress = std::move(onProgress)](ProcessStream stream, const QString &line) {
        state->handleLine(stream, line, onProgress);
    };
    request.onLaunch = std::move(onLaunch);
    co_await runYtDlp(client.executable, client.environment(), std::move(request), token);
    // Reached only after a run that did not throw, when the state has taken in the lines that name
    // the finished file.
    co_return DownloadOutput::locate(state->file(), destination, preferredExtension(client, quality));
}

Task<QMap<QString, QString>> runSubtitles(YtDlpClient client, QString pageURL, QStringList codes, QString destination,
                                          CancelToken token)
{
    QMap<QString, QString> files;
    // With no codes there is nothing to ask for, so yt-dlp is not started.
    if (codes.isEmpty())
        co_return files;
    RunRequest request{client.subtitleArguments(pageURL, codes, destination), false, {}, {}};
    co_await runYtDlp(client.executable, client.environment(), std::move(request), token);
    const QDir folder(destination);
    // A code without a file is left out of the map, so callers must expect fewer entries than
    // codes. Repeated codes are looked up once they have a result only the first time.
    for (const QString &code : codes) {
        if (files.contains(code))
            continue;
        // The order is the preference: if both platform.en.srt and platform.en.vtt exist, "en"
        // maps to the srt file.
        for (const char *extension : {"srt", "vtt"}) {
            // yt-dlp puts the language before the extension, so the template platform.%(ext)s in
            // subtitleArguments yields names such as platform.en.srt. The two must change
            // together.
            const QString path = folder.filePath(QStringLiteral("platform.%1.%2").arg(code, QLatin1String(extension)));
            if (QFileInfo(path).isFile()) {
                files.insert(code, path);
                break;
            }
        }
    }
    co_return files;
}

} // namespace

QString ytDlpBrowserName(CookieBrowser browser)
{
    return rawValue(browser);
}

// Only yt-dlp is required. FFmpeg and QuickJS may be absent, and the argument builders then leave
// out the options that depend on them.
YtDlpClient YtDlpClient::fromTools(const ToolLocator &locate, CookieBrowser cookieBrowser, const QString &proxySetting)
{
    YtDlpClient client;
    const std::optional<QString> ytDlp = locate(ExternalTool::YtDlp);
    if (!ytDlp)
        throw ToolMissingError(ExternalTool::YtDlp);
    client.executable = *ytDlp;
    client.ffmpeg = locate(ExternalTool::FFmpeg);
    client.quickJS = locate(ExternalTool::QuickJS);
    client.cookieBrowser = cookieBrowser;
    const QString proxy = proxySetting.trimmed();
    // A setting of nothing but spaces counts as empty and falls back to the system proxy.
    client.proxy = proxy.isEmpty() ? systemProxy() : std::optional<QString>(proxy);
    return client;
}

// Works on a copy and leaves this client unchanged. An empty user agent, which WebProfile gives
// without its backend, keeps the one already set.
YtDlpClient YtDlpClient::withCookieFile(const QString &file, const QString &profileUserAgent) const
{
    YtDlpClient client = *this;
    client.cookieFile = file;
    if (!profileUserAgent.isEmpty())
        client.userAgent = profileUserAgent;
    return client;
}

QStringList YtDlpClient::commonArguments() const
{
    QStringList arguments;
    if (ffmpeg)
        arguments << QStringLiteral("--ffmpeg-location") << filePath(*ffmpeg);
    // A cookie file takes precedence over the browser setting, so yt-dlp gets one cookie source at
    // most.
    if (cookieFile)
        arguments << QStringLiteral("--cookies") << filePath(*cookieFile);
    else if (cookieBrowser != CookieBrowser::None)
        arguments << QStringLiteral("--cookies-from-browser") << ytDlpBrowserName(cookieBrowser);
    if (userAgent)
        arguments << QStringLiteral("--user-agent") << *userAgent;
    if (referer)
        arguments << QStringLiteral("--referer") << *referer;
    // A proxy with credentials stays off the command line, which other processes can read in the
    // process list; environment() passes it instead. Both use the same test, so a proxy goes
    // exactly one way.
    if (proxy && !proxyCarriesCredentials(*proxy))
        arguments << QStringLiteral("--proxy") << *proxy;
    if (quickJS)
        arguments << QStringLiteral("--js-runtimes") << QStringLiteral("quickjs:") + filePath(*quickJS);
    return arguments;
}

EnvironmentOverrides YtDlpClient::environment() const
{
    EnvironmentOverrides overrides;
    if (proxy && proxyCarriesCredentials(*proxy)) {
        // yt-dlp takes the proxy from these when it gets no --proxy, and so does its FFmpeg.
        for (const char *name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY"})
            overrides.insert(QString::fromLatin1(name), *proxy);
    }
    return overrides;
}

bool YtDlpClient::proxyCarriesCredentials(const QString &proxy)
{
    // Looks only for an @, so a user name without a password counts too.
    return proxy.contains(QLatin1Char('@'));
}

QStringList YtDlpClient::probeArguments(const QString &pageURL) const
{
    // --flat-playlist lists a playlist's entries without resolving each one, which keeps probing
    // quick. The -- ends the options, so an address that begins with a dash is not taken for one.
    return commonArguments() << QStringLiteral("-J") << QStringLiteral("--flat-playlist") << QStringLiteral("--skip-download")
                             << QStringLiteral("--") << pageURL;
}

QStringList YtDlpClient::streamArguments(const QString &pageURL, int maxHeight) const
{
    // -j only simulates by default, so this run prints the chosen formats and downloads nothing.
    return commonArguments() << QStringLiteral("-j") << QStringLiteral("-f") << StreamSource::formatSelector(maxHeight)
                             << QStringLiteral("--") << pageURL;
}

QStringList YtDlpClient::metadataArguments(const QString &pageURL) const
{
    // Unlike the probe, this has no --flat-playlist, so yt-dlp resolves the video in full.
    return commonArguments() << QStringLiteral("-J") << QStringLiteral("--skip-download") << QStringLiteral("--") << pageURL;
}

QStringList YtDlpClient::downloadArguments(const QString &pageURL, DownloadQuality quality,
                                           const std::optional<QString> &infoJSONFile, const QString &destination) const
{
    QStringList arguments = commonArguments();
    arguments << DownloadFormats::formatArguments(ffmpeg.has_value(), quality);
    // --print makes yt-dlp quiet, so --progress is needed to keep progress coming, and --newline
    // puts each report on its own line for the line handler. The bracketed tags set these lines
    // apart from other output. after_move reports the path once the file is in its final place.
    arguments << QStringLiteral("--newline") << QStringLiteral("--progress") << QStringLiteral("--progress-template")
              << QStringLiteral("download:[pelko] %(progress)j") << QStringLiteral("--print")
              << QStringLiteral("after_move:[pelko-file] %(filepath)s") << QStringLiteral("--print")
              << QStringLiteral("before_dl:[pelko-format] %(format_id)s") << QStringLiteral("--paths")
              << filePath(destination) << QStringLiteral("-o") << QStringLiteral("video.%(ext)s");
    // Converting the thumbnail needs FFmpeg, so no cover is requested without it. The thumbnail:
    // prefix limits this second -o to the cover and leaves the video's name as set above.
    if (ffmpeg)
        arguments << QStringLiteral("--write-thumbnail") << QStringLiteral("--convert-thumbnails") << QStringLiteral("jpg")
                  << QStringLiteral("-o") << QStringLiteral("thumbnail:cover.%(ext)s");
    // The saved JSON takes the place of the address, so pageURL goes unused in that case.
    if (infoJSONFile)
        arguments << QStringLiteral("--load-info-json") << filePath(*infoJSONFile);
    else
        arguments << QStringLiteral("--") << pageURL;
    return arguments;
}

QStringList YtDlpClient::subtitleArguments(const QString &pageURL, const QStringList &languageCodes,
                                           const QString &destination) const
{
    QStringList patterns;
    // yt-dlp reads each entry of --sub-langs as a regular expression. "en" becomes "^en$", which
    // does not match "en-US", and "a.b" becomes "^a\.b$". The leading ^ also keeps a code such as
    // "all" from being read as yt-dlp's keyword.
    for (const QString &code : languageCodes)
        patterns << QLatin1Char('^') + escapeRegex(code) + QLatin1Char('$');
    QStringList arguments = commonArguments();
    arguments << QStringLiteral("--skip-download") << QStringLiteral("--write-subs") << QStringLiteral("--sub-langs")
              << patterns.join(QLatin1Char(',')) << QStringLiteral("--sub-format") << QStringLiteral("srt/vtt/best")
              << QStringLiteral("--paths") << filePath(destination) << QStringLiteral("-o")
              << QStringLiteral("subtitle:platform.%(ext)s");
    // "best" may bring a format other than srt or vtt, the two that runSubtitles looks for; the
    // conversion turns it into srt.
    if (ffmpeg)
        arguments << QStringLiteral("--convert-subs") << QStringLiteral("srt");
    arguments << QStringLiteral("--") << pageURL;
    return arguments;
}

// Not a coroutine itself: a member coroutine would hold only a pointer to the client, whereas the
// copy passed here lives as long as the task. The operations below do the same.
Task<QList<FoundVideo>> YtDlpClient::probe(const QString &pageURL, CancelToken token) const
{
    return runProbe(*this, pageURL, std::move(token));
}

Task<StreamSource> YtDlpClient::stream(const QString &pageURL, int maxHeight, CancelToken token) const
{
    return runStream(*this, pageURL, maxHeight, std::move(token));
}

Task<VideoMetadata> YtDlpClient::metadata(const QString &pageURL, const std::optional<QString> &infoJSONFile,
                                          CancelToken token) const
{
    return runMetadata(*this, pageURL, infoJSONFile, std::move(token));
}

Task<QString> YtDlpClient::download(const QString &pageURL, DownloadQuality quality, const std::optional<QString> &infoJSONFile,
                                    const QString &destination, LaunchCallback onLaunch, ProgressCallback onProgress,
                                    CancelToken token) const
{
    return runDownload(*this, pageURL, quality, infoJSONFile, destination, std::move(onLaunch), std::move(onProgress),
                       std::move(token));
}

Task<QMap<QString, QString>> YtDlpClient::subtitles(const QString &pageURL, const QStringList &languageCodes,
                                                    const QString &destination, CancelToken token) const
{
    return runSubtitles(*this, pageURL, languageCodes, destination, std::move(token));
}

QString YtDlpClient::errorSummary(const QString &errorTail)
{
    // Of "WARNING: a", "ERROR: b" and "ERROR: c" the last two lines are kept. A tail without such
    // a line, as after a crash, is returned whole, so the error does not lose its text.
    QStringList kept;
    for (const QString &line : errorTail.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("ERROR:")))
            kept << line;
    }
    return kept.isEmpty() ? errorTail : kept.join(QLatin1Char('\n'));
}

} // namespace pelko
