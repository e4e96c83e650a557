/*
 * Checks how launches of the program find each other: which folder may hold the socket, who gets
 * the URLs, and what happens when two launches overlap. A launch claims its role by handing its
 * URLs to a listener or by becoming the listener itself, with a lock file keeping two launches
 * from deciding at once. Blocking calls run on a worker while the test thread spins its event loop
 * through a signal spy, since the listening side lives on the test thread and needs that loop. The
 * tests with a second account need root and are skipped otherwise.
 */
#include "shell/InstanceFolder.h"
#include "shell/LaunchLock.h"
#include "shell/SingleInstance.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFutureWatcher>
#include <QFileInfo>
#include <QLocalServer>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtConcurrent>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace pelko;

namespace {

// One row of the folder table: the facts are plain data, so no folder, account or root is needed
// to test the rule.
struct FolderCase {
    const char *what;
    InstanceFolder::Facts facts;
    bool isPrivate;
};

// An arbitrary user id, passed to the rule as the current user; it need not match the account
// running the tests.
constexpr uid_t me = 1000;

class InstanceFolderRule : public ::testing::TestWithParam<FolderCase> {};

// Another account, as a process of its own: it holds `lock` (when given), listens on `socket`
// and prints "ready", then "got N TEXT" for every connection that ends.
class OtherAccount {
public:
    // Only root may switch to another user id, and both tools must be at these fixed paths.
    static bool available() { return ::geteuid() == 0 && QFileInfo::exists(python) && QFileInfo::exists(setpriv); }

    OtherAccount(const QString &socket, const QString &lock)
    {
        // An empty second argument means no lock. The socket is opened to everybody so that a
        // connection is not already refused by its mode. Data is read until the peer closes, and
        // newlines are replaced, so each ended connection gives exactly one line.
        static const char *script = R"(
import fcntl, os, socket, sys
if sys.argv[2]:
    held = open(sys.argv[2], 'w')
    fcntl.flock(held, fcntl.LOCK_EX)
server = socket.socket(socket.AF_UNIX)
server.bind(sys.argv[1])
os.chmod(sys.argv[1], 0o777)
server.listen(8)
print('ready', flush=True)
while True:
    connection, _ = server.accept()
    data = b''
    while True:
        chunk = connection.recv(65536)
        if not chunk:
            break
        data += chunk
    print('got', len(data), data.decode(errors='replace').replace('\n', ' '), flush=True)
    connection.close()
)";
        // With -c, Python puts "-c" in sys.argv[0], so the socket is argv[1] and the lock argv[2].
        m_process.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", python, "-c", script, socket, lock});
    }
    ~OtherAccount()
    {
        // The script loops for ever, so it has to be killed; waiting afterwards ensures it is gone
        // before the shared folder is removed.
        m_process.kill();
        m_process.waitForFinished(10000);
    }
    // The next line it prints, or empty when none came in time.
    QString nextLine(int timeoutMs = 20000)
    {
        // Data may arrive without a full line, so the wait is repeated until there is one. The
        // timeout applies to each wait, not to the sum.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(timeoutMs))
                return {};
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

private:
    static constexpr const char *python = "/usr/bin/python3";
    static constexpr const char *setpriv = "/usr/bin/setpriv";
    QProcess m_process;
};

// A folder every account may write in, as the temporary folder is.
struct SharedFolder {
    SharedFolder()
    {
        // mkdtemp writes the chosen name over the X's in this buffer and makes the folder 0700;
        // the chmod then opens it to everybody, with the sticky bit as on /tmp.
        QByteArray pattern("/tmp/pelko-shared-XXXXXX");
        if (::mkdtemp(pattern.data()))
            path = QString::fromLocal8Bit(pattern);
        ::chmod(pattern.constData(), 01777);
    }
    ~SharedFolder() { QDir(path).removeRecursively(); }
    QString path;
};

// The environment of a session without XDG_RUNTIME_DIR, its temporary folder the shared one.
struct NoRuntimeFolder {
    // The old values are saved in the initialiser list, before the body changes the environment.
    explicit NoRuntimeFolder(const QString &temporary)
        : runtime(qgetenv("XDG_RUNTIME_DIR")), tmp(qgetenv("TMPDIR"))
    {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temporary));
    }
    ~NoRuntimeFolder()
    {
        qputenv("XDG_RUNTIME_DIR", runtime);
        qputenv("TMPDIR", tmp);
    }
    QByteArray runtime;
    QByteArray tmp;
};

} // namespace

TEST_P(InstanceFolderRule, OnlyARealFolderOfTheUsersOwnThatNobodyElseMayEnter)
{
    const FolderCase &c = GetParam();
    EXPECT_EQ(InstanceFolder::isPrivate(c.facts, me), c.isPrivate) << c.what;
}

