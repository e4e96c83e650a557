/*
 * Checks the rules that turn the browser's state into what its toolbar, error view and download
 * menu show. Page state and detection become one Offer, from which the notice, its symbol and the
 * button's title follow; the videos are then handed on with a referer and, for a single video, the
 * page's address and title. The menu test drives a real DownloadMenuModel and collects its picks
 * through a callback. No web page is loaded.
 */
#include "BrowserErrorText.h"
#include "BrowserToolbarRules.h"
#include "browser/LoadFailure.h"
#include "DownloadMenuModel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pelko;
using namespace pelko::BrowserToolbarRules;

namespace {

// Title and duration are left as FoundVideo sets them up, so videos made here count as untitled
// and without a length in the menu test.
FoundVideo video(const QString &url, std::optional<QString> referer = std::nullopt)
{
    FoundVideo found;
    found.url = url;
    found.referer = std::move(referer);
    return found;
}

TEST(BrowserToolbarAddress, ShowsTheShortFormOfTheAddress)
{
    struct Case {
        const char *url;
        const char *shown;
    };
    for (const Case &c : {Case{"https://www.example.com/", "example.com"}, Case{"https://example.com/a/", "example.com/a/"},
                          Case{"https://example.com/?q=1", "example.com/?q=1"}, Case{"http://www.example.com/x", "example.com/x"},
                          Case{"https://wwwexample.com/", "wwwexample.com"}, Case{"about:blank", "about:blank"}})
        EXPECT_EQ(displayText(QUrl(c.url)), QString::fromUtf8(c.shown)) << c.url;
    EXPECT_EQ(displayText(std::nullopt), QString());
}

TEST(BrowserToolbarOffer, FollowsThePageAndTheDetection)
{
    const QUrl watch("https://www.youtube.com/watch?v=abc");
    const QUrl blog("https://blog.test/post");
    const auto found = [](int n) {
        QList<FoundVideo> videos;
        for (int i = 0; i < n; ++i)
            videos << video(QString("https://cdn.test/%1.m3u8").arg(i));
        return BrowserDetection::found(videos);
    };
    // Each of these gives the same mark to whatever video it is asked about, so a case's mark does
    // not depend on which video the rule looks up.
    const auto never = [](const FoundVideo &) { return DownloadMark::None; };
    const auto always = [](const FoundVideo &) { return DownloadMark::Started; };
    const auto failed = [](const FoundVideo &) { return DownloadMark::Failed; };
    const auto kept = [](const FoundVideo &) { return DownloadMark::InLibrary; };
    struct Case {
        const char *name;
        PageState state;
        std::function<DownloadMark(const FoundVideo &)> started;
        Offer offer;
    };
    // The start page and a failed page offer nothing, even with videos found. While a page loads,
    // idle and none both read as searching, because a video may still come. With one video its
    // mark decides first; unmarked, it is One on a known video page and Several elsewhere. With
    // two videos the offer is Several whatever their marks, since the menu has to tell them apart.
    const QList<Case> cases{
        {"start page", {true, false, false, std::nullopt, found(1)}, never, Offer::Nothing},
        {"failed page", {false, true, false, blog, found(2)}, never, Offer::Nothing},
        {"still loading, the video found so far", {false, false, true, watch, found(1)}, never, Offer::One},
        {"still loading, not yet looked at", {false, false, true, blog, BrowserDetection::idle()}, never, Offer::Searching},
        {"still loading, nothing so far", {false, false, true, blog, BrowserDetection::of(BrowserDetection::Kind::None)}, never,
         Offer::Searching},
        {"still loading, protected", {false, false, true, blog, BrowserDetection::of(BrowserDetection::Kind::Protected)}, never,
         Offer::Protected},
        {"idle", {false, false, false, blog, BrowserDetection::idle()}, never, Offer::Nothing},
        {"searching", {false, false, false, blog, BrowserDetection::of(BrowserDetection::Kind::Searching)}, never, Offer::Searching},
        {"none", {false, false, false, blog, BrowserDetection::of(BrowserDetection::Kind::None)}, never, Offer::NoVideo},
        {"protected", {false, false, false, blog, BrowserDetection::of(BrowserDetection::Kind::Protected)}, never, Offer::Protected},
        {"one on a video page", {false, false, false, watch, found(1)}, never, Offer::One},
        {"one on another page", {false, false, false, blog, found(1)}, never, Offer::Several},
        {"one already downloading", {false, false, false, watch, found(1)}, always, Offer::Started},
        {"two, one downloading", {false, false, false, watch, found(2)}, always, Offer::Several},
        {"one whose download failed", {false, false, false, watch, found(1)}, failed, Offer::Failed},
        {"one already in the library", {false, false, false, watch, found(1)}, kept, Offer::InLibrary},
        {"one already in the library, found on another page", {false, false, false, blog, found(1)}, kept, Offer::InLibrary},
        {"two, one in the library", {false, false, false, watch, found(2)}, kept, Offer::Several},
    };
    for (const Case &c : cases)
        EXPECT_EQ(offer(c.state, c.started), c.offer) << c.name;
    EXPECT_EQ(notice(Offer::Searching), QString::fromUtf8("正在找视频…"));
    EXPECT_EQ(notice(Offer::One), QString());
    for (const auto &[shown, symbol] : {std::pair{Offer::Started, "checkmark"}, std::pair{Offer::Protected, "exclamationmark.triangle"},
                                        std::pair{Offer::Searching, ""}, std::pair{Offer::Several, ""}})
        EXPECT_EQ(noticeSymbol(shown), QString::fromLatin1(symbol)) << rawValue(shown).toStdString();
    // The count joins the title from two videos on. A lone video on an ordinary page also has the
    // offer Several, and its title stays without a number.
    EXPECT_EQ(offerTitle(Offer::Several, 2), QString::fromUtf8("下载视频 · 2"));
    EXPECT_EQ(offerTitle(Offer::Several, 1), QString::fromUtf8("下载视频"));
    EXPECT_EQ(offerTitle(Offer::Started, 1), QString::fromUtf8("在资料库中查看"));
    EXPECT_EQ(offerTitle(Offer::Failed, 1), QString::fromUtf8("在资料库中查看"));
    EXPECT_EQ(offerTitle(Offer::InLibrary, 1), QString::fromUtf8("打开"));
    EXPECT_EQ(notice(Offer::Failed), QString::fromUtf8("下载失败"));
    EXPECT_EQ(noticeSymbol(Offer::Failed), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(notice(Offer::InLibrary), QString::fromUtf8("已在资料库中"));
}

TEST(BrowserErrorView, ACrashedPageStoppedWorkingAnUntrustedSiteIsNamedAndEveryOtherFailureIsTheNetworks)
{
    struct Case {
        int code;
        const char *symbol;
        const char *title;
        const char *action;
    };
    for (const Case &c : {Case{LoadFailure::renderProcessGone, "exclamationmark.triangle", "这个网页停止运行了", "重新载入"},
                          Case{-1004, "wifi.slash", "打不开这个网页", "重试"}, Case{-1200, "wifi.slash", "打不开这个网页", "重试"},
                          Case{-1005, "wifi.slash", "打不开这个网页", "重试"},
                          Case{LoadFailure::untrustedCertificate, "shield.slash", "这个网站的安全证书不受信任", "重试"}}) {
        const BrowserErrorText text = BrowserErrorText::of(c.code, QUrl("https://secure.test:8443/login"));
        EXPECT_EQ(text.symbol, QString::fromLatin1(c.symbol)) << c.code;
        EXPECT_EQ(text.title, QString::fromUtf8(c.title)) << c.code;
        EXPECT_EQ(text.action, QString::fromUtf8(c.action)) << c.code;
        // The hint may speak of the network only when the code is neither of the two special ones,
        // so a crash or a bad certificate is not blamed on the connection.
        const bool network = c.code != LoadFailure::renderProcessGone && c.code != LoadFailure::untrustedCertificate;
        EXPECT_EQ(text.hint.contains(QString::fromUtf8("网络")), network) << c.code;
        EXPECT_EQ(text.hint.contains("secure.test"), c.code == LoadFailure::untrustedCertificate) << "the host is named";
    }
    EXPECT_FALSE(LoadFailure::browserCode(-100) == LoadFailure::renderProcessGone) << "no closed connection reads as a crash";
}

TEST(BrowserToolbarHandOff, TheFirstVideosRefererElseThePage)
{
    const QUrl page("https://site.test/watch?x=1");
    // The first video has no referer of its own, so the page's address is used although the second
    // video has one. The order of the addresses is kept.
    const auto handed = handOff(page, {video("https://cdn.test/a.m3u8"), video("https://cdn.test/b.m3u8", "https://frame.test/")});
    ASSERT_TRUE(handed);
    EXPECT_EQ(handed->urls, (QStringList{"https://cdn.test/a.m3u8", "https://cdn.test/b.m3u8"}));
    EXPECT_EQ(handed->referer, "https://site.test/watch?x=1");
    EXPECT_EQ(handOff(page, {video("https://cdn.test/b.m3u8", "https://frame.test/")})->referer, "https://frame.test/");
    // Without a page or without videos there is nothing to hand over, and the result is empty.
    EXPECT_FALSE(handOff(std::nullopt, {video("https://cdn.test/a.m3u8")}));
    EXPECT_FALSE(handOff(page, {}));
}

// One video goes with the page shown, whose film it becomes; several keep their own names.
TEST(BrowserToolbarHandOff, OneVideoCarriesThePagesAddressAndTitle)
{
    const QUrl page("https://site.test/walk");
    // The title is trimmed at both ends: " 江边散步\n" becomes "江边散步". A title of blanks alone, as
    // checked below, counts as no title and not as an empty one.
    const auto one = handOff(page, {video("https://cdn.test/river.mp4", "https://frame.test/")}, " 江边散步\n");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->pageURL, std::optional<QString>("https://site.test/walk"));
    EXPECT_EQ(one->pageTitle, std::optional<QString>("江边散步"));
    EXPECT_EQ(one->referer, "https://frame.test/");
    EXPECT_EQ(handOff(page, {video("https://cdn.test/river.mp4")}, "  ")->pageTitle, std::nullopt);
    const auto several = handOff(page, {video("https://cdn.test/a.mp4"), video("https://cdn.test/b.mp4")}, "江边散步");
    ASSERT_TRUE(several);
    EXPECT_EQ(several->pageURL, std::nullopt);
    EXPECT_EQ(several->pageTitle, std::nullopt);
}

TEST(DownloadMenuDuration, RoundsHalvesUpAndShowsHoursOnlyWhenThereAreAny)
{
    struct Case {
        double seconds;
        const char *text;
    };
    // The seconds are rounded before they are split into units: 59.5 becomes 60 and reads 1:00,
    // not 0:60. 3725 is 3600 + 2 × 60 + 5, so with an hour present the minutes are padded to two
    // digits: 1:02:05.
    for (const Case &c : {Case{59.4, "0:59"}, Case{59.5, "1:00"}, Case{754, "12:34"}, Case{3600, "1:00:00"},
                          Case{3725, "1:02:05"}, Case{0, "0:00"}})
        EXPECT_EQ(durationText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    // Values that are no length give no text at all, which differs from a real zero shown as 0:00.
    EXPECT_FALSE(durationText(std::nan("")));
    EXPECT_FALSE(durationText(-1));
    EXPECT_FALSE(durationText(INFINITY));
}

TEST(DownloadMenuRows, NumberUntitledVideosAndPickInRange)
{
    DownloadMenuModel menu;
    FoundVideo titled = video("https://cdn.test/a.m3u8");
    titled.title = QString::fromUtf8("片头");
    titled.duration = 61;
    QList<QList<FoundVideo>> picks;
    // The callback adds one entry per choice, so the size of `picks` tells how often the menu has
    // handed something over.
    menu.show({titled, video("https://cdn.test/b.m3u8")}, [&](const QList<FoundVideo> &picked) { picks << picked; });
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(menu.header(), QString::fromUtf8("这一页有 2 个视频"));
    EXPECT_EQ(menu.allText(), QString::fromUtf8("全部下载（2 个）"));
    EXPECT_TRUE(menu.offersAll());
    EXPECT_EQ(menu.data(menu.index(0), DownloadMenuModel::TitleRole).toString(), QString::fromUtf8("片头"));
    EXPECT_EQ(menu.data(menu.index(0), DownloadMenuModel::DurationRole).toString(), "1:01");
    // The number is the row's place counted from one, not a count of untitled videos: the second
    // row is "视频 2" although it is the first without a title.
    EXPECT_EQ(menu.data(menu.index(1), DownloadMenuModel::TitleRole).toString(), QString::fromUtf8("视频 2"));
    EXPECT_EQ(menu.data(menu.index(1), DownloadMenuModel::DurationRole).toString(), QString());
    EXPECT_TRUE(menu.data(menu.index(1), DownloadMenuModel::IsLoadingRole).toBool()) << "no preview yet";
    // The menu has rows 0 and 1; an index past them is ignored and the callback is not run.
    menu.pick(5);
    EXPECT_TRUE(picks.isEmpty());
    menu.pick(1);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks[0], QList<FoundVideo>{video("https://cdn.test/b.m3u8")});
    EXPECT_FALSE(menu.isVisible());
    // The menu was hidden by the pick before, yet it still holds its videos and callback, so this
    // call adds a second entry with both.
    menu.pickAll();
    EXPECT_EQ(picks[1].size(), 2);

    menu.show({titled}, {});
    EXPECT_FALSE(menu.offersAll()) << "one video: no entry for all";
    EXPECT_EQ(menu.header(), QString::fromUtf8("这一页有 1 个视频"));
}

} // namespace
