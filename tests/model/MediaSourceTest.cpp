/*
 * Checks how an optional address is sorted into a media source and that the enum's stored strings
 * and shown names stay fixed. The first test takes its inputs from one table of address and source
 * pairs, so a new host rule needs only a new row. The second walks the enum through allCases and
 * rawValue.
 */
#include "model/MediaSource.h"

#include <gtest/gtest.h>

using namespace pelko;

struct SourceCase {
    std::optional<QString> address;
    MediaSource source;
};

// GoogleTest calls this to describe a case; the fallback text keeps an absent address printable.
void PrintTo(const SourceCase &c, std::ostream *out) { *out << c.address.value_or("<none>").toStdString(); }

class MediaSourceDetect : public ::testing::TestWithParam<SourceCase> {};

TEST_P(MediaSourceDetect, ByWholeHostLabels)
{
    EXPECT_EQ(MediaSources::detect(GetParam().address), GetParam().source) << GetParam().address.value_or("<none>").toStdString();
}

// The scheme matters: youtube.com/watch?v=1 without https is Local. Host labels must match whole
// and at the end, so dx.com is not X and youtube.com.evil.example is plain Web.
INSTANTIATE_TEST_SUITE_P(Addresses, MediaSourceDetect, ::testing::Values(
    SourceCase{std::nullopt, MediaSource::Local},
    SourceCase{"", MediaSource::Local},
    SourceCase{"word", MediaSource::Local},
    SourceCase{"youtube.com/watch?v=1", MediaSource::Local},
    SourceCase{"file:///home/u/a.mp4", MediaSource::Local},
    SourceCase{"https://www.YouTube.com/watch?v=1", MediaSource::YouTube},
    SourceCase{"https://m.youtube.com/watch?v=1", MediaSource::YouTube},
    SourceCase{"https://youtu.be/abc", MediaSource::YouTube},
    SourceCase{"https://notyoutube.com.example/v", MediaSource::Web},
    SourceCase{"https://youtube.com.evil.example/v", MediaSource::Web},
    SourceCase{"https://www.bilibili.com/video/BV1", MediaSource::Bilibili},
    SourceCase{"https://b23.tv/xyz", MediaSource::Bilibili},
    SourceCase{"https://x.com/a/status/1", MediaSource::X},
    SourceCase{"https://mobile.twitter.com/a", MediaSource::X},
    SourceCase{"https://twitter.com/a", MediaSource::X},
    SourceCase{"https://dx.com/a", MediaSource::Web},
    SourceCase{"https://vimeo.com/1", MediaSource::Web}));

TEST(MediaSource, RawValuesAndNames)
{
    QStringList raw;
    for (const MediaSource source : allCases<MediaSource>())
        raw << rawValue(source);
    // Order counts here as well as spelling.
    EXPECT_EQ(raw, QStringList({"youtube", "bilibili", "x", "web", "local"}));
    EXPECT_EQ(parseRaw<MediaSource>("x"), MediaSource::X);
    // Raw strings match case exactly, so "X" yields nothing.
    EXPECT_EQ(parseRaw<MediaSource>("X"), std::nullopt);
    EXPECT_EQ(MediaSources::displayName(MediaSource::Web), "其他网站");
    EXPECT_EQ(MediaSources::displayName(MediaSource::Local), "本地导入");
    EXPECT_EQ(parseRaw<OnlineIssue>("removed"), OnlineIssue::Removed);
    EXPECT_EQ(parseRaw<OnlineIssue>("Removed"), std::nullopt);
}
