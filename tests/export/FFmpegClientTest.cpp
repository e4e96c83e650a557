/*
 * Checks how ffmpeg is started, watched, stopped and reported on, and which arguments a render
 * gives it. Most runs use a fake executable that records its calls and prints prepared lines, so
 * that progress, exit codes and error text are known beforehand. One run uses the real ffmpeg to
 * see the wording of a full disk. Progress is read from standard output while the error text comes
 * from standard error, and the two must not be mixed. The argument builder is tested without
 * starting a process.
 */
#include "export/FFmpegClient.h"
#include "export/RenderArguments.h"
#include "process/ProcessError.h"

#include "support/FakeExecutable.h"
#include "support/TestTask.h"

#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

struct ProgressCase {
    ProcessStream stream;
    const char *line;
    double duration;
    // Empty means that the callback must not be called at all, which differs from reporting 0.
    std::optional<double> reported;
};

class FFmpegProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(FFmpegProgress, ReadsMicrosecondsOfStandardOutputOnly)
{
    const ProgressCase &c = GetParam();
    std::optional<double> reported;
    FFmpegClient::parseProgress(c.stream, QString::fromUtf8(c.line), c.duration, [&](double f) { reported = f; });
    EXPECT_EQ(reported, c.reported) << c.line;
}

constexpr auto out = ProcessStream::StandardOutput;
constexpr auto err = ProcessStream::StandardError;

// 12500000 microseconds are 12.5 s, half of 25. ffmpeg's out_time_ms counts microseconds as well,
// and its 30 s of 25 are capped at 1.0. Without a known duration there is nothing to divide by, so
// no progress is reported.
INSTANTIATE_TEST_SUITE_P(Lines, FFmpegProgress, ::testing::Values(
    ProgressCase{out, "out_time_us=12500000", 25, 0.5},
    ProgressCase{out, "out_time_ms=30000000", 25, 1.0},
    ProgressCase{out, "out_time_us=12500000", 0, std::nullopt},
    ProgressCase{out, "out_time_us=N/A", 25, std::nullopt},
    ProgressCase{out, "out_time_us=-5", 25, std::nullopt},
    ProgressCase{err, "out_time_us=12500000", 25, std::nullopt},
    ProgressCase{out, "out_time=00:00:12.500000", 25, std::nullopt},
    ProgressCase{out, "progress=continue", 25, std::nullopt}));

TEST(FFmpegClient, PutsItsFixedArgumentsFirstAndReportsProgress)
{
    test::FakeExecutable fake(QStringLiteral("ffmpeg"));
    fake.printsOut({"out_time_us=1000000", "progress=continue", "out_time_us=2000000", "progress=end"});
    FFmpegClient client(fake.write());
    QList<double> fractions;
    // With a duration of 4 s, the two times of 1 s and 2 s give 0.25 and 0.5. The closing
    // progress=end adds no value of its own.
    test::await(client.run({"-i", "in put.mp4", "out.mp4"}, std::nullopt, 4, [&](double f) { fractions << f; }));
    ASSERT_EQ(fake.calls().size(), 1);
    // The file name with a space must arrive as one argument, which shows that no shell splits it.
    EXPECT_EQ(fake.calls().first(), (FFmpegClient::fixedArguments() + QStringList{"-i", "in put.mp4", "out.mp4"}));
    EXPECT_EQ(fractions, (QList<double>{0.25, 0.5}));
}

TEST(FFmpegClient, FailsWithTheLastTwentyErrorLines)
{
    QStringList lines;
    for (int i = 1; i <= 30; ++i)
        lines << QStringLiteral("line %1").arg(i);
    // The file is called ffmpeg-5, yet the error must name the command "ffmpeg", so messages do
    // not depend on the installed file name.
    test::FakeExecutable fake(QStringLiteral("ffmpeg-5"));
    fake.printsErr(lines).exitsWith(3);
    FFmpegClient client(fake.write());
    try {
        test::await(client.run({}, std::nullopt, 0, {}));
        FAIL() << "no error";
    } catch (const ProcessError &error) {
        EXPECT_EQ(error.command(), QStringLiteral("ffmpeg"));
        EXPECT_EQ(error.exitCode(), 3);
        EXPECT_EQ(error.errorTail(), lines.mid(10).join(QLatin1Char('\n')));
    }
}

