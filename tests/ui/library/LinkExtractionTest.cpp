/*
 * Pins how LinkExtraction finds links in free text and decides where they go. parseLinks is
 * checked by its list of results, shouldOpenInBrowser by single links, and route by whole texts,
 * which end in the browser, in the download dialog or in nothing. The first two run as tables, so
 * a new case is a new row, and a mismatch prints the row's input.
 */
#include "LinkExtraction.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::LinkExtraction;

namespace {

struct ParseCase {
    const char *text;
    QStringList links;
};
class LinkParsing : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LinkParsing, FindsTheLinksInOrder)
{
    EXPECT_EQ(parseLinks(QString::fromUtf8(GetParam().text)), GetParam().links) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, LinkParsing, ::testing::Values(
    ParseCase{"看看这个 https://a.example/1\nhttps://b.example/2  https://c.example/3",
              {"https://a.example/1", "https://b.example/2", "https://c.example/3"}},
    ParseCase{"HTTPS://a.example/1 www.example.com x-https://a.example", {}},
    ParseCase{"https://a.example/1 https://a.example/1", {"https://a.example/1", "https://a.example/1"}},
    ParseCase{"https://youtu.be/abcdefgh，快看！", {"https://youtu.be/abcdefgh"}},
    ParseCase{"视频（https://b23.tv/xyz）和“https://x.com/a/status/1”。", {}},
    ParseCase{"见https://a.example/1", {}},
    ParseCase{"https://a.example/搜索?q=猫。下一句", {"https://a.example/搜索?q=猫"}},
    ParseCase{"https://a.example/path,with,commas", {"https://a.example/path,with,commas"}},
    ParseCase{"http:// https:///path http://?q=1", {}},
    ParseCase{"http://a https://a.example:8080", {"http://a", "https://a.example:8080"}},
    ParseCase{"\t\u3000https://a.example/1\u3000", {"https://a.example/1"}},
    ParseCase{"", {}}));

struct BrowserCase {
    const char *link;
    bool opensInBrowser;
};
class BrowserHandOff : public ::testing::TestWithParam<BrowserCase> {};

TEST_P(BrowserHandOff, OnlyPagesOfSitesTheDownloaderDoesNotKnow)
{
    EXPECT_EQ(shouldOpenInBrowser(QString::fromUtf8(GetParam().link)), GetParam().opensInBrowser) << GetParam().link;
}

// The host alone does not decide: on news.example.org the story page goes to the browser, but
// clip.MP4 stays with the downloader, whatever the case of its extension.
INSTANTIATE_TEST_SUITE_P(Links, BrowserHandOff, ::testing::Values(
    BrowserCase{"https://www.youtube.com/watch?v=abcdefgh", false},
    BrowserCase{"https://m.youtube.com/watch?v=abcdefgh", false},
    BrowserCase{"https://m.bilibili.com/video/BV1xx", false},
    BrowserCase{"https://www.bbc.co.uk/news/article-1", true},
    BrowserCase{"https://news.example.org/2024/story.html", true},
    BrowserCase{"https://news.example.org/clip.MP4", false},
    BrowserCase{"http://127.0.0.1:8080/clip.mp4", false},
    BrowserCase{"https://www.netflix.com/title/80100172", true},
    BrowserCase{"not a link", false},
    BrowserCase{"https://", false}));

TEST(LinkRoute, OneForeignPageGoesToTheBrowserEverythingElseToTheDownloadDialog)
{
    const Route page = route(QStringLiteral("https://news.example.org/story"));
    EXPECT_EQ(page.kind, Route::Kind::browser);
    EXPECT_EQ(page.browserURL, QUrl(QStringLiteral("https://news.example.org/story")));

    // The story that went to the browser on its own now goes to the download dialog, because a
    // second link stands beside it.
    const Route two = route(QStringLiteral("https://news.example.org/story https://youtu.be/abcdefgh"));
    EXPECT_EQ(two.kind, Route::Kind::download);
    EXPECT_EQ(two.links, (QStringList{"https://news.example.org/story", "https://youtu.be/abcdefgh"}));

    EXPECT_EQ(route(QStringLiteral("https://www.youtube.com/watch?v=abcdefgh")).kind, Route::Kind::download);
    EXPECT_EQ(route(QStringLiteral("没有链接")).kind, Route::Kind::nothing);
}

} // namespace