// The facts read in order: it exists, it is a real folder, its owner, its mode, it is writable.
// Apart from the missing folder, each refused row differs from the accepted first one in a single
// fact, so it shows that this fact alone is enough to refuse.
INSTANTIATE_TEST_SUITE_P(Folders, InstanceFolderRule, ::testing::Values(
    FolderCase{"the user's own, 0700",        {true, true, me, 0700, true}, true},
    FolderCase{"missing",                     {false, false, 0, 0, false}, false},
    FolderCase{"another account's, 0700",     {true, true, 1001, 0700, true}, false},
    FolderCase{"root's, 0700",                {true, true, 0, 0700, true}, false},
    FolderCase{"the user's own, 0755",        {true, true, me, 0755, true}, false},
    FolderCase{"the user's own, 0710",        {true, true, me, 0710, true}, false},
    FolderCase{"the user's own, 0701",        {true, true, me, 0701, true}, false},
    FolderCase{"a shared 1777 folder",        {true, true, me, 01777, true}, false},
    FolderCase{"a link or a file",            {true, false, me, 0700, true}, false},
    FolderCase{"read-only (a read-only disk)", {true, true, me, 0700, false}, false}));

TEST(SingleInstance, TheFirstPrivateFolderWhoseSocketFitsIsChosen)
{
    const QString open = pelko::test::TestEnvironment::makeFolder("open");
    const QString fallback = pelko::test::TestEnvironment::makeFolder("fallback");
    // 120 characters in one name push the socket path past what a Unix socket address can hold,
    // about 108 bytes on Linux.
    const QString deep = pelko::test::TestEnvironment::makeFolder(QString(120, QLatin1Char('d')));
    // Mode 0705: the user's own folder, but others may enter it.
    QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Both are made private, so only the length of its path can rule out the deep one.
    for (const QString &folder : {fallback, deep})
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The empty entry, the open folder and the overlong one are passed over in turn; with no
    // candidate left, the result is an empty string.
    EXPECT_EQ(InstanceFolder::choose({"", open, deep, fallback}, ::geteuid(), "pelko-0.socket"), fallback);
    EXPECT_EQ(InstanceFolder::choose({open, deep}, ::geteuid(), "pelko-0.socket"), QString());
}

TEST(SingleInstance, AnotherAccountListeningOnTheSocketIsHandedNothing)
{
    if (!OtherAccount::available())
        GTEST_SKIP() << "needs root, setpriv and python3 to act as another account";
    const SharedFolder shared;
    const QString socket = shared.path + "/pelko-0.socket";
    OtherAccount other(socket, {});
    ASSERT_EQ(other.nextLine(), "ready");

    EXPECT_FALSE(SingleInstance(socket).handOff({"file:///home/me/私人影片.mp4"}));
    // "got 0" means that a connection was accepted and ended without a byte: the listener is
    // refused after connecting, before anything is sent.
    EXPECT_EQ(other.nextLine(), "got 0");
}

TEST(SingleInstance, AnotherAccountsLockAndSocketInTheSharedTemporaryFolderAreNotUsed)
{
    if (!OtherAccount::available())
        GTEST_SKIP() << "needs root, setpriv and python3 to act as another account";
    const SharedFolder shared;
    // Everything a launch without XDG_RUNTIME_DIR could look for in the temporary folder is the
    // other account's: the lock (held), the socket (listening) and Qt's runtime folder name.
    const QString name = "pelko-" + QString::number(::geteuid()) + ".socket";
    // Created by the other account with mode 700, so the owner is the only thing wrong with it.
    QProcess::execute("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/mkdir", "-m", "700",
                                           shared.path + "/runtime-root"});
    OtherAccount other(shared.path + "/" + name, shared.path + "/" + name + ".lock");
    ASSERT_EQ(other.nextLine(), "ready");
    // Declared last, so the environment is put back before the other process ends and the shared
    // folder is removed.
    const NoRuntimeFolder session(shared.path);

    const QString ours = SingleInstance::defaultSocketName();
    ASSERT_FALSE(ours.isEmpty());
    EXPECT_FALSE(ours.startsWith(shared.path)) << ours.toStdString();
    // Being outside the shared folder is not enough: the folder chosen instead must pass the same
    // rule.
    const InstanceFolder::Facts folder = InstanceFolder::factsOf(QFileInfo(ours).path());
    EXPECT_TRUE(InstanceFolder::isPrivate(folder, ::geteuid()));

    // Claimed on a worker, as the launch it stands for would block in a process of its own.
    QFutureWatcher<SingleInstance::Role> claimed;
    // The spy is attached before the future is set, so the end of a quick claim cannot be missed.
    QSignalSpy decided(&claimed, &QFutureWatcherBase::finished);
    claimed.setFuture(QtConcurrent::run([ours] { return SingleInstance(ours).claim({"file:///home/me/私人影片.mp4"}, 1000, 10000); }));
    ASSERT_TRUE(decided.wait(60000));
    // The other account's held lock and listening socket have no effect: the launch becomes the
    // running instance.
    EXPECT_EQ(claimed.result(), SingleInstance::Role::Running);
}

