#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

using namespace pelko::test;

namespace {

// The pids of the children of `pid` (the yt-dlp it runs).
QList<pid_t> childrenOf(qint64 pid)
{
    QList<pid_t> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &piece : file.readAll().split(' ')) {
            if (const pid_t child = piece.trimmed().toInt(); child > 0)
                children << child;
        }
    }
    return children;
}

class PelkoctlDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("yt-dlp")).isEmpty())
            GTEST_SKIP() << "yt-dlp is not installed";
        QFile clip(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound));
        ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
        m_clip = clip.readAll();
        m_dest = TestEnvironment::makeFolder(QStringLiteral("dest"));
    }

    QProcess *start()
    {
        m_process.setProgram(QStringLiteral(PELKOCTL_PATH));
        m_process.setArguments({QStringLiteral("ytdlp"), QStringLiteral("download"),
                                m_server.url(QStringLiteral("/clip.mp4")).toString(), m_dest});
        m_process.start();
        EXPECT_TRUE(m_process.waitForStarted());
        return &m_process;
    }

    QByteArray m_clip;
    QString m_dest;
    LoopbackServer m_server;
    QProcess m_process;
};

} // namespace

TEST_F(PelkoctlDownload, LeavesTheVideoAndReportsProgress)
{
    m_server.route(QStringLiteral("/clip.mp4"), HttpResponse::file(m_clip, "video/mp4"));
    QProcess *process = start();
    ASSERT_TRUE(process->waitForFinished(60000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().constData();
    const QList<QByteArray> lines = process->readAllStandardOutput().trimmed().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines.first().startsWith("{\"downloadedBytes\":")) << lines.first().constData();
    EXPECT_TRUE(lines.at(lines.size() - 2).contains("\"status\":\"finished\""));
    EXPECT_EQ(QString::fromUtf8(lines.last()), m_dest + QStringLiteral("/video.mp4"));
    QFile video(m_dest + QStringLiteral("/video.mp4"));
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    EXPECT_EQ(video.readAll(), m_clip);
}

TEST_F(PelkoctlDownload, InterruptingLeavesNoProcessBehind)
{
    HttpResponse slow = HttpResponse::file(m_clip, "video/mp4");
    slow.bytesPerSecond = 2048;
    m_server.route(QStringLiteral("/clip.mp4"), slow);
    QProcess *process = start();
    ASSERT_TRUE(process->waitForReadyRead(60000)); // the first progress line: yt-dlp runs
    const QList<pid_t> children = childrenOf(process->processId());
    ASSERT_FALSE(children.isEmpty());
    ::kill(pid_t(process->processId()), SIGINT);
    ASSERT_TRUE(process->waitForFinished(30000));
    EXPECT_NE(process->exitCode(), 0);
    for (const pid_t child : children) {
        EXPECT_TRUE(::kill(child, 0) == -1 && errno == ESRCH) << child;
        EXPECT_TRUE(::kill(-child, 0) == -1 && errno == ESRCH) << "group " << child;
    }
    EXPECT_FALSE(QFile::exists(m_dest + QStringLiteral("/video.mp4")));
}
