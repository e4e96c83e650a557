/*
 * Asks yt-dlp which videos a page holds, using the browser's cookies for that page. The outcomes
 * differ on purpose: when the probe cannot be set up, the page itself is returned as the one
 * candidate, but when yt-dlp runs and fails, the list is empty. A cancellation is passed on as an
 * exception. The tools and cookies are held by guarded pointers, because either object may
 * disappear while the coroutine is suspended.
 */
#include "browser/YtDlpPageProbe.h"

#include "common/Logging.h"
#include "online/BrowserCookies.h"
#include "online/YtDlpClient.h"
#include "platform/TemporaryWorkFolder.h"
#include "process/ToolManager.h"

#include <QPointer>

#include <memory>

namespace pelko {
namespace {

Task<QList<FoundVideo>> probePage(QPointer<ToolManager> tools, QString proxySetting, QPointer<BrowserCookies> cookies,
                                  QUrl page, CancelToken token)
{
    const QList<FoundVideo> pageAlone{BrowserDetection::unprobedPage(page)};
    if (!tools)
        co_return pageAlone;
    // Turns a missing manager or a failed lookup into an empty value, so callers need not catch
    // anything. The pointer is tested on each call.
    const YtDlpClient::ToolLocator locate = [tools](ExternalTool tool) -> std::optional<QString> {
        try {
            return tools ? std::optional<QString>(tools->executablePath(tool)) : std::nullopt;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    };
    // Checked first, so that no work folder is created when yt-dlp is absent.
    if (!locate(ExternalTool::YtDlp))
        co_return pageAlone;
    YtDlpClient client;
    std::unique_ptr<TemporaryWorkFolder> folder;
    try {
        // The proxy setting is handed over as it was given; unlike the preview loader, this code
        // does not resolve an empty one itself.
        client = YtDlpClient::fromTools(locate, CookieBrowser::None, proxySetting);
        folder = std::make_unique<TemporaryWorkFolder>();
    } catch (const std::exception &error) {
        qCInfo(lcBrowser).noquote() << "the page is offered without a probe:" << errorDetail(error);
        co_return pageAlone;
    }
    const QString address = page.toString(QUrl::FullyEncoded);
    if (cookies) {
        // The cookie file is placed in the work folder, which therefore has to outlive the probe
        // below.
        const std::optional<QString> file = co_await cookies->cookieFile(address, CookieBrowser::None, folder->path());
        // The cookie object is tested again because it may have gone during the wait. File and
        // user agent are set together or not at all.
        if (file && cookies)
            client = client.withCookieFile(*file, cookies->userAgent());
    }
    try {
        co_return co_await client.probe(address, token);
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        qCInfo(lcBrowser).noquote() << "yt-dlp found nothing on the page:" << errorDetail(error);
    }
    co_return QList<FoundVideo>();
}

} // namespace

BrowserModel::PageProbe makeYtDlpPageProbe(ToolManager &tools, std::function<QString()> proxySetting,
                                           std::function<BrowserCookies *()> cookies)
{
    QPointer<ToolManager> manager(&tools);
    return [manager, proxySetting = std::move(proxySetting), cookies = std::move(cookies)](QUrl page, CancelToken token) {
        return probePage(manager, proxySetting ? proxySetting() : QString(), cookies ? cookies() : nullptr,
                         std::move(page), std::move(token));
    };
}

} // namespace pelko
