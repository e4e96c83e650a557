/*
 * Checks the making of a small preview picture for a video, from the FFmpeg command line to the
 * finished image. The pure parts come first: building the arguments and reading the duration from
 * FFmpeg's output. Then a real FFmpeg works against a loopback server that insists on the page's
 * Referer, and last a ready-made thumbnail is fetched over HTTP. The frame test needs ffmpeg on
 * the PATH with the libx264 encoder, and fails rather than skips when the program is missing.
 */
#include "browser/VideoPreviewer.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

TEST(VideoPreviewerArguments, OneFrameOfAWebAddressWithItsHeaders)
{
    const std::optional<QStringList> arguments = VideoPreviewer::frameArguments(
        "https://cdn.test/v/master.m3u8", QString("https://page.test/watch"), QString("a=1; b=2"), "Agent/1", "/tmp/w/preview.jpg");
    ASSERT_TRUE(arguments);
    // Order matters to FFmpeg: options before -i apply to the input, so the agent, headers,
    // whitelist, timeout and seek must precede the address. The whitelist has no file protocol, so
    // a playlist cannot point FFmpeg at local files. -rw_timeout counts microseconds, making
    // 10000000 ten seconds. The filter scales until both sides cover 128x72 and then crops the
    // excess, so no picture is distorted or padded.
    EXPECT_EQ(*arguments, (QStringList{"-hide_banner", "-nostdin", "-y", "-user_agent", "Agent/1", "-headers",
                                       "Referer: https://page.test/watch\r\nCookie: a=1; b=2\r\n", "-protocol_whitelist",
                                       "http,https,tcp,tls,crypto", "-rw_timeout", "10000000", "-ss", "2", "-i",
                                       "https://cdn.test/v/master.m3u8", "-frames:v", "1", "-vf",
                                       "scale=128:72:force_original_aspect_ratio=increase,crop=128:72", "-q:v", "4",
                                       "/tmp/w/preview.jpg"}));
    const QStringList bare = *VideoPreviewer::frameArguments("http://cdn.test/a.mp4", std::nullopt, std::nullopt, "UA", "out.jpg");
    EXPECT_FALSE(bare.contains("-headers")) << "no header option without headers";

    // Hostile values never reach FFmpeg.
    for (const char *address : {"file:///etc/passwd", "concat:a|b", "pipe:0", "/tmp/a.mp4", "https://cdn.test/a\r\nX: y"})
        EXPECT_FALSE(VideoPreviewer::frameArguments(address, std::nullopt, std::nullopt, "UA", "o.jpg")) << address;
    // Headers go to FFmpeg as one block separated by line breaks, so a break inside a value would
    // begin a header of its own. The whole request is refused instead of being trimmed, and a lone
    // \n is enough for that.
    EXPECT_FALSE(VideoPreviewer::frameArguments("https://cdn.test/a.mp4", QString("https://p.test/\r\nX-Evil: 1"), std::nullopt, "UA", "o.jpg"));
    EXPECT_FALSE(VideoPreviewer::frameArguments("https://cdn.test/a.mp4", std::nullopt, QString("a=1\nX: 2"), "UA", "o.jpg"));
}

TEST(VideoPreviewerDuration, TakesTheFirstDurationLineOfStandardError)
{
    struct Case {
        const char *line;
        std::optional<double> seconds;
    };
    // Hours, minutes and seconds are all required: 01:02:05.00 gives 3600 + 120 + 5 = 3725, while
    // 00:01 is refused. The word is matched with its capital letter, and N/A counts as no duration
    // rather than zero.
    for (const Case &c : {Case{"  Duration: 00:01:02.50, start: 0.000000, bitrate: 1 kb/s", 62.5},
                          Case{"  Duration: 01:02:05.00", 3725.0},
                          Case{"  Duration: N/A, start: 0.0", std::nullopt},
                          Case{"  duration: 00:00:01.00,", std::nullopt},
                          Case{"  Duration: 00:01, start", std::nullopt},
                          Case{"  Duration: aa:bb:cc,", std::nullopt},
                          Case{"nothing here", std::nullopt}})
        EXPECT_EQ(VideoPreviewer::DurationLine::parse(c.line), c.seconds) << c.line;

    VideoPreviewer::DurationLine line;
    line.consume(ProcessStream::StandardOutput, "Duration: 00:00:09.00,");
    EXPECT_FALSE(line.found) << "standard output is not FFmpeg's report";
    // An unreadable duration leaves found empty, so the search goes on; the 6 seconds on the next
    // line are kept, and the 30 after them no longer change it.
    line.consume(ProcessStream::StandardError, "Duration: N/A,");
    line.consume(ProcessStream::StandardError, "  Duration: 00:00:06.00, start: 1.4");
    line.consume(ProcessStream::StandardError, "  Duration: 00:00:30.00, start: 0");
    EXPECT_EQ(line.found, 6.0) << "a second Duration line is ignored";
}