// The real ffmpeg writing onto a device that is always full: the user reads the cause in
// Chinese, the log and reports keep ffmpeg's own line.
TEST(FFmpegClient, AFullDiskIsToldInChineseAndFFmpegsLineIsKept)
{
    FFmpegClient client(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")));
    try {
        // The format is named with -f because /dev/full has no extension from which ffmpeg could
        // choose one. The picture comes from a generator, so no input file is needed.
        test::await(client.run({"-f", "lavfi", "-i", "testsrc2=s=320x240:d=2", "-c:v", "libx264", "-preset", "ultrafast",
                                "-f", "mp4", "/dev/full"},
                               std::nullopt, 2, {}));
        FAIL() << "no error";
    } catch (const ProcessError &error) {
        // The user's message replaces ffmpeg's wording with the known cause, while the two checks
        // below keep the original line for diagnosis.
        EXPECT_EQ(error.userMessage(), QStringLiteral("ffmpeg 执行失败（退出码 1）：磁盘空间不足"));
        EXPECT_TRUE(error.errorTail().contains(QLatin1String("No space left on device"))) << error.errorTail().toStdString();
        EXPECT_EQ(error.detail(), error.errorTail());
    }
}

TEST(FFmpegClient, CancelledBeforeTheStartNeverRunsAndDuringTheRunStopsIt)
{
    test::FakeExecutable fake(QStringLiteral("ffmpeg"));
    fake.runs(QStringLiteral("sleep 30"));
    FFmpegClient client(fake.write());

    CancelSource before;
    // The token is already cancelled when the run is asked for, so the program must not be started
    // even briefly.
    before.cancel();
    EXPECT_THROW(test::await(client.run({}, std::nullopt, 0, {}, before.token())), CancelledError);
    EXPECT_TRUE(fake.calls().isEmpty());

    CancelSource during;
    // The timer fires while await is waiting, well before the 30 s sleep would end. The cancel
    // source is captured by reference and has to outlive the wait.
    QTimer::singleShot(200, [&] { during.cancel(); });
    EXPECT_THROW(test::await(client.run({}, std::nullopt, 0, {}, during.token())), CancelledError);
    // One call in total: the second run did start, and the first left no trace.
    EXPECT_EQ(fake.calls().size(), 1);
}

TEST(RenderArguments, FollowTheFixedOrderWithAFullStopInNumbers)
{
    // The range 12.5 to 30 is passed as a start and a length of 17.5. The start stands before -i
    // so that ffmpeg seeks in the input instead of decoding up to that point. Quotes in the path
    // stay as they are, since no shell reads them.
    const QStringList clip = RenderArguments::build(
        QStringLiteral("/films/My \"film\" 电影.mp4"), TimeRange{12.5, 30}, QStringLiteral("subtitles=subtitles.ass:fontsdir=/usr/share/fonts"),
        EncoderChoice::libx264(), QStringLiteral("/out/Talk 1.mp4"));
    EXPECT_EQ(clip, (QStringList{"-ss", "12.500", "-i", "/films/My \"film\" 电影.mp4", "-t", "17.500", "-vf",
                                 "subtitles=subtitles.ass:fontsdir=/usr/share/fonts", "-c:v", "libx264", "-preset",
                                 "medium", "-crf", "20", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k",
                                 "-movflags", "+faststart", "/out/Talk 1.mp4"}));

    // Without a range the list begins with the input, and without a filter there is no -vf,
    // because ffmpeg would take the next argument as its value.
    const QStringList whole = RenderArguments::build(QStringLiteral("/a.mp4"), std::nullopt, std::nullopt,
                                                     EncoderChoice::libx264(), QStringLiteral("/b.mp4"));
    EXPECT_EQ(whole.first(), QStringLiteral("-i"));
    EXPECT_FALSE(whole.contains(QStringLiteral("-vf")));

    // The hardware encoder takes frames in GPU memory, so a -vf with hwupload appears although no
    // filter was passed in, and the device is named before the input.
    const QStringList vaapi = RenderArguments::build(QStringLiteral("/a.mp4"), TimeRange{-1, 2}, std::nullopt,
                                                     EncoderChoice::vaapi(QStringLiteral("/dev/dri/renderD128")),
                                                     QStringLiteral("/b.mp4"));
    EXPECT_EQ(vaapi, (QStringList{"-vaapi_device", "/dev/dri/renderD128", "-ss", "0.000", "-i", "/a.mp4", "-t",
                                  "3.000", "-vf", "format=nv12,hwupload", "-c:v", "h264_vaapi", "-rc_mode", "CQP",
                                  "-qp", "20", "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", "/b.mp4"}));

    // NaN and negative times become zero, as ffmpeg could not use the text "nan" as a time.
    EXPECT_EQ(RenderArguments::seconds(std::nan("")), QStringLiteral("0.000"));
    EXPECT_EQ(RenderArguments::seconds(-3), QStringLiteral("0.000"));
    EXPECT_EQ(chooseEncoder(VideoEncoder::X264), EncoderChoice::libx264());
}

} // namespace
