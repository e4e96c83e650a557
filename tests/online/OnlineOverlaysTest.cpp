#include "online/OnlineOverlays.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::OnlineOverlays;
using Status = OnlineStream::Status;

namespace {

struct NoticeCase {
    const char *name;
    Place place;
    std::optional<Status> status;
    bool removed;
    const char *site;
    CookieBrowser browser;
    bool downloading;
    Notice expected;
};
class OnlineNoticeTable : public ::testing::TestWithParam<NoticeCase> {};

Notice plate(const char *title, const char *detail)
{
    Notice notice;
    notice.kind = Notice::Kind::Plate;
    notice.title = QString::fromUtf8(title);
    notice.detail = QString::fromUtf8(detail);
    return notice;
}

Notice with(Notice notice, bool menu, bool titled, bool primary, bool quiet, bool download)
{
    notice.browserMenu = menu;
    notice.browserMenuTitled = titled;
    notice.primaryRetry = primary;
    notice.quietRetry = quiet;
    notice.downloadVideo = download;
    return notice;
}

TEST_P(OnlineNoticeTable, ShowsWhatTheStreamAndTheFilmCallFor)
{
    const NoticeCase &c = GetParam();
    EXPECT_EQ(notice(c.place, c.status, c.removed, QString::fromUtf8(c.site), c.browser, c.downloading), c.expected) << c.name;
}

const Notice downloadPlate{Notice::Kind::DownloadPlate, QString::fromUtf8("正在下载视频"), {}};
INSTANTIATE_TEST_SUITE_P(Places, OnlineNoticeTable, ::testing::Values(
    NoticeCase{"download beats a failure", Place::Player, Status::Failed, false, "YouTube", CookieBrowser::None, true, downloadPlate},
    NoticeCase{"download beats sign-in", Place::Player, Status::NeedsSignIn, false, "YouTube", CookieBrowser::Chrome, true, downloadPlate},
    NoticeCase{"removed in the player", Place::Player, Status::Unavailable, true, "YouTube", CookieBrowser::None, false,
               plate("视频已下架", "YouTube上已删除或设为私享 · 声音和字幕还在")},
    NoticeCase{"sign-in without browser", Place::Player, Status::NeedsSignIn, false, "B 站", CookieBrowser::None, false,
               with(plate("需要登录", "选一个登录过 B 站 的浏览器 · 先放声音"), true, true, false, false, false)},
    NoticeCase{"sign-in with chrome", Place::Player, Status::NeedsSignIn, false, "B 站", CookieBrowser::Chrome, false,
               with(plate("仍需登录", "在 Chrome 中登录 B 站 后重试"), true, false, true, false, false)},
    NoticeCase{"offline", Place::Player, Status::Offline, false, "X", CookieBrowser::None, false,
               with(plate("没有网络连接", "先放声音 · 联网后接着放画面"), false, false, false, true, false)},
    NoticeCase{"failed", Place::Player, Status::Failed, false, "X", CookieBrowser::None, false,
               with(plate("画面没能加载", "先放声音 · 可以重试或下载视频"), false, false, false, true, false)},
    NoticeCase{"live", Place::Player, Status::Live, false, "X", CookieBrowser::None, false, Notice{}},
    NoticeCase{"removed in the studio", Place::Studio, std::nullopt, true, "YouTube", CookieBrowser::None, false,
               plate("视频已下架", "YouTube上已删除或设为私享 · 声音和字幕还在")},
    NoticeCase{"removed on the card", Place::Print, std::nullopt, true, "YouTube", CookieBrowser::None, false,
               plate("视频已下架", "YouTube上已删除或设为私享")},
    NoticeCase{"studio uses the sound", Place::Studio, std::nullopt, false, "YouTube", CookieBrowser::None, false,
               with(plate("剪辑用的是声音", "导出带画面的片段前，先下载视频"), false, false, false, false, true)},
    NoticeCase{"card without issue", Place::Print, std::nullopt, false, "YouTube", CookieBrowser::None, false, Notice{}}));

TEST(OnlineLoading, CardsWhileConnectingAndASpinnerWhileALiveStreamBuffers)
{
    EXPECT_EQ(loading(Status::Connecting, false, "B 站", 0),
              (Loading{Loading::Kind::Card, QString::fromUtf8("正在连接 B 站"), QString::fromUtf8("读取播放地址，通常 2–3 秒")}));
    EXPECT_EQ(loading(Status::Reconnecting, false, "YouTube", 75.6).detail, QString::fromUtf8("播放地址过期了，从 1:16 接着放"));
    EXPECT_EQ(loading(Status::Reconnecting, false, "YouTube", 3725).detail, QString::fromUtf8("播放地址过期了，从 1:02:05 接着放"));
    EXPECT_EQ(loading(Status::Live, true, "X", 0).kind, Loading::Kind::Spinner);
    EXPECT_EQ(loading(Status::Live, false, "X", 0).kind, Loading::Kind::Nothing);
    EXPECT_EQ(loading(Status::Failed, true, "X", 0).kind, Loading::Kind::Nothing);
    EXPECT_EQ(videoFetchDetail(QString("1080p"), "", "排队中"), QString::fromUtf8("1080p · 排队中"));
    EXPECT_EQ(videoFetchDetail(QString("1080p"), "12 MB", "排队中"), QString::fromUtf8("1080p · 12 MB"));
    EXPECT_EQ(videoFetchDetail(std::nullopt, "12 MB", "排队中"), "12 MB");
}

} // namespace
