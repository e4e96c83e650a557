/*
 * Cancels yt-dlp downloads, FFmpeg renders and audio extractions at random moments and checks that
 * neither child processes nor partial output outlive the cancel. Each test draws a delay from the
 * seeded generator, hands its operation to runAndCancel, then looks at the processes before the
 * folders, since a child still running could yet write there. The result of runAndCancel picks the
 * expectations: a finished operation must have left whole output, a cancelled one no partial file
 * under a final name. A test stops at its first failed round, so that leftovers of one round
 * aren't blamed on the next.
 */
#include "ChildProcesses.h"
#include "ReliabilityRounds.h"

#include "async/CancelToken.h"
#include "export/RenderEngine.h"
#include "library/LibraryService.h"
#include "online/YtDlpClient.h"
#include "speech/TranscriberFrame.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

QString ffmpeg() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }

// Hidden names count too, because partial output can start with a dot. The list comes sorted by
// name, so two results can be compared directly.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Runs `task` with its token cancelled after a random delay; true when it finished first.
template <typename Make>
bool runAndCancel(Make make, int delayMs, const std::string &round)
{
    CancelSource source;
    QTimer timer; // dies with the source, also when the task ends first
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&source] { source.cancel(); });
    // The timeout needs this thread's event loop, so even a delay of 0 cancels nothing before the
    // loop next turns.
    timer.start(delayMs);
    try {
        await(make(source.token()));
        // Cancelling what has already ended must do no harm either; the caller's checks of the
        // finished output cover that.
        source.cancel();
        return true;
    } catch (const CancelledError &) {
        return false;
    } catch (const AppError &error) {
        // A cancelled operation has to end with CancelledError. One that reports its killed child
        // as an ordinary error fails here, and the caller still goes on to look for leftovers.
        ADD_FAILURE() << round << ' ' << error.userMessage().toStdString() << ' ' << error.detail().toStdString();
        return false;
    }
}

void expectNoChildren(const std::string &round)
{
    // Comparing with an empty list puts the pids that are left into the failure message.
    EXPECT_EQ(childrenLeftAfter(5000), QList<pid_t>()) << round << " child process left running";
}

class NoOrphans : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (ffmpeg().isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
        // Without this, a grandchild whose parent has died, such as an FFmpeg started by yt-dlp,
        // would go to init and no longer show among this process's children.
        becomeChildSubreaper();
    }

    // gtest builds a new fixture for each test, so each one draws the same delays from the seed
    // whichever tests ran before it.
    QRandomGenerator m_random{reliabilitySeed()};
};

} // namespace