TEST(SingleInstance, ALaunchWaitsForAnotherLaunchsLockABoundedTimeAndSaysSo)
{
    const QString socket = pelko::test::TestEnvironment::root() + "/busy.socket";
    // Used only for its lock path, which is the same for every instance on this socket.
    SingleInstance stuck(socket);
    const LaunchLock held(stuck.lockPath(), std::chrono::seconds(5));
    ASSERT_TRUE(held.isHeld());

    SingleInstance next(socket);
    QSignalSpy waiting(&next, &SingleInstance::waitingForAnotherLaunch);
    QFutureWatcher<SingleInstance::Role> claimed;
    QSignalSpy decided(&claimed, &QFutureWatcherBase::finished);
    // The lock is held until the test ends, so the claim can return only through its own time
    // limit.
    claimed.setFuture(QtConcurrent::run([&] { return next.claim({"pelko://open?id=X"}, 1000, 300); }));
    // A stuck holder does not keep the launch for ever: it gives up without claiming anything.
    ASSERT_TRUE(decided.wait(60000));
    EXPECT_EQ(claimed.result(), SingleInstance::Role::Busy);
    // The signal comes once per claim, however long the wait lasts.
    EXPECT_EQ(waiting.count(), 1);
}

TEST(SingleInstance, ASecondLaunchHandsItsSchemeURLsToTheRunningInstance)
{
    const QString socket = pelko::test::TestEnvironment::root() + "/instance.socket";
    SingleInstance running(socket);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::urlsReceived);

    // The second launch blocks on its socket, so it runs on a worker like a separate process.
    const QStringList urls = SingleInstance::schemeURLs({"--verbose", "pelko://open?id=X", "/tmp/a.mp4", "PELKO://open?path=/b"});
    // The scheme is matched without regard to case and the text is kept as typed; the option and
    // the bare path are dropped.
    EXPECT_EQ(urls, (QStringList{"pelko://open?id=X", "PELKO://open?path=/b"}));
    QFuture<bool> handed = QtConcurrent::run([&] { return SingleInstance(socket).handOff(urls); });
    // This wait must come before handed.result(): it runs the event loop in which the running
    // instance takes the connection, while result() would block that thread.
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
    // Whatever the close left behind, a file now occupies the path, and listening has to clear it
    // first.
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
    auto held = std::make_unique<LaunchLock>(first.lockPath(), std::chrono::seconds(5));
    ASSERT_TRUE(held->isHeld());

    // The second launch, on a worker like a separate process, either waits for that lock or
    // (unguarded) decides at once; in both cases the first goes on once it has.
    QSemaphore secondDecidingOrWaiting;
    SingleInstance second(socket);
    // The direct connection runs the release on the worker that emits the signal. A queued one
    // would need this thread's event loop, which is blocked in acquire() below.
    QObject::connect(&second, &SingleInstance::waitingForAnotherLaunch, &second,
                     [&] { secondDecidingOrWaiting.release(); }, Qt::DirectConnection);
    QFuture<SingleInstance::Role> claimed = QtConcurrent::run([&] {
        const SingleInstance::Role role = second.claim({"pelko://open?id=X"});
        // Releases also when the claim returned without waiting, so the acquire below cannot hang.
        secondDecidingOrWaiting.release();
        return role;
    });
    secondDecidingOrWaiting.acquire();
    // Listening comes before the lock is released, so the second launch finds a listener as soon
    // as it gets the lock.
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
    // With nobody to hand off to, the claim itself starts listening; no separate listen() is
    // needed.
    ASSERT_EQ(running.claim({}), SingleInstance::Role::Running);
    QSignalSpy received(&running, &SingleInstance::urlsReceived);
    const QStringList lines{"pelko://open?id=X", "https://example.com/v", "HTTP://example.com/w", "file:///tmp/a.mp4",
                            "ftp://example.com/x", "/tmp/b.mp4", "--version", "javascript:alert(1)"};
    QFuture<SingleInstance::Role> claimed = QtConcurrent::run([&] { return SingleInstance(socket).claim(lines); });
    ASSERT_TRUE(received.wait(5000));
    EXPECT_EQ(claimed.result(), SingleInstance::Role::HandedOff);
    // Four of the eight lines arrive, in their order: the program's own scheme, http and https in
    // either case, and file URLs. The ftp and javascript URLs, the bare path and the option do
    // not.
    EXPECT_EQ(received.takeFirst().at(0).toStringList(),
              (QStringList{"pelko://open?id=X", "https://example.com/v", "HTTP://example.com/w", "file:///tmp/a.mp4"}));
}
