/*
 * Builds the function that fetches a picture for a found video. Each call reads the proxy setting
 * and the cookie source afresh, then passes their values to a coroutine. That coroutine downloads
 * the thumbnail if the video has one, and otherwise has FFmpeg grab a frame, for which it needs a
 * referer, the tool and a web address. Whatever is missing ends in an empty result.
 */
#include "browser/PreviewLoader.h"

#include "online/BrowserCookies.h"
#include "platform/SystemProxy.h"
#include "process/ToolManager.h"

#include <QPointer>

namespace pelko {
namespace {

std::optional<QString> effectiveProxy(const QString &setting)
{
    // A setting of nothing but spaces counts as empty and falls back to the system's proxy.
    const QString trimmed = setting.trimmed();
    return trimmed.isEmpty() ? systemProxy() : std::optional<QString>(trimmed);
}

Task<VideoPreviewer::Result> loadPreview(QPointer<ToolManager> tools, std::optional<QString> proxy,
                                         QPointer<BrowserCookies> cookies, FoundVideo video, CancelToken token)
{
    if (video.thumbnail)
        co_return VideoPreviewer::Result{co_await VideoPreviewer::fetchImage(*video.thumbnail, proxy), std::nullopt};
    if (!video.referer || !tools)
        co_return VideoPreviewer::Result{};
    QString ffmpeg;
    try {
        ffmpeg = tools->executablePath(ExternalTool::FFmpeg);
    } catch (const std::exception &) {
        co_return VideoPreviewer::Result{};
    }
    const QUrl address(video.url, QUrl::StrictMode);
    if (!VideoPreviewer::isWebAddress(address))
        co_return VideoPreviewer::Result{};
    std::optional<QString> cookie;
    QString userAgent;
    // The user agent is read before the wait, because the cookie object may be gone once the
    // coroutine resumes; nothing touches it afterwards.
    if (cookies) {
        userAgent = cookies->userAgent();
        cookie = co_await cookies->cookieHeader(address);
    }
    co_return co_await VideoPreviewer::preview(video.url, video.referer, cookie, userAgent, proxy, ffmpeg, token);
}

} // namespace

BrowserModelServices::PreviewLoader makePreviewLoader(ToolManager &tools, std::function<QString()> proxySetting,
                                                      std::function<BrowserCookies *()> cookies)
{
    QPointer<ToolManager> manager(&tools);
    // The settings are read here, before the coroutine starts, so it holds only its own arguments
    // and does not depend on this closure staying alive.
    return [manager, proxySetting = std::move(proxySetting), cookies = std::move(cookies)](FoundVideo video, CancelToken token) {
        return loadPreview(manager, effectiveProxy(proxySetting ? proxySetting() : QString()), cookies ? cookies() : nullptr,
                           std::move(video), std::move(token));
    };
}

} // namespace pelko
