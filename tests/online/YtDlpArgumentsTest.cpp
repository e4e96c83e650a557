#include "online/DownloadFormats.h"
#include "online/StreamSource.h"
#include "online/YtDlpClient.h"

#include <gtest/gtest.h>

using namespace pelko;

namespace {

QStringList list(const std::vector<const char *> &items)
{
    QStringList result;
    for (const char *item : items)
        result << QString::fromUtf8(item);
    return result;
}

YtDlpClient fullClient()
{
    YtDlpClient client;
    client.executable = QStringLiteral("/usr/bin/yt-dlp");
    client.ffmpeg = QStringLiteral("/opt/ff/ffmpeg");
    client.cookieBrowser = CookieBrowser::Chrome;
    client.proxy = QStringLiteral("http://127.0.0.1:7890");
    client.quickJS = QStringLiteral("/opt/qjs");
    client.cookieFile = QStringLiteral("/tmp/w/browser-cookies.txt");
    client.userAgent = QStringLiteral("UA/1");
    client.referer = QStringLiteral("https://ref.example/");
    return client;
}

} // namespace

TEST(YtDlpCommonArguments, FollowTheClientFields)
{
    YtDlpClient bare;
    EXPECT_TRUE(bare.commonArguments().isEmpty());

    EXPECT_EQ(fullClient().commonArguments(),
              list({"--ffmpeg-location", "/opt/ff/ffmpeg", "--cookies", "/tmp/w/browser-cookies.txt", "--user-agent", "UA/1",
                    "--referer", "https://ref.example/", "--proxy", "http://127.0.0.1:7890", "--js-runtimes",
                    "quickjs:/opt/qjs"}));

    YtDlpClient browserOnly;
    browserOnly.cookieBrowser = CookieBrowser::Safari;
    EXPECT_EQ(browserOnly.commonArguments(), list({"--cookies-from-browser", "safari"}));
    browserOnly.cookieBrowser = CookieBrowser::Firefox;
    EXPECT_EQ(browserOnly.commonArguments(), list({"--cookies-from-browser", "firefox"}));
}

TEST(YtDlpOperationArguments, EndWithThePageOrTheInfoFile)
{
    YtDlpClient bare;
    const QString page = QStringLiteral("https://example.com/v");
    EXPECT_EQ(bare.probeArguments(page), list({"-J", "--flat-playlist", "--skip-download", "--", "https://example.com/v"}));
    EXPECT_EQ(bare.metadataArguments(page), list({"-J", "--skip-download", "--", "https://example.com/v"}));
    EXPECT_EQ(bare.streamArguments(page, 720),
              QStringList({QStringLiteral("-j"), QStringLiteral("-f"), StreamSource::formatSelector(720), QStringLiteral("--"), page}));

    YtDlpClient withFFmpeg;
    withFFmpeg.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    const QStringList download =
        withFFmpeg.downloadArguments(page, DownloadQuality::Compatible720, QStringLiteral("/w/info.json"), QStringLiteral("/dest"));
    EXPECT_EQ(download.mid(download.size() - 6),
              list({"--convert-thumbnails", "jpg", "-o", "thumbnail:cover.%(ext)s", "--load-info-json", "/w/info.json"}));
    EXPECT_FALSE(download.contains(page));
    EXPECT_TRUE(download.contains(QStringLiteral("vcodec:h264,res:720,acodec:m4a")));

    const QStringList plain = bare.downloadArguments(page, DownloadQuality::Best, std::nullopt, QStringLiteral("/dest"));
    EXPECT_EQ(plain,
              list({"-f", "b[ext=mp4]/b", "--newline", "--progress", "--progress-template", "download:[pelko] %(progress)j",
                    "--print", "after_move:[pelko-file] %(filepath)s", "--print", "before_dl:[pelko-format] %(format_id)s",
                    "--paths", "/dest", "-o", "video.%(ext)s", "--", "https://example.com/v"}));
}

TEST(YtDlpOperationArguments, SubtitlesAnchorEachCodeAndConvertOnlyWithFFmpeg)
{
    YtDlpClient bare;
    const QStringList arguments = bare.subtitleArguments(QStringLiteral("https://e.com/v"),
                                                         {QStringLiteral("en"), QStringLiteral("zh-Hans.x")}, QStringLiteral("/d"));
    EXPECT_EQ(arguments.at(arguments.indexOf(QStringLiteral("--sub-langs")) + 1), QStringLiteral("^en$,^zh-Hans\\.x$"));
    EXPECT_EQ(arguments.at(arguments.indexOf(QStringLiteral("--sub-format")) + 1).section(QLatin1Char('/'), 0, 0), QStringLiteral("srt"));
    EXPECT_FALSE(arguments.contains(QStringLiteral("--convert-subs")));
    EXPECT_EQ(arguments.mid(arguments.size() - 2), list({"--", "https://e.com/v"}));

    YtDlpClient withFFmpeg;
    withFFmpeg.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    const QStringList converted = withFFmpeg.subtitleArguments(QStringLiteral("https://e.com/v"), {QStringLiteral("en")}, QStringLiteral("/d"));
    EXPECT_EQ(converted.mid(converted.size() - 4), list({"--convert-subs", "srt", "--", "https://e.com/v"}));
}

