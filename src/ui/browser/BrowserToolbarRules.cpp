/*
 * Turns what is known of a page into one offer, and that offer into the words and symbol the
 * toolbar shows. offer() settles the case first; notice(), noticeSymbol() and offerTitle() then
 * each map its result on their own, so a new Offer value falls into their defaults until it is
 * given a case. displayText() and handOff() work on the page's address and the chosen videos
 * instead. Nothing is stored between calls: results follow from the arguments, the mark function
 * and the installed translation.
 */
#include "BrowserToolbarRules.h"

#include "online/SiteClassification.h"

#include <QCoreApplication>

namespace pelko::BrowserToolbarRules {
namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("Browser", source);
}

} // namespace

Offer offer(const PageState &state, const std::function<DownloadMark(const FoundVideo &)> &mark)
{
    // Checked before the detection, so that videos found earlier are not offered over the start
    // page or a failed load.
    if (state.isShowingStart || state.hasFailed)
        return Offer::Nothing;
    switch (state.detection.kind) {
    case BrowserDetection::Kind::Idle:
        return state.isLoading ? Offer::Searching : Offer::Nothing;
    case BrowserDetection::Kind::Searching:
        return Offer::Searching;
    case BrowserDetection::Kind::None:
        // The rest of a page still arriving may hold the video.
        return state.isLoading ? Offer::Searching : Offer::NoVideo;
    case BrowserDetection::Kind::Protected:
        return Offer::Protected;
    case BrowserDetection::Kind::Found:
        break;
    }
    const QList<FoundVideo> &videos = state.detection.videos;
    // An empty list also ends here, which keeps videos.first() below from being reached without an
    // element.
    if (videos.size() != 1)
        return Offer::Several;
    // The mark counts for a lone video. Without a mark function the video is treated as new.
    switch (mark ? mark(videos.first()) : DownloadMark::None) {
    case DownloadMark::Started:
        return Offer::Started;
    case DownloadMark::Failed:
        return Offer::Failed;
    case DownloadMark::InLibrary:
        return Offer::InLibrary;
    case DownloadMark::None:
        break;
    }
    // A lone video on a page not classed as a video page, or without an address, is still offered
    // as a choice.
    if (!state.url || SiteClassification::videoPageKind(*state.url) != VideoPageKind::VideoPage)
        return Offer::Several;
    return Offer::One;
}

QString notice(Offer offer)
{
    switch (offer) {
    case Offer::Searching:
        return text("正在找视频…");
    case Offer::NoVideo:
        return text("这一页没有视频");
    case Offer::Protected:
        return text("有版权保护，下载不了");
    case Offer::Started:
        return text("已开始下载");
    case Offer::Failed:
        return text("下载失败");
    case Offer::InLibrary:
        return text("已在资料库中");
    default:
        return {};
    }
}

QString refusedDownloadNotice(const QString &fileName)
{
    if (fileName.isEmpty())
        return {};
    return text("这里的浏览器只保存视频，没有下载“%1”").arg(fileName);
}

QString noticeSymbol(Offer offer)
{
    switch (offer) {
    case Offer::Protected:
    case Offer::Failed:
        return QStringLiteral("exclamationmark.triangle");
    case Offer::Started:
        return QStringLiteral("checkmark");
    default:
        return {};
    }
}

QString offerTitle(Offer offer, int videoCount)
{
    if (offer == Offer::Started || offer == Offer::Failed)
        return text("在资料库中查看");
    if (offer == Offer::InLibrary)
        return text("打开");
    // The placeholder is not one QString::arg() knows, so it is replaced by hand: 3 videos end in
    // "· 3". Several with one video takes the plain title below.
    if (offer == Offer::Several && videoCount != 1)
        return text("下载视频 · %lld").replace(QStringLiteral("%lld"), QString::number(videoCount));
    return text("下载视频");
}

QString displayText(const std::optional<QUrl> &url)
{
    if (!url || url->isEmpty())
        return {};
    QString shown = url->toString(QUrl::FullyEncoded);
    for (const QLatin1String prefix : {QLatin1String("https://"), QLatin1String("http://")}) {
        if (shown.startsWith(prefix)) {
            shown.remove(0, prefix.size());
            // One scheme at most is removed, so the rest of the address stays as it is.
            break;
        }
    }
    if (shown.startsWith(QLatin1String("www.")))
        shown.remove(0, 4);
    // The slash goes when it is the whole path; a path such as "/film/" keeps its own, and so does
    // an address with a query.
    if (shown.endsWith(QLatin1Char('/')) && url->path(QUrl::FullyEncoded) == QLatin1String("/") && !url->hasQuery())
        shown.chop(1);
    return shown;
}

std::optional<DownloadHandOff> handOff(const std::optional<QUrl> &page, const QList<FoundVideo> &videos,
                                       const QString &pageTitle)
{
    if (!page || page->isEmpty() || videos.isEmpty())
        return std::nullopt;
    DownloadHandOff handOff;
    for (const FoundVideo &video : videos)
        handOff.urls.append(video.url);
    // One referer serves the whole batch, even when later videos carry different ones.
    handOff.referer = videos.first().referer.value_or(page->toString(QUrl::FullyEncoded));
    if (videos.size() == 1) {
        handOff.pageURL = page->toString(QUrl::FullyEncoded);
        if (!pageTitle.trimmed().isEmpty())
            handOff.pageTitle = pageTitle.trimmed();
    }
    return handOff;
}

} // namespace pelko::BrowserToolbarRules
