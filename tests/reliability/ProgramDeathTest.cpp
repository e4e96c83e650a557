// A program that dies however it dies (here SIGKILL) takes its child processes with it, and
// the next start removes the partial files and work folders it left, and only those.
#include "ChildProcesses.h"

#include "platform/LeftoverJournal.h"
#include "support/FakeExecutable.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>

using namespace pelko;
using namespace pelko::test;

namespace {

QString pelkoctl() { return QDir(TestEnvironment::binFolder()).filePath(QStringLiteral("pelkoctl")); }

QStringList hidden(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// pelkoctl with `arguments`, returned once a line of its output matches `working`: its child
// is at work then.
std::unique_ptr<QProcess> startWorking(const QStringList &arguments, const QRegularExpression &working)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(pelkoctl(), arguments);
    QByteArray seen;
    while (process->waitForReadyRead(30000)) {
        seen += process->readAll();
        if (working.match(QString::fromUtf8(seen)).hasMatch())
            return process;
    }
    ADD_FAILURE() << "pelkoctl " << arguments.join(' ').toStdString() << " never got to work: " << seen.toStdString();
    return process;
}

void killNow(QProcess &process)
{
    ::kill(pid_t(process.processId()), SIGKILL);
    process.waitForFinished(30000);
}

class ProgramDeath : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(pelkoctl()).isExecutable())
            GTEST_SKIP() << "pelkoctl is not built";
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
        // Orphans come to this process, so that whatever the dead program left running shows.
        becomeChildSubreaper();
    }
};

} // namespace

TEST_F(ProgramDeath, ChildrenAndTheirOwnChildrenEndWithAKilledProgram)
{
    // A yt-dlp that ignores SIGTERM, as one stuck in a network call can, and keeps a child.
    FakeExecutable stubborn(QStringLiteral("yt-dlp"));
    stubborn.runs(QStringLiteral("trap '' TERM; echo '[download]   1.0% of 10.00MiB'; sleep 600 & wait"));
    const QString ytDlp = stubborn.write();
    LoopbackServer server;
    QFile clip(MediaFixtures::path(MediaFixtures::Kind::LongVideo));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    HttpResponse slow = HttpResponse::file(clip.readAll(), "video/mp4");
    slow.bytesPerSecond = 20000;
    server.route(QStringLiteral("/clip.mp4"), slow);
    const QString out = TestEnvironment::makeFolder(QStringLiteral("audio"));

    const struct {
        const char *what;
        QStringList arguments;
        QRegularExpression working;
    } cases[] = {
        {"a shell and its background job", {"run", "--", "/bin/sh", "-c", "sleep 600 & echo started; wait"},
         QRegularExpression(QStringLiteral("out: started"))},
        {"a yt-dlp that ignores SIGTERM", {"run", "--", ytDlp}, QRegularExpression(QStringLiteral("out: \\[download\\]"))},
        {"FFmpeg extracting a film's sound",
         {"extract-audio", server.url(QStringLiteral("/clip.mp4")).toString(), out + QStringLiteral("/audio.f32"), "--duration", "10"},
         QRegularExpression(QStringLiteral("progress"))},
    };
    for (const auto &run : cases) {
        auto program = startWorking(run.arguments, run.working);
        killNow(*program);
        EXPECT_EQ(childrenLeftAfter(10000), QList<pid_t>()) << run.what << ": left running after the program was killed";
    }
}

TEST_F(ProgramDeath, AKilledRenderLeavesNoFFmpegAndTheNextStartRemovesItsPartialFileAndWorkFolder)
{
    const QString source = MediaFixtures::make(QStringLiteral("program-death-long.mp4"),
                                               {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=120", "-f",
                                                "lavfi", "-i", "sine=duration=120", "-c:v", "libx264", "-preset",
                                                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    const QString exports = TestEnvironment::makeFolder(QStringLiteral("exports"));
    // What the user keeps there, named as ours are: never touched.
    const QStringList own{QStringLiteral(".Long-a1B2c3.part.mp4"), QStringLiteral("Long.mp4.part")};
    for (const QString &name : own) {
        QFile file(exports + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's");
    }
    const QString usersWorkFolder = QDir::tempPath() + QStringLiteral("/Pelko-mine42");
    ASSERT_TRUE(QDir().mkpath(usersWorkFolder));
    const QStringList workFoldersBefore = hidden(QDir::tempPath(), QStringLiteral("Pelko-*"));

    const QString request = TestEnvironment::makeFolder(QStringLiteral("request")) + QStringLiteral("/request.json");
    QFile requestFile(request);
    ASSERT_TRUE(requestFile.open(QIODevice::WriteOnly));
    requestFile.write(QJsonDocument(QJsonObject{{"source", source}, {"output", exports + QStringLiteral("/Long.mp4")},
                                                {"quality", "original"}, {"encoder", "x264"}, {"subtitles", "none"},
                                                {"watermark", true}}).toJson());
    requestFile.close();

    auto render = startWorking({"render", "--request", request}, QRegularExpression(QStringLiteral("^0\\.\\d+$"), QRegularExpression::MultilineOption));
    ASSERT_EQ(hidden(exports, QStringLiteral(".Long-*.part.mp4")).size(), 2) << "no partial output while rendering";
    // A start while the render runs leaves it alone.
    EXPECT_EQ(LeftoverJournal::removeLeftoversOfEndedRuns(), QStringList());
    EXPECT_EQ(hidden(exports, QStringLiteral(".Long-*.part.mp4")).size(), 2);

    killNow(*render);
    EXPECT_EQ(childrenLeftAfter(10000), QList<pid_t>()) << "FFmpeg rendered on after the program was killed";

    // The next start.
    const QStringList removed = LeftoverJournal::removeLeftoversOfEndedRuns();
    EXPECT_EQ(removed.size(), 2) << removed.join(' ').toStdString();
    EXPECT_EQ(hidden(exports, QStringLiteral("*")), (QStringList{QStringLiteral(".Long-a1B2c3.part.mp4"), QStringLiteral("Long.mp4.part")}));
    EXPECT_EQ(hidden(QDir::tempPath(), QStringLiteral("Pelko-*")), workFoldersBefore)
        << "the render's work folder (the watermark) is left";
    EXPECT_TRUE(QFileInfo(usersWorkFolder).isDir());
    EXPECT_EQ(hidden(LeftoverJournal::folder(), QStringLiteral("*.journal")), QStringList());
}
