// Quitting the program while a film's speech is being recognised: the application's loop ends
// as the program's main loop does, the recognition helper is stopped and waited for before
// quitting is done, and the job ends as cancelled.
#include "RealPipeline.h"

#include <QCoreApplication>
#include <QFileSystemWatcher>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace pelko;
using namespace pelko::test;

namespace {

// The process that made the stand-in's first "run" call, or 0 before there is one.
pid_t runningHelper(const QString &log)
{
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        if (entry.value("call") == QLatin1String("run"))
            return pid_t(entry.value("pid").toInt());
    }
    return 0;
}

} // namespace

TEST(QuitDuringRecognition, StopsTheHelperWaitsForItAndEndsTheJobCancelled)
{
    RealPipeline pipeline;
    if (!pipeline.tools.status(ExternalTool::FFmpeg).isInstalled())
        GTEST_SKIP() << "FFmpeg is needed";
    installMossStandIn(pipeline.models, QStringLiteral("Hello there."));
    // The engine runs until it is told to stop, as a long film would.
    const QString log = TestEnvironment::makeFolder(QStringLiteral("moss-log")) + QStringLiteral("/calls.jsonl");
    QFile(log).open(QIODevice::WriteOnly);
    QFile script(QFile::decodeName(qgetenv("PELKO_CTRANSCRIBE_SCRIPT")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    QJsonObject plan = QJsonDocument::fromJson(script.readAll()).object();
    script.close();
    plan.insert(QStringLiteral("wait_for_abort"), true);
    plan.insert(QStringLiteral("log"), log);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
    script.write(QJsonDocument(plan).toJson());
    script.close();

    const QString source = TestEnvironment::makeFolder(QStringLiteral("source")) + QStringLiteral("/talk.mp4");
    QFile::copy(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), source);
    const MediaItem::Ptr film = blockingWait(pipeline.library.importVideo(source, VideoImportMode::Copy));
    const auto job = std::make_shared<PipelineJob>(
        film->title(), QList<PipelineStep>{steps::Transcribe{QStringLiteral("en"), QStringLiteral("moss-q5_k_m"), std::nullopt}},
        film->id());

    // Quits once the helper is inside the library's run.
    pid_t helper = 0;
    QFileSystemWatcher watcher({log});
    QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, [&] {
        if (helper == 0 && (helper = runningHelper(log)) != 0)
            QCoreApplication::quit();
    });
    pipeline.coordinator.add(job);
    EXPECT_EQ(QCoreApplication::exec(), 0);

    ASSERT_NE(helper, 0);
    EXPECT_TRUE(::kill(helper, 0) == -1 && errno == ESRCH) << "the helper outlived quitting";
    EXPECT_EQ(job->state(), PipelineJob::State::Cancelled) << job->failureDetail().toStdString();
}
