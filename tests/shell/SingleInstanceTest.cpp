#include "shell/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QtConcurrent>

#include <gtest/gtest.h>

using namespace pelko;

TEST(SingleInstance, ASecondLaunchHandsItsSchemeURLsToTheRunningInstance)
{
    const QString socket = pelko::test::TestEnvironment::root() + "/instance.socket";
    SingleInstance running(socket);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::urlsReceived);

    // The second launch blocks on its socket, so it runs on a worker like a separate process.
    const QStringList urls = SingleInstance::schemeURLs({"--verbose", "pelko://open?id=X", "/tmp/a.mp4", "PELKO://open?path=/b"});
    EXPECT_EQ(urls, (QStringList{"pelko://open?id=X", "PELKO://open?path=/b"}));
    QFuture<bool> handed = QtConcurrent::run([&] { return SingleInstance(socket).handOff(urls); });
    ASSERT_TRUE(received.wait(5000));
    EXPECT_TRUE(handed.result());
    EXPECT_EQ(received.takeFirst().at(0).toStringList(), urls);
}

TEST(SingleInstance, NobodyListeningMeansNoHandOffAndAStaleSocketIsReclaimed)
{
    const QString socket = pelko::test::TestEnvironment::root() + "/stale.socket";
    EXPECT_FALSE(SingleInstance(socket).handOff({"pelko://open?id=X"}, 200));
    {
        QLocalServer crashed;
        ASSERT_TRUE(crashed.listen(socket));
        crashed.close(); // closes but the file may stay behind after a crash
    }
    QFile(socket).open(QIODevice::WriteOnly); // a leftover file at the path
    SingleInstance next(socket);
    EXPECT_TRUE(next.listen());
}