TEST_F(NoOrphans, CancellingAYtDlpDownloadLeavesNoProcessAndNoFileInTheLibrary)
{
    const QString ytDlp = QStandardPaths::findExecutable(QStringLiteral("yt-dlp"));
    if (ytDlp.isEmpty())
        GTEST_SKIP() << "yt-dlp is not installed";
    const QString clipPath = MediaFixtures::path(MediaFixtures::Kind::LongVideo);
    QFile clipFile(clipPath);
    ASSERT_TRUE(clipFile.open(QIODevice::ReadOnly));
    const QByteArray clip = clipFile.readAll();
    LoopbackServer server;
    HttpResponse slow = HttpResponse::file(clip, "video/mp4");
    // At half its size per second the clip takes about 2 s, so delays of 0 to 3499 ms can fall
    // before, during and after the transfer.
    slow.bytesPerSecond = int(clip.size() / 2);
    server.route(QStringLiteral("/clip.mp4"), slow);

    const QString root = LibraryService::create(TestEnvironment::makeFolder(QStringLiteral("parent")) + QStringLiteral("/Films"));
    LibraryService library;
    library.open(root);
    await(library.waitForReload());
    // Hidden entries are left out, because the staging folder is hidden and may outlast a cancel.
    const QStringList before = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    YtDlpClient client;
    client.executable = ytDlp;
    client.ffmpeg = ffmpeg();
    const int rounds = reliabilityRounds(6, 100);
    for (int round = 1; round <= rounds; ++round) {
        const std::string where = "round " + std::to_string(round);
        // With a folder for each round, a whole video left by one round can't pass for the result
        // of the next.
        const QString staging = library.partialDownloadFolder(QStringLiteral("round-%1").arg(round));
        const bool finished = runAndCancel([&](CancelToken token) {
            return client.download(server.url(QStringLiteral("/clip.mp4")).toString(), DownloadQuality::Compatible720,
                                   std::nullopt, staging, {}, {}, token);
        }, int(m_random.bounded(3500u)), where);
        expectNoChildren(where);
        EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before) << where;
        // A cancel that lands after yt-dlp renamed its finished file may leave it whole in the
        // hidden staging folder; never a part of it under the final name.
        const QFileInfo video(staging + QStringLiteral("/video.mp4"));
        // A missing file has size 0, so a download that claims to have finished without one fails
        // as well.
        if (finished || video.exists())
            EXPECT_EQ(video.size(), clip.size()) << where << (finished ? "" : " partial video under its final name");
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST_F(NoOrphans, CancellingARenderLeavesNoFFmpegAndNoPartialVideo)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("exports"));
    const QString output = folder + QStringLiteral("/Long.mp4");
    RenderInput input;
    input.sourcePath = MediaFixtures::path(MediaFixtures::Kind::LongVideo);
    input.ffmpegPath = ffmpeg();
    input.request.output = QUrl::fromLocalFile(output);
    input.request.encoder = VideoEncoder::X264;
    input.request.quality = ExportQuality::Original;
    input.request.subtitles = SubtitleDelivery::Sidecar;
    input.cues = {ComposedCue{0.5, 3, QStringLiteral("你好"), QStringLiteral("Hello"), std::nullopt}};

    const int rounds = reliabilityRounds(8, 100);
    for (int round = 1; round <= rounds; ++round) {
        const std::string where = "round " + std::to_string(round);
        const bool finished = runAndCancel([&](CancelToken token) {
            return RenderEngine::render(input, {}, token);
        }, int(m_random.bounded(1500u)), where);
        expectNoChildren(where);
        if (finished) {
            // The sidecar choice above accounts for the .srt. The list must match exactly, so a
            // hidden temporary file beside the two would also fail.
            EXPECT_EQ(entries(folder), (QStringList{QStringLiteral("Long.mp4"), QStringLiteral("Long.srt")})) << where;
            EXPECT_GT(QFileInfo(output).size(), 0) << where;
            // The next round may be cancelled, and then expects a folder with nothing in it.
            for (const QString &name : entries(folder))
                QFile::remove(folder + QLatin1Char('/') + name);
        } else {
            EXPECT_EQ(entries(folder), QStringList()) << where << " partial output left";
        }
        if (::testing::Test::HasFailure())
            break;
    }
}

// The transcribers extract into a private work folder under the temporary folder; a
// cancelled extraction must take that folder, and FFmpeg, with it.
TEST_F(NoOrphans, CancellingAnAudioExtractionLeavesNoFFmpegAndNoPartialAudio)
{
    // A copy in a folder of this test alone: the shared fixture folder changes under parallel tests.
    const QString shared = MediaFixtures::make(QStringLiteral("reliability-tone.m4a"),
                                               {"-f", "lavfi", "-i", "sine=duration=300"});
    const QString tone = TestEnvironment::makeFolder(QStringLiteral("film")) + QStringLiteral("/video.m4a");
    ASSERT_TRUE(QFile::copy(shared, tone));
    const QStringList workFolders{QStringLiteral("Pelko-*")};
    // Work folders that were there before the test are part of the expected list, so they fail
    // nothing.
    const QStringList before = QDir::temp().entryList(workFolders, QDir::AllEntries);
    const QStringList filmFolder = entries(QFileInfo(tone).absolutePath());
    const int rounds = reliabilityRounds(8, 100);
    for (int round = 1; round <= rounds; ++round) {
        const std::string where = "round " + std::to_string(round);
        qsizetype samples = 0;
        // runAndCancel keeps this lambda as `make` until await returns, so the captures the
        // coroutine uses after suspending stay alive.
        const bool finished = runAndCancel([&](CancelToken token) -> Task<> {
            TranscriberFrame::Input input{ffmpeg(), tone, 300, {}, token};
            // Four bytes make one sample: 300 s at 16000 a second are 4,800,000 samples, or
            // 19,200,000 bytes. The check below allows one second either way.
            Task<qsizetype> running = TranscriberFrame::run<qsizetype>(
                input, [](const QString &audio, CancelToken) -> Task<qsizetype> { co_return QFileInfo(audio).size() / 4; });
            samples = co_await std::move(running);
        }, int(m_random.bounded(400u)), where);
        expectNoChildren(where);
        if (finished)
            EXPECT_NEAR(double(samples), 300.0 * 16000, 16000) << where;
        EXPECT_EQ(QDir::temp().entryList(workFolders, QDir::AllEntries), before) << where << " work folder left";
        EXPECT_EQ(entries(QFileInfo(tone).absolutePath()), filmFolder) << where;
        if (::testing::Test::HasFailure())
            break;
    }
}