// An HLS stream made by the real FFmpeg, served only to requests with the page as Referer.
TEST(VideoPreviewerFrame, ARealFFmpegGrabsAFrameOfAStreamServedOnlyWithTheReferer)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    ASSERT_FALSE(ffmpeg.isEmpty());
    const QString folder = TestEnvironment::makeFolder("hls");
    QProcess make;
    make.setWorkingDirectory(folder);
    // Six seconds at 25 frames a second, with a key frame at least every 25 frames. HLS segments
    // can only be cut at key frames, so this lets them be about two seconds long.
    make.start(ffmpeg, {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=6",
                        "-c:v", "libx264", "-g", "25", "-f", "hls", "-hls_time", "2", "-hls_playlist_type", "vod",
                        "index.m3u8"});
    ASSERT_TRUE(make.waitForFinished(60000));
    ASSERT_EQ(make.exitCode(), 0) << make.readAllStandardError().toStdString();

    LoopbackServer server;
    const QString page = "http://127.0.0.1:1/watch";
    server.setFallback([&](const HttpRequest &request) {
        // The check covers the playlist and the segments alike, so a picture can only come out if
        // FFmpeg repeats the Referer on the requests that follow the playlist.
        if (request.header("referer") != page.toUtf8())
            return HttpResponse::text(403, "no");
        // Drops the query and the leading slash, turning "/index.m3u8?x" into "index.m3u8" inside
        // the folder.
        QFile file(QDir(folder).filePath(request.path.section('?', 0, 0).mid(1)));
        if (!file.open(QIODevice::ReadOnly))
            return HttpResponse::text(404, "none");
        return HttpResponse::file(file.readAll(), request.path.endsWith(".m3u8") ? "application/vnd.apple.mpegurl" : "video/mp2t");
    });
    const QString stream = server.url("/index.m3u8").toString();

    const VideoPreviewer::Result result =
        await(VideoPreviewer::preview(stream, page, QString("k=v"), "Agent/1", std::nullopt, ffmpeg, {}));
    ASSERT_TRUE(result.image);
    const QImage picture = QImage::fromData(*result.image);
    // The source is 320x180, the same 16:9 shape as the target, so here scaling alone gives 128x72
    // and the crop removes nothing.
    EXPECT_EQ(picture.size(), QSize(128, 72));
    ASSERT_TRUE(result.duration);
    EXPECT_NEAR(*result.duration, 6.0, 0.1);
    EXPECT_EQ(server.requestsTo("/index.m3u8").value(0).header("cookie"), "k=v");

    const VideoPreviewer::Result refused =
        await(VideoPreviewer::preview(stream, QString("http://127.0.0.1:1/other"), std::nullopt, "Agent/1", std::nullopt, ffmpeg, {}));
    EXPECT_FALSE(refused.image) << "without the right Referer there is no picture";
}

TEST(VideoPreviewerImage, OnlyAnAnswerOf200GivesAPicture)
{
    LoopbackServer server;
    const QByteArray png = QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    server.route("/t.png", HttpResponse::file(png, "image/png"));
    server.route("/gone.png", HttpResponse::text(404, "none"));
    EXPECT_EQ(await(VideoPreviewer::fetchImage(server.url("/t.png").toString(), std::nullopt)), png);
    // The 404 answer has a body too, so having received bytes is not enough; the status decides.
    EXPECT_FALSE(await(VideoPreviewer::fetchImage(server.url("/gone.png").toString(), std::nullopt)));
    EXPECT_FALSE(await(VideoPreviewer::fetchImage("file:///etc/passwd", std::nullopt)));
    EXPECT_FALSE(await(VideoPreviewer::fetchImage("data:image/png;base64,AA", std::nullopt)));

    // A picture far past any thumbnail is none, whether announced or not.
    for (const bool chunked : {false, true}) {
        HttpResponse huge = HttpResponse::file(png, "image/png");
        // 64 MiB, generated by the server instead of being held in the test. With chunked set no
        // length is declared beforehand, so the limit must also hold while the body is being read.
        huge.generatedBodyBytes = 64LL * 1024 * 1024;
        huge.chunked = chunked;
        server.route("/huge.png", huge);
        EXPECT_FALSE(await(VideoPreviewer::fetchImage(server.url("/huge.png").toString(), std::nullopt))) << chunked;
    }
}

} // namespace
