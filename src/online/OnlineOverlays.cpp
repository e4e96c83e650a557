/*
 * Chooses the words and controls laid over an online film by fixed priority. In notice a download
 * outranks the rest; after it the player goes by the stream's status, while the other places go by
 * the removed flag. In the player, loading speaks for the connecting, reconnecting and live
 * states, for which the status switch leaves the notice empty. Both build a fresh value from their
 * arguments and keep no state.
 */
#include "online/OnlineOverlays.h"

#include "common/TextFormat.h"

#include <QCoreApplication>

namespace pelko::OnlineOverlays {
namespace {

// A free function has no class to take a translation context from, so the context is named here
// and must match the one in the translation files.
QString tr(const char *text)
{
    return QCoreApplication::translate("Player", text);
}

} // namespace

Notice notice(Place place, std::optional<OnlineStream::Status> stream, bool removed, const QString &siteName,
              CookieBrowser cookieBrowser, bool downloading)
{
    using Status = OnlineStream::Status;
    Notice shown;
    // Tested before place and status, so while a download is queued or runs its plate also
    // replaces a failure or removal notice.
    if (downloading) {
        shown.kind = Notice::Kind::DownloadPlate;
        shown.title = tr("正在下载视频");
        return shown;
    }
    auto plate = [&](QString title, QString detail) {
        shown.kind = Notice::Kind::Plate;
        shown.title = std::move(title);
        shown.detail = std::move(detail);
    };
    if (place == Place::Player) {
        // A player notice asked for without a status is treated as connecting and stays empty.
        switch (stream.value_or(Status::Connecting)) {
        case Status::Unavailable:
            plate(tr("视频已下架"), tr("%1上已删除或设为私享 · 声音和字幕还在").arg(siteName));
            break;
        case Status::NeedsSignIn:
            // With no browser chosen, picking one is the only step offered. Once one is chosen the
            // menu stays, to switch browsers, and a retry joins it for after the user has signed
            // in there.
            if (cookieBrowser == CookieBrowser::None) {
                plate(tr("需要登录"), tr("选一个登录过 %1 的浏览器 · 先放声音").arg(siteName));
                shown.browserMenu = shown.browserMenuTitled = true;
            } else {
                plate(tr("仍需登录"), tr("在 %1 中登录 %2 后重试").arg(cookieBrowserDisplayName(cookieBrowser), siteName));
                shown.browserMenu = shown.primaryRetry = true;
            }
            break;
        case Status::Offline:
            plate(tr("没有网络连接"), tr("先放声音 · 联网后接着放画面"));
            shown.quietRetry = true;
            break;
        case Status::Failed:
            plate(tr("画面没能加载"), tr("先放声音 · 可以重试或下载视频"));
            shown.quietRetry = true;
            break;
        case Status::Connecting:
        case Status::Reconnecting:
        case Status::Live:
            break;
        }
        return shown;
    }
    if (removed) {
        plate(tr("视频已下架"), place == Place::Studio ? tr("%1上已删除或设为私享 · 声音和字幕还在").arg(siteName)
                                                    : tr("%1上已删除或设为私享").arg(siteName));
        return shown;
    }
    // Print has no hint of its own, so a film that is not removed leaves its notice empty.
    if (place == Place::Studio) {
        plate(tr("剪辑用的是声音"), tr("导出带画面的片段前，先下载视频"));
        shown.downloadVideo = true;
    }
    return shown;
}

Loading loading(OnlineStream::Status status, bool buffering, const QString &siteName, double currentTime)
{
    using Status = OnlineStream::Status;
    switch (status) {
    case Status::Connecting:
        return {Loading::Kind::Card, tr("正在连接 %1").arg(siteName), tr("读取播放地址，通常 2–3 秒")};
    case Status::Reconnecting:
        return {Loading::Kind::Card, tr("重新连接 %1").arg(siteName),
                tr("播放地址过期了，从 %1 接着放").arg(formatPlaybackTime(currentTime))};
    case Status::Live:
        // Buffering counts only on a live stream; while connecting or reconnecting the card is
        // shown whatever its value.
        return buffering ? Loading{Loading::Kind::Spinner, {}, {}} : Loading{};
    default:
        return {};
    }
}

QString videoFetchDetail(const std::optional<QString> &qualityTitle, const QString &detailText, const QString &statusText)
{
    // The status text is used only beside a quality: "1080p" with an empty detail and the status
    // "Queued" gives "1080p · Queued", but without a quality an empty detail stays empty.
    if (!qualityTitle)
        return detailText;
    return *qualityTitle + QStringLiteral(" · ") + (detailText.isEmpty() ? statusText : detailText);
}

} // namespace pelko::OnlineOverlays
