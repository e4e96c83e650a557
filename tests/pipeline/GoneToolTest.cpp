// A yt-dlp chosen in the settings and removed while the program runs: the download that cannot
// start it fails, and the tools are looked for again, so that what is offered next is what is
// there now.
#include "StandInServices.h"

#include "online/YtDlpClient.h"
#include "support/FakeExecutable.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Follows one failure from the launch to the renewed tool search: the client cannot start the
// program, the job fails with that reason, and the coordinator then asks the services to refresh
// yt-dlp.
TEST(GoneTool, ADownloadThatCannotStartItsYtDlpHasTheToolsLookedForAgain)
{
    // Written and then deleted, so that the path has the form of a real tool but leads to nothing.
    FakeExecutable ytDlp(QStringLiteral("yt-dlp"));
    ytDlp.printsOut({QStringLiteral("2023.03.04")}).write();
    ASSERT_TRUE(QFile::remove(ytDlp.path())) << "the user deletes it after the start";

    StandInServices services;
    // The body is set before the steps are handed over. It refers to ytDlp by reference, which
    // works because ytDlp is declared before the coordinator and so outlives it.
    PipelineCoordinator coordinator{services, [&](PipelineCoordinator &owner) {
                                        auto steps = std::make_unique<StandInSteps>(services);
                                        steps->coordinator = &owner;
                                        steps->bodies["download"] = [&](PipelineJob &job, CancelToken token) -> Task<> {
                                            job.beginStage(job.stages().first().id);
                                            const YtDlpClient client = YtDlpClient::fromTools(
                                                [&](ExternalTool tool) -> std::optional<QString> {
                                                    // Still answers with the deleted path, as a
                                                    // remembered setting would. The failure therefore
                                                    // comes from starting the program and not from a
                                                    // tool that was never found.
                                                    if (tool == ExternalTool::YtDlp)
                                                        return ytDlp.path();
                                                    return std::nullopt;
                                                },
                                                CookieBrowser::None, {});
                                            co_await client.download(QStringLiteral("https://video.example/watch/1"),
                                                                     DownloadQuality::Best, std::nullopt,
                                                                     TestEnvironment::makeFolder(QStringLiteral("dest")),
                                                                     {}, {}, token);
                                        };
                                        return steps;
                                    }};
    DownloadRequest request{QStringLiteral("https://video.example/watch/1"), DownloadQuality::Best, false, {}, false, {}};
    const auto job = std::make_shared<PipelineJob>(request.url, QList<PipelineStep>{steps::Download{request}});
    coordinator.add(job);
    await(job->task.join());

    // The services still count yt-dlp as installed, so the job does not stop to wait for setup but
    // runs into the failed start.
    ASSERT_EQ(job->state(), PipelineJob::State::Failed);
    // The wording proves that the launch itself failed and not some later part of the download.
    EXPECT_TRUE(job->failureDetail().contains(QStringLiteral("无法启动 yt-dlp："))) << job->failureDetail().toStdString();
    // The look starts from the event loop.
    for (int turn = 0; turn < 20 && !services.refreshed.contains(ExternalTool::YtDlp); ++turn)
        QCoreApplication::processEvents();
    // The loop above gives up after twenty turns, so a refresh that never comes fails here instead
    // of hanging the test.
    EXPECT_TRUE(services.refreshed.contains(ExternalTool::YtDlp));
}

} // namespace
