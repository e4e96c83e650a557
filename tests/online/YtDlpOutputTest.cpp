/*
 * Checks how yt-dlp's output is turned into a result in three stages: one line becomes an event, a
 * run of lines builds up a download's state, and the finished file is picked from the destination
 * folder. The parser cases compare whole events, while the state test feeds one DownloadState in
 * sequence, so its expectations depend on the lines sent before. The folder tests work on real
 * files, which have to exist before locate is called.
 */
#include "online/DownloadOutput.h"
#include "online/DownloadState.h"
#include "online/YtDlpOutputParser.h"
#include "process/ProcessError.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pelko;
using Kind = YtDlpEvent::Kind;

namespace {

// Leaves the progress member at its default, since the kinds built here carry only text.
YtDlpEvent event(Kind kind, const char *text)
{
    YtDlpEvent e;
    e.kind = kind;
    e.text = QString::fromUtf8(text);
    return e;
}

// An empty optional means that the line gave no number, which is not the same as a zero.
YtDlpEvent progress(const char *status, std::optional<qint64> downloaded, std::optional<qint64> total,
                    std::optional<double> speed, std::optional<qint64> eta)
{
    YtDlpEvent e;
    e.kind = Kind::Progress;
    // Filled by position: downloaded, total and eta have the same type, so swapping two of them
    // would still compile.
    e.progress = {QString::fromUtf8(status), downloaded, total, speed, eta};
    return e;
}

// A failed ASSERT_TRUE returns from this helper only, so the calling test carries on. The file is
// closed, and its byte written out, when the QFile goes out of scope.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

struct LineCase {
    const char *line;
    YtDlpEvent expected;
};
class OutputLine : public ::testing::TestWithParam<LineCase> {};

// The raw line is added to the failure message because the generated case names carry just an
// index.
TEST_P(OutputLine, ParsesToItsEvent)
{
    EXPECT_EQ(YtDlpOutputParser::parse(QString::fromUtf8(GetParam().line)), GetParam().expected) << GetParam().line;
}

// Byte counts and eta lose their fraction (10.9 gives 10, 3.7 gives 3) while speed keeps it, and a
// null total falls back to the estimate, 1234.7 giving 1234. A number sent as a string, a missing
// status or cut-off JSON turns the whole line into Other with its text unchanged. Markers count
// only at the very start and in exact case. A file path keeps its outer spaces, but an error
// message is trimmed.
INSTANTIATE_TEST_SUITE_P(Lines, OutputLine, ::testing::Values(
    LineCase{R"([pelko] {"status":"downloading","downloaded_bytes":10.9,"total_bytes":100,"speed":2.5,"eta":3.7,"x":[1]})",
             progress("downloading", 10, 100, 2.5, 3)},
    LineCase{R"([pelko] {"status":"downloading","total_bytes":null,"total_bytes_estimate":1234.7,"speed":null,"eta":null})",
             progress("downloading", std::nullopt, 1234, std::nullopt, std::nullopt)},
    LineCase{R"([pelko] {"status":"finished"})", progress("finished", std::nullopt, std::nullopt, std::nullopt, std::nullopt)},
    LineCase{R"([pelko] {"status":"downloading","downloaded_bytes":"1"})",
             event(Kind::Other, R"([pelko] {"status":"downloading","downloaded_bytes":"1"})")},
    LineCase{R"([pelko] {"downloaded_bytes":1})", event(Kind::Other, R"([pelko] {"downloaded_bytes":1})")},
    LineCase{R"([pelko] {"status":"downl)", event(Kind::Other, R"([pelko] {"status":"downl)")},
    LineCase{"[pelko-format] 137+140", event(Kind::Formats, "137+140")},
    LineCase{"[pelko-format] ", event(Kind::Formats, "")},
    LineCase{"[pelko-file]  /d/video 1.mp4 ", event(Kind::FinalFile, " /d/video 1.mp4 ")},
    LineCase{"ERROR:   Unsupported URL  ", event(Kind::Error, "Unsupported URL")},
    LineCase{"error: lower case", event(Kind::Other, "error: lower case")},
    LineCase{"WARNING: [pelko-file] /x", event(Kind::Other, "WARNING: [pelko-file] /x")},
    LineCase{" [pelko-format] 18", event(Kind::Other, " [pelko-format] 18")}));

TEST(DownloadState, CountsPartsAndFormats)
{
    DownloadState state;
    std::vector<std::pair<int, int>> reports;
    const auto onProgress = [&](const YtDlpProgress &, int part, int parts) { reports.emplace_back(part, parts); };
    // Sends nothing but a status, so the part number can come only from the order of the statuses.
    const auto line = [&](const char *status) {
        state.handleLine(ProcessStream::StandardOutput,
                         QStringLiteral("[pelko] {\"status\":\"%1\"}").arg(QLatin1String(status)), onProgress);
    };
    // Two formats joined by a plus are fetched as two parts.
    state.handleLine(ProcessStream::StandardOutput, QStringLiteral("[pelko-format] 137+140"), onProgress);
    // A finished status does not advance the part by itself; the next downloading after it does.
    // The repeated finished therefore still reports part 1 of 2, and the fifth line is the first
    // to report part 2.
    for (const char *status : {"downloading", "downloading", "finished", "finished", "downloading", "finished"})
        line(status);
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{1, 2}, {1, 2}, {1, 2}, {1, 2}, {2, 2}, {2, 2}}));

    state.handleLine(ProcessStream::StandardOutput, QStringLiteral("[pelko-format] 18"), onProgress);
    EXPECT_EQ(state.parts(), 1);
    // A marker without formats must leave the count at one, not zero.
    state.handleLine(ProcessStream::StandardOutput, QStringLiteral("[pelko-format] "), onProgress);
    EXPECT_EQ(state.parts(), 1);

    // Standard error is yt-dlp's own talk; nothing there can name the output file.
    state.handleLine(ProcessStream::StandardError, QStringLiteral("[pelko-file] /etc/passwd"), onProgress);
    EXPECT_FALSE(state.file().has_value());
    state.handleLine(ProcessStream::StandardOutput, QStringLiteral("[pelko-file] /d/video.mp4"), onProgress);
    EXPECT_EQ(state.file(), QStringLiteral("/d/video.mp4"));
}

