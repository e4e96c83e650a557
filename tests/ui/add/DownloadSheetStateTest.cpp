/*
 * Checks the download sheet's texts and counts and the arithmetic of its layout, without opening a
 * window. The first half passes links and playback choices to the free functions of
 * DownloadSheetState, the second passes sizes to SheetMetrics. Each parameterised suite pairs a
 * struct of inputs and expected results with one test body, and the table below it supplies the
 * rows. No case leaves state behind for another.
 */
#include "SheetMetrics.h"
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

// A single link is summarised whole, several by the first one's host in its ASCII form. In the
// third row YouTube and b23.tv count as able to stream and Vimeo does not, hence 2.
INSTANTIATE_TEST_SUITE_P(Links, DownloadSheetTexts, ::testing::Values(
    SheetCase{{}, "下载 0 个视频", "", 0},
    SheetCase{{"https://vimeo.com/76979871"}, "下载视频", "https://vimeo.com/76979871", 0},
    SheetCase{{"https://www.youtube.com/watch?v=dQw4w9WgXcQ", "https://vimeo.com/1", "https://b23.tv/x"},
              "下载 3 个视频", "www.youtube.com 等", 2},
    SheetCase{{"https://例子.测试/a", "https://vimeo.com/1"}, "下载 2 个视频", "xn--fsqu00a.xn--0zwm56d 等", 0}));

TEST(DownloadSheetTexts, OnlineModeNeedsALinkThatStreams)
{
    EXPECT_TRUE(isOnlineMode(DownloadPlayback::Online, 1));
    EXPECT_FALSE(isOnlineMode(DownloadPlayback::Online, 0));
    EXPECT_FALSE(isOnlineMode(DownloadPlayback::Save, 3));
    EXPECT_EQ(onlineCaption(0), QStringLiteral("仅 YouTube、B 站"));
    EXPECT_EQ(onlineCaption(2), QStringLiteral("只存声音和字幕"));
    // The remainder decides the wording: 2 links with 1 that streams leave 1 (singular), 3 with 1
    // leave 2 (plural), and 2 with 2 leave none, which gives the general note.
    EXPECT_EQ(onlineNote(2, 1), QStringLiteral("其中 1 个不支持在线播放，它会照常下载视频。"));
    EXPECT_EQ(onlineNote(2, 2), QStringLiteral("在线看需要联网；剪辑、导出带画面的片段时再下载视频。"));
    EXPECT_EQ(onlineNote(3, 1), QStringLiteral("其中 2 个不支持在线播放，它们会照常下载视频。"));
    const auto tiles = qualityTiles();
    ASSERT_EQ(tiles.size(), 4);
    EXPECT_EQ(tiles[2], (QualityTile{DownloadQuality::Best, QStringLiteral("最高画质"), QStringLiteral("4K 等")}));
}

} // namespace

namespace {

struct TileCase {
    qreal row;
    int count;
    qreal width;
};
class SheetTiles : public ::testing::TestWithParam<TileCase> {};

TEST_P(SheetTiles, ShareTheRowLessTheSpacing)
{
    EXPECT_EQ(pelko::SheetMetrics::tileWidth(GetParam().row, GetParam().count), GetParam().width);
}
// The gap is 6: (400 - 6) / 2 = 197 and (400 - 3·6) / 4 = 95.5. A row of 4 is narrower than its
// gap, and a count of 0 has no tile to size; both give 0.
INSTANTIATE_TEST_SUITE_P(Rows, SheetTiles, ::testing::Values(
    TileCase{400, 2, 197}, TileCase{400, 4, 95.5}, TileCase{400, 1, 400}, TileCase{4, 2, 0}, TileCase{400, 0, 0}));

struct BodyCase {
    qreal content;
    qreal window;
    qreal body;
};
class SheetBody : public ::testing::TestWithParam<BodyCase> {};

// Header 40 and buttons 28: the frame's chrome takes 40 + 28 + 2·18 + 2·20 of padding, and 20
// stays free above and below.
TEST_P(SheetBody, ShowsAllOfTheRailOrWhatTheWindowLeaves)
{
    EXPECT_EQ(pelko::SheetMetrics::bodyHeight(GetParam().content, GetParam().window, 40, 28), GetParam().body);
}
// A window of 1000 leaves 816, so the content's 500 wins; 600 leaves 416 for 700 of content; 100
// leaves a negative rest, which becomes 0.
INSTANTIATE_TEST_SUITE_P(Windows, SheetBody, ::testing::Values(
    BodyCase{500, 1000, 500}, BodyCase{700, 600, 600 - 40 - 40 - 40 - 28 - 36}, BodyCase{500, 100, 0}));

struct RevealCase {
    const char *name;
    qreal contentY;
    qreal itemTop;
    qreal itemHeight;
    qreal revealed;
};
class SheetReveal : public ::testing::TestWithParam<RevealCase> {};

// A rail 200 high over 600 of content; 6 is kept free around the control for its ring.
TEST_P(SheetReveal, ScrollsTheLeastThatShowsTheFocusedControl)
{
    const RevealCase &c = GetParam();
    EXPECT_EQ(pelko::SheetMetrics::revealedContentY(c.contentY, 200, 600, c.itemTop, c.itemHeight), c.revealed) << c.name;
}
// Scrolling down aligns the bottom edge: 300 + 30 + 6 - 200 = 136. Scrolling up aligns the top:
// 100 - 6 = 94. A control too tall to fit shows its top, 300 - 6 = 294. Results stay within 0 and
// 600 - 200 = 400, so -4 becomes 0 and 406 becomes 400.
INSTANTIATE_TEST_SUITE_P(Rail, SheetReveal, ::testing::Values(
    RevealCase{"shown already", 100, 150, 30, 100},
    RevealCase{"below", 0, 300, 30, 136},
    RevealCase{"above", 300, 100, 30, 94},
    RevealCase{"taller than the rail", 0, 300, 260, 294},
    RevealCase{"near the top", 50, 2, 20, 0},
    RevealCase{"at the end", 0, 580, 20, 400}));

} // namespace
