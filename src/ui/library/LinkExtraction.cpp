/*
 * Finds the web links in free text and decides where they go. parseLinks() cuts the text into
 * links, shouldOpenInBrowser() judges one link by its file suffix and site, and route() combines
 * the two into a destination. Nothing is kept between calls except two constant sets built on
 * first use.
 */
#include "LinkExtraction.h"

#include "online/SiteClassification.h"

#include <QFileInfo>
#include <QSet>

namespace pelko::LinkExtraction {

namespace {

const QSet<QString> &mediaFileExtensions()
{
    static const QSet<QString> extensions = {
        "mp4", "m4v", "mov", "webm", "mkv", "avi", "flv", "ts", "m3u8",
        "mpd", "mp3", "m4a", "aac", "wav", "flac", "ogg", "opus",
    };
    return extensions;
}

// Base domains of the sites whose page links the downloader takes directly.
const QSet<QString> &directSiteDomains()
{
    static const QSet<QString> domains = {
        "youtube.com",  "youtu.be",      "bilibili.com", "b23.tv",       "vimeo.com",     "tiktok.com",
        "instagram.com", "x.com",        "twitter.com",  "facebook.com", "fb.watch",      "threads.net",
        "reddit.com",   "twitch.tv",     "dailymotion.com", "soundcloud.com", "bandcamp.com", "mixcloud.com",
        "ted.com",      "archive.org",   "rumble.com",   "kick.com",     "odysee.com",    "bitchute.com",
        "streamable.com", "loom.com",    "imgur.com",    "pinterest.com", "linkedin.com", "bsky.app",
        "vk.com",       "ok.ru",         "rutube.ru",    "nicovideo.jp", "abema.tv",      "tver.jp",
        "douyin.com",   "weibo.com",     "xiaohongshu.com", "xhslink.com", "acfun.cn",    "ixigua.com",
        "youku.com",    "zhihu.com",     "kuaishou.com",
    };
    return domains;
}

// Full-width and CJK punctuation that ends a link written inside Chinese text.
bool endsLink(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x3000 && u <= 0x303F) // CJK symbols and punctuation: 、。「」『』【】〈〉《》…
        return true;
    if (u >= 0xFF01 && u <= 0xFF0F) // ！＂＃＄％＆＇（）＊＋，－．／
        return true;
    if (u >= 0xFF1A && u <= 0xFF20) // ：；＜＝＞？＠
        return true;
    if (u >= 0xFF3B && u <= 0xFF40) // ［＼］＾＿｀
        return true;
    if (u >= 0xFF5B && u <= 0xFF65) // ｛｜｝～ and the half-width CJK marks
        return true;
    return u == 0x2026 || u == 0x2014 || u == 0x201C || u == 0x201D || u == 0x2018 || u == 0x2019; // … — “ ” ‘ ’
}

} // namespace

QStringList parseLinks(const QString &text)
{
    QStringList links;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        while (i < n && text.at(i).isSpace())
            ++i;
        const qsizetype start = i;
        while (i < n && !text.at(i).isSpace())
            ++i;
        QStringView piece = QStringView(text).mid(start, i - start);
        if (!piece.startsWith(QLatin1String("http://")) && !piece.startsWith(QLatin1String("https://")))
            continue;
        qsizetype end = 0;
        while (end < piece.size() && !endsLink(piece.at(end)))
            ++end;
        const QString link = piece.left(end).toString();
        // A scheme with no host ("https://", "http:///x") leads nowhere.
        if (!QUrl(link).host().isEmpty())
            links << link;
    }
    return links;
}

bool shouldOpenInBrowser(const QString &link)
{
    // Strict parsing refuses malformed links that the tolerant QUrl in parseLinks() lets through;
    // those count as downloads.
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.isEmpty())
        return false;
    // The suffix comes from the path alone, so "/v/clip.MP4?t=5" gives "mp4" and the query cannot
    // hide it.
    if (mediaFileExtensions().contains(QFileInfo(url.path()).suffix().toLower()))
        return false;
    // Tested before the site list, so a protected service goes to the browser whatever that list
    // holds.
    if (SiteClassification::videoPageKind(url) == VideoPageKind::ProtectedService)
        return true;
    return !directSiteDomains().contains(SiteClassification::baseDomain(host));
}

Route route(const QString &text)
{
    const QStringList links = parseLinks(text);
    // The browser takes a single URL, so two or more links go to the download dialog together,
    // even when each alone would open in the browser.
    if (links.size() == 1 && shouldOpenInBrowser(links.first()))
        return {Route::Kind::browser, QUrl(links.first()), {}};
    if (links.isEmpty())
        return {};
    return {Route::Kind::download, {}, links};
}

} // namespace pelko::LinkExtraction
