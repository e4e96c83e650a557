#include "shell/LaunchLock.h"
#include "shell/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QLocalServer>
#include <QProcess>
#include <QSemaphore>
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

TEST(SingleInstance, ALaunchThatFindsAnotherBetweenHandOffAndListenHandsOffToIt)
{
    const QString socket = pelko::test::TestEnvironment::root() + "/race.socket";
    SingleInstance first(socket);
    QSignalSpy received(&first, &SingleInstance::urlsReceived);
    // The first launch has found nobody to hand off to and not listened yet: it holds the lock.
    auto held = std::make_unique<LaunchLock>(first.lockPath());
    ASSERT_TRUE(held->isHeld());

    // The second launch, on a worker like a separate process, either waits for that lock or
    // (unguarded) decides at once; in both cases the first goes on once it has.
    QSemaphore secondDecidingOrWaiting;
    SingleInstance second(socket);
    QObject::connect(&second, &SingleInstance::waitingForAnotherLaunch, &second,
                     [&] { secondDecidingOrWaiting.release(); }, Qt::DirectConnection);
    QFuture<SingleInstance::Role> claimed = QtConcurrent::run([&] {
        const SingleInstance::Role role = second.claim({"pelko://open?id=X"});
        secondDecidingOrWaiting.release();
        return role;
    });
    secondDecidingOrWaiting.acquire();
    ASSERT_TRUE(first.listen());
    held.reset();

    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(claimed.result(), SingleInstance::Role::HandedOff);
    EXPECT_EQ(received.takeFirst().at(0).toStringList(), QStringList{"pelko://open?id=X"});
}

TEST(SingleInstance, TheRunningInstanceTakesLinksAndFilesButNoOtherLines)
{
    const QString socket = pelko::test::TestEnvironment::root() + "/lines.socket";
    SingleInstance running(socket);
    ASSERT_EQ(running.claim({}), SingleInstance::Role::Running);
    QSignalSpy received(&running, &SingleInstance::urlsReceived);
    const QStringList lines{"pelko://open?id=X", "https://example.com/v", "HTTP://example.com/w", "file:///tmp/a.mp4",
                            "ftp://example.com/x", "/tmp/b.mp4", "--version", "javascript:alert(1)"};
    QFuture<SingleInstance::Role> claimed = QtConcurrent::run([&] { return SingleInstance(socket).claim(lines); });
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(claimed.result(), SingleInstance::Role::HandedOff);
    EXPECT_EQ(received.takeFirst().at(0).toStringList(),
              (QStringList{"pelko://open?id=X", "https://example.com/v", "HTTP://example.com/w", "file:///tmp/a.mp4"}));
}
