#include "DownloadSheetState.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::DownloadSheetState;

namespace {

struct SheetCase {
    QStringList links;
    const char *title;
    const char *summary;
    int onlineCapable;
};
class DownloadSheetTexts : public ::testing::TestWithParam<SheetCase> {};

TEST_P(DownloadSheetTexts, TitleSummaryAndOnlineCount)
{
    const SheetCase &c = GetParam();
    EXPECT_EQ(title(int(c.links.size())), QString::fromUtf8(c.title));
    EXPECT_EQ(summary(c.links), QString::fromUtf8(c.summary));
    EXPECT_EQ(onlineCapableCount(c.links), c.onlineCapable);
}

INSTANTIATE_TEST_SUITE_P(Links, DownloadSheetTexts, ::testing::Values(
    SheetCase{{}, "下载 0 个视频", "", 0},
    SheetCase{{"https://vimeo.com/76979871"}, "下载视频", "https://vimeo.com/76979871", 0},
    SheetCase{{"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "https://vimeo.com/1", "https://b23.tv/x"},
              "下载 3 个视频", "www.youtube.com 等", 2},
    SheetCase{{"https://例子.测试/a", "https://vimeo.com/1"}, "下载 2 个视频", "xn--fsqu00a.xn--0zwm56d 等", 0}));

TEST(DownloadSheetTexts, OnlineModeNeedsALinkThatStreams)
{
    EXPECT_TRUE(isOnlineMode(DownloadPlayback::online, 1));
    EXPECT_FALSE(isOnlineMode(DownloadPlayback::online, 0));
    EXPECT_FALSE(isOnlineMode(DownloadPlayback::save, 3));
    EXPECT_EQ(onlineCaption(0), QStringLiteral("仅 YouTube、B 站"));
    EXPECT_EQ(onlineCaption(2), QStringLiteral("只存声音和字幕"));
    EXPECT_EQ(onlineNote(2, 1), QStringLiteral("其中 1 个不支持在线播放，它会照常下载视频。"));
    EXPECT_EQ(onlineNote(2, 2), QStringLiteral("在线看需要联网；剪辑、导出带画面的片段时再下载视频。"));
    EXPECT_EQ(onlineNote(3, 1), QStringLiteral("其中 2 个不支持在线播放，它们会照常下载视频。"));
    const auto tiles = qualityTiles();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[2], (QualityTile{DownloadQuality::best, QStringLiteral("最高画质"), QStringLiteral("4K 等")}));
}

} // namespace