TEST(DownloadOutput, ChoosesFinishedFilesDeterministically)
{
    // The order is deliberately mixed, so a result that merely followed the listing would fail.
    // Partial, temporary, per-format and hidden names have to drop out, as does the image.
    const QStringList entries{QStringLiteral("video.f137.mp4"), QStringLiteral("video.webm"), QStringLiteral("cover.jpg"),
                              QStringLiteral("video.mp4.part"), QStringLiteral("video.part"), QStringLiteral("video.mp4"),
                              QStringLiteral("video.ytdl"), QStringLiteral("video.temp.mp4"), QStringLiteral(".video.mkv"),
                              QStringLiteral("video.mkv")};
    // The preferred extension comes first and the rest follow by name; without a preference the
    // order is by name alone.
    EXPECT_EQ(DownloadOutput::finishedCandidates(entries, QStringLiteral("mp4")),
              QStringList({QStringLiteral("video.mp4"), QStringLiteral("video.mkv"), QStringLiteral("video.webm")}));
    EXPECT_EQ(DownloadOutput::finishedCandidates(entries, QString()),
              QStringList({QStringLiteral("video.mkv"), QStringLiteral("video.mp4"), QStringLiteral("video.webm")}));
}

TEST(DownloadOutput, TrustsTheAnnouncedFileOnlyInsideTheDestination)
{
    const QString dest = test::TestEnvironment::makeFolder(QStringLiteral("dest"));
    const QString other = test::TestEnvironment::makeFolder(QStringLiteral("other"));
    // Two finished videos lie in the folder, so the result shows whether the announcement or the
    // preferred extension decided.
    touch(dest + QStringLiteral("/cover.jpg"));
    touch(dest + QStringLiteral("/video.mp4.part"));
    touch(dest + QStringLiteral("/video.mp4"));
    touch(dest + QStringLiteral("/video.webm"));
    touch(other + QStringLiteral("/video.mkv"));

    // The announced webm wins although mp4 is preferred.
    EXPECT_EQ(DownloadOutput::locate(dest + QStringLiteral("/video.webm"), dest, QStringLiteral("mp4")),
              dest + QStringLiteral("/video.webm"));
    // Each of these falls back to searching the folder: a file elsewhere, one that leaves the
    // folder through "..", one that is no video, and one that does not exist. The second begins
    // with the folder's own path, so comparing prefixes without resolving the path would accept
    // it.
    for (const QString &announced : {other + QStringLiteral("/video.mkv"), dest + QStringLiteral("/../other/video.mkv"),
                                     dest + QStringLiteral("/cover.jpg"), dest + QStringLiteral("/gone.mp4")}) {
        EXPECT_EQ(DownloadOutput::locate(announced, dest, QStringLiteral("mp4")), dest + QStringLiteral("/video.mp4")) << qPrintable(announced);
    }
}

TEST(DownloadOutput, NoFinishedFileIsAnError)
{
    const QString dest = test::TestEnvironment::makeFolder(QStringLiteral("dest"));
    touch(dest + QStringLiteral("/cover.jpg"));
    touch(dest + QStringLiteral("/video.mp4.part"));
    // Caught by hand instead of with EXPECT_THROW because the error's fields are checked too. FAIL
    // returns from the test, so the last expectation is not reached when nothing is thrown.
    try {
        DownloadOutput::locate(std::nullopt, dest, QStringLiteral("mp4"));
        FAIL() << "no error";
    } catch (const ProcessError &error) {
        EXPECT_EQ(error.command(), QStringLiteral("yt-dlp"));
        // Zero because the process itself did not fail; the missing file is the whole error.
        EXPECT_EQ(error.exitCode(), 0);
        EXPECT_EQ(error.errorTail(), QStringLiteral("下载完成但没有找到输出文件"));
    }
    // For a folder that does not exist, only the error's base type is required, not its details.
    EXPECT_THROW(DownloadOutput::locate(std::nullopt, dest + QStringLiteral("/missing"), {}), AppError);
}
