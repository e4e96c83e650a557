// A download through a proxy that needs a password fails with a text that names the proxy, as
// yt-dlp's network errors can: no text the user sees, copies or sends in a report carries the
// password.
#include "StandInServices.h"

#include "feedback/FeedbackContext.h"
#include "online/YtDlpClient.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/ProxyCredentials.h"
#include "settings/UserDefaults.h"
#include "support/FakeExecutable.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

TEST(ProxyFailure, AFailedDownloadNeverShowsTheProxyPassword)
{
    const QString password = QStringLiteral("s3cret-pw");
    UserDefaults defaults(TestEnvironment::makeFolder(QStringLiteral("config")) + QStringLiteral("/settings.json"));
    InMemoryKeychain keychain;
    AppSettings settings(defaults, keychain);
    settings.setProxy(QStringLiteral("http://127.0.0.1:9"));
    // The user and password are kept apart from the proxy's address and joined to it in
    // proxyForConnections(). The assertion that follows proves the password is really in use;
    // without it, the later checks for its absence could pass for nothing.
    settings.proxyCredentials()->setUserInfo(QStringLiteral("pelko:") + password);
    ASSERT_TRUE(settings.proxyForConnections().contains(password));

    // yt-dlp fails with the proxy it was handed, the way a refused proxy connection reads.
    FakeExecutable ytDlp(QStringLiteral("yt-dlp"));
    // The message stands in double quotes, so the shell expands both spellings of the variable,
    // even the one inside single quotes. The password thus appears twice in the error output.
    ytDlp.runs(QStringLiteral("echo \"ERROR: [vimeo] 1: Unable to download webpage: Unable to connect to proxy "
                              "$https_proxy (caused by ProxyError('$HTTPS_PROXY'))\" >&2"))
        .exitsWith(1)
        .write();

    StandInServices services;
    // Only the download body is replaced, and it calls the real YtDlpClient, so the error takes
    // the program's own way from the process to the job. The body refers to local objects of the
    // test, which stay alive until the job has been joined.
    PipelineCoordinator coordinator{services, [&](PipelineCoordinator &owner) {
                                        auto steps = std::make_unique<StandInSteps>(services);
                                        steps->coordinator = &owner;
                                        steps->bodies["download"] = [&](PipelineJob &job, CancelToken token) -> Task<> {
                                            job.beginStage(job.stages().first().id);
                                            // The lookup offers the fake yt-dlp and reports the
                                            // other tools as absent, so no installed program is
                                            // picked up.
                                            const YtDlpClient client = YtDlpClient::fromTools(
                                                [&](ExternalTool tool) -> std::optional<QString> {
                                                    if (tool == ExternalTool::YtDlp)
                                                        return ytDlp.path();
                                                    return std::nullopt;
                                                },
                                                CookieBrowser::None, settings.proxyForConnections());
                                            // The fake exits with 1, so the download fails here
                                            // and the error leaves the body, which ends the job as
                                            // failed.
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
    // The texts are read only after the task has ended, when the failure has been recorded.
    await(job->task.join());

    ASSERT_EQ(job->state(), PipelineJob::State::Failed);
    EXPECT_EQ(job->failureTitle(), QStringLiteral("网络错误"));
    // The proxy's address stays readable; only its user and password are gone.
    EXPECT_TRUE(job->failureDetail().contains(QStringLiteral("proxy http://••••@127.0.0.1:9 "))) << job->failureDetail().toStdString();
    const FeedbackContext report = FeedbackContext::fromJob(*job);
    EXPECT_EQ(report.lines.size(), 2);
    // Covers the job's own texts and the lines of the report. The user name is searched for as
    // well as the password, since the mask replaces both.
    for (const QString &text : {job->failureDetail(), job->statusText(), job->detailText(), report.lines.join(u'\n')}) {
        EXPECT_FALSE(text.contains(password)) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("pelko:"))) << text.toStdString();
    }
}

} // namespace