struct FormatCase {
    bool canMerge;
    DownloadQuality quality;
    std::vector<const char *> arguments;
};
class FormatArguments : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatArguments, MatchTheQuality)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(DownloadFormats::formatArguments(c.canMerge, c.quality), list(c.arguments));
}

INSTANTIATE_TEST_SUITE_P(Qualities, FormatArguments, ::testing::Values(
    FormatCase{true, DownloadQuality::AudioOnly, {"-f", "ba[ext=m4a]/ba", "-x", "--audio-format", "m4a"}},
    // Extraction needs FFmpeg; without it the best audio file is fetched as it is.
    FormatCase{false, DownloadQuality::AudioOnly, {"-f", "ba[ext=m4a]/ba"}},
    FormatCase{false, DownloadQuality::Compatible1080, {"-f", "b[ext=mp4]/b"}},
    FormatCase{false, DownloadQuality::Compatible720, {"-f", "b[ext=mp4]/b"}},
    FormatCase{false, DownloadQuality::Best, {"-f", "b[ext=mp4]/b"}},
    FormatCase{true, DownloadQuality::Compatible1080,
               {"-f", "bv*+ba/b", "-S", "vcodec:h264,res:1080,acodec:m4a", "--merge-output-format", "mp4"}},
    FormatCase{true, DownloadQuality::Compatible720,
               {"-f", "bv*+ba/b", "-S", "vcodec:h264,res:720,acodec:m4a", "--merge-output-format", "mp4"}}));

TEST(FormatArguments, BestPrefersHardwareCodecs)
{
    const QStringList best = DownloadFormats::formatArguments(true, DownloadQuality::Best);
    ASSERT_EQ(best.size(), 6);
    EXPECT_EQ(best.at(3), QStringLiteral("res,fps,vcodec:h264,acodec:m4a"));
    EXPECT_EQ(best.at(1).count(QStringLiteral("[vcodec~='^(avc1|hvc1|hev1|dvh1")), 2);
    EXPECT_TRUE(best.at(1).endsWith(QStringLiteral("/bv*+ba/b")));

    EXPECT_EQ(DownloadFormats::bestSelector({QStringLiteral("avc1"), QStringLiteral("vp09"), QStringLiteral("av01")}),
              QStringLiteral("bv*[vcodec~='^(avc1|vp09|av01)']+ba/b[vcodec~='^(avc1|vp09|av01)']/bv*+ba/b"));

    const QStringList codecs = DownloadFormats::hardwareDecodableCodecs();
    EXPECT_EQ(codecs.mid(0, 4), list({"avc1", "hvc1", "hev1", "dvh1"}));
    if (codecs.contains(QStringLiteral("vp09")) && codecs.contains(QStringLiteral("av01")))
        EXPECT_LT(codecs.indexOf(QStringLiteral("vp09")), codecs.indexOf(QStringLiteral("av01")));
}

TEST(DownloadQualities, HaveTitlesAndOnlineSitesAreKnown)
{
    EXPECT_EQ(DownloadFormats::title(DownloadQuality::Compatible1080), QStringLiteral("1080p"));
    EXPECT_EQ(DownloadFormats::title(DownloadQuality::Best), QStringLiteral("最高画质"));
    EXPECT_EQ(DownloadFormats::title(DownloadQuality::AudioOnly), QStringLiteral("仅音频"));
    EXPECT_FALSE(parseRaw<DownloadQuality>(QStringLiteral("1080p")).has_value());

    EXPECT_TRUE(DownloadFormats::supportsOnlinePlayback(QStringLiteral("https://www.youtube.com/watch?v=1")));
    EXPECT_TRUE(DownloadFormats::supportsOnlinePlayback(QStringLiteral("https://b23.tv/x")));
    EXPECT_FALSE(DownloadFormats::supportsOnlinePlayback(QStringLiteral("https://x.com/a/status/1")));
    EXPECT_FALSE(DownloadFormats::supportsOnlinePlayback(QStringLiteral("https://example.com/v.mp4")));
    EXPECT_FALSE(DownloadFormats::supportsOnlinePlayback(std::nullopt));
    EXPECT_FALSE(DownloadFormats::supportsOnlinePlayback(QStringLiteral("not a url")));
}

TEST(YtDlpErrorSummary, KeepsErrorLinesElseTheWholeTail)
{
    EXPECT_EQ(YtDlpClient::errorSummary(QStringLiteral("WARNING: slow\nERROR: one\nERROR: two")),
              QStringLiteral("ERROR: one\nERROR: two"));
    EXPECT_EQ(YtDlpClient::errorSummary(QStringLiteral("something broke\n  ERROR: indented")),
              QStringLiteral("something broke\n  ERROR: indented"));
    EXPECT_EQ(YtDlpClient::errorSummary(QString()), QString());
}
