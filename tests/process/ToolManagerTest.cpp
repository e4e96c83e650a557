/*
 * Follows a ToolManager through detection, automatic installs, cancellation and failure, with its
 * installer pointed at a loopback server. Operations go on after the call that starts them, so a
 * test awaits waitForOperation before it reads the settled status. The server publishes no assets,
 * which makes a started install fail and lets the request log show whether a download was tried.
 * Custom paths live in a map that the manager reaches through two callbacks. The last test changes
 * PATH and compares the chosen yt-dlp with the one a shell finds.
 */
#include "process/ToolManager.h"

#include "async/Sleep.h"
#include "process/ToolErrors.h"
#include "support/FakeExecutable.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

using namespace pelko;
using test::FakeExecutable;
using test::HttpResponse;
using test::LoopbackServer;

namespace {

class ToolManagerTest : public ::testing::Test {
protected:
    LoopbackServer site;
    QString bin = test::TestEnvironment::makeFolder(QStringLiteral("bin"));
    // Takes the place of saved settings. A tool without an entry reads as a null string, which
    // counts as having no custom path.
    QHash<ExternalTool, QString> stored;
    // Declared last so that it is destroyed first: its callbacks use stored through this, and its
    // installer talks to site.
    std::unique_ptr<ToolManager> manager;

    void SetUp() override
    {
        ToolReleaseHosts hosts;
        hosts.site = site.url(QStringLiteral("/"));
        hosts.api = site.url(QStringLiteral("/api"));
        hosts.siteOverridden = hosts.apiOverridden = true;
        CustomToolPaths paths{[this](ExternalTool tool) { return stored.value(tool); },
                              [this](ExternalTool tool, const QString &path) { stored.insert(tool, path); }};
        // The installer works in the same bin folder the tests write to, so files placed there are
        // seen as managed copies.
        manager = std::make_unique<ToolManager>(paths, std::make_shared<ToolInstaller>(bin, hosts));
    }

    // A managed yt-dlp laid out as the installer leaves it.
    void placeManagedYtDlp(const QString &version)
    {
        QDir(bin).mkpath(QStringLiteral("yt-dlp-1"));
        QFile file(bin + QStringLiteral("/yt-dlp-1/yt-dlp_linux"));
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("#!/bin/sh\necho %1\n").arg(version).toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
        // Targets are relative and resolve from bin: yt-dlp leads to yt-dlp-dist/yt-dlp_linux, and
        // yt-dlp-dist leads to yt-dlp-1. The last name has to be a link, because a plain file
        // there is taken as a reason to reinstall.
        QFile::link(QStringLiteral("yt-dlp-1"), bin + QStringLiteral("/yt-dlp-dist"));
        QFile::link(QStringLiteral("yt-dlp-dist/yt-dlp_linux"), bin + QStringLiteral("/yt-dlp"));
    }

    // An operation that runs until it is cancelled.
    static Task<> untilCancelled(ToolProgress progress, CancelToken token)
    {
        progress(0.25, QStringLiteral("正在下载 yt-dlp…"));
        // The token ends this wait early. Thirty seconds is far longer than the tests need, so the
        // operation is still running when they look at it.
        co_await sleepFor(std::chrono::seconds(30), token);
    }
};

} // namespace

TEST_F(ToolManagerTest, DetectsDebiansToolsAndTriesQuickJSOnce)
{
    // Before the first look at the system a tool counts as being checked, not as missing.
    for (ExternalTool tool : allCases<ExternalTool>())
        EXPECT_EQ(manager->status(tool), ToolStatus::checking());
    if (!QFileInfo(QStringLiteral("/usr/bin/yt-dlp")).isExecutable() || !QFileInfo(QStringLiteral("/usr/bin/ffmpeg")).isExecutable())
        GTEST_SKIP() << "Debian's yt-dlp and ffmpeg are not installed";
    test::await(manager->prepareTools());
    const auto ytdlp = manager->status(ExternalTool::YtDlp).installedCopy();
    ASSERT_TRUE(ytdlp.has_value());
    EXPECT_FALSE(ytdlp->isManaged);
    EXPECT_TRUE(ytdlp->version.has_value());
    const auto ffmpeg = manager->status(ExternalTool::FFmpeg).installedCopy();
    ASSERT_TRUE(ffmpeg.has_value());
    EXPECT_TRUE(ffmpeg->supportsSubtitleBurnIn);
    // The update check is meant for copies in the tools folder, so a system copy must not set this
    // flag.
    EXPECT_FALSE(manager->checkedForYtDlpUpdate()); // not managed: no update

    if (QFileInfo(QStringLiteral("/usr/bin/qjs")).isExecutable())
        return;
    // QuickJS is missing while yt-dlp is present: one automatic install, which fails here.
    // Nobody asked for it, so it reads as not installed, with 安装, rather than as a failure.
    EXPECT_TRUE(manager->triedInstallingQuickJS());
    // No release route exists on the loopback site, so the install ends in an error by itself and
    // needs no cancelling.
    test::await(manager->waitForOperation(ExternalTool::QuickJS));
    EXPECT_EQ(manager->status(ExternalTool::QuickJS).kind(), ToolStatus::Kind::Missing);
    // Looking at yt-dlp again must not start a second QuickJS install: the one attempt is
    // remembered by the manager.
    test::await(manager->refreshStatus(ExternalTool::YtDlp));
    EXPECT_FALSE(manager->hasOperation(ExternalTool::QuickJS));
    EXPECT_THROW(manager->executablePath(ExternalTool::QuickJS), ToolMissingError);
}

TEST_F(ToolManagerTest, OneOperationPerToolAndCancellationIsNoFailure)
{
    manager->startOperation(ExternalTool::YtDlp, true, &ToolManagerTest::untilCancelled);
    // Gives the operation time to start and its report time to reach the status.
    test::await(sleepFor(std::chrono::milliseconds(20)));
    const ToolStatus running = manager->status(ExternalTool::YtDlp);
    EXPECT_EQ(running, ToolStatus::working(0.25, QStringLiteral("正在下载 yt-dlp…")));
    bool secondRan = false;
    // A second operation for a busy tool is dropped rather than queued: none is left once the
    // first one has ended.
    manager->startOperation(ExternalTool::YtDlp, true, [&](ToolProgress, CancelToken) -> Task<> {
        secondRan = true;
        co_return;
    });
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(manager->status(ExternalTool::YtDlp), running);

    manager->cancelOperation(ExternalTool::YtDlp);
    test::await(manager->waitForOperation(ExternalTool::YtDlp));
    EXPECT_FALSE(manager->hasOperation(ExternalTool::YtDlp));
    // Which of the two it is depends on whether the machine has a yt-dlp of its own. Failed would
    // mean that the cancellation was taken for an error.
    const ToolStatus::Kind after = manager->status(ExternalTool::YtDlp).kind();
    EXPECT_TRUE(after == ToolStatus::Kind::Installed || after == ToolStatus::Kind::Missing);
}

TEST_F(ToolManagerTest, ALateProgressReportDoesNotReviveWorking)
{
    // Reports and returns at once, so the report may still be on its way when the operation is
    // over.
    manager->startOperation(ExternalTool::QuickJS, true, [](ToolProgress progress, CancelToken) -> Task<> {
        progress(0.9, QStringLiteral("正在下载 QuickJS…"));
        co_return;
    });
    test::await(manager->waitForOperation(ExternalTool::QuickJS));
    // Leaves time for such a report to arrive. Acting on it would show the tool as working with no
    // operation left to end that state.
    test::await(sleepFor(std::chrono::milliseconds(20)));
    EXPECT_FALSE(manager->status(ExternalTool::QuickJS).isWorking());
}

TEST_F(ToolManagerTest, ACustomFFmpegPathIsNeverReplacedByADownload)
{
    FakeExecutable ffmpeg(QStringLiteral("ffmpeg"));
    // The filter list names scale but not subtitles, so this ffmpeg runs and has a version but
    // cannot burn in subtitles.
    ffmpeg.runs(QStringLiteral("case \"$2\" in -version) echo 'ffmpeg version 4.4';; -filters) echo ' ... scale';; esac")).write();
    stored.insert(ExternalTool::FFmpeg, ffmpeg.path());
    // Passing true asks for subtitle burn-in, which this copy lacks; with false, below, the same
    // copy is good enough. The empty request log shows that the lack did not lead to a download.
    EXPECT_FALSE(test::await(manager->waitForTool(ExternalTool::FFmpeg, true)));
    EXPECT_TRUE(site.requests().isEmpty());
    EXPECT_EQ(manager->status(ExternalTool::FFmpeg).installedCopy()->version, QStringLiteral("4.4"));
    EXPECT_TRUE(test::await(manager->waitForTool(ExternalTool::FFmpeg, false)));
}

TEST_F(ToolManagerTest, CustomPathsAreStoredAndQuickJSHasNone)
{
    // QuickJS takes no custom path: the call does nothing, and the storing callback is not
    // reached.
    manager->setCustomPath(ExternalTool::QuickJS, QStringLiteral("/x/qjs"));
    EXPECT_FALSE(stored.contains(ExternalTool::QuickJS));
    EXPECT_EQ(manager->customPath(ExternalTool::QuickJS), std::nullopt);
    manager->setCustomPath(ExternalTool::YtDlp, std::nullopt);
    // Clearing a path writes an empty string instead of leaving the entry alone; without an entry
    // the default "unset" would come back.
    EXPECT_EQ(stored.value(ExternalTool::YtDlp, QStringLiteral("unset")), QString());
    // A path that leads nowhere makes the tool missing, even on a machine with a yt-dlp on PATH.
    manager->setCustomPath(ExternalTool::YtDlp, QStringLiteral("/nonexistent/yt-dlp"));
    test::await(manager->refreshStatus(ExternalTool::YtDlp));
    EXPECT_EQ(manager->status(ExternalTool::YtDlp), ToolStatus::missing());
    EXPECT_THROW(manager->executablePath(ExternalTool::YtDlp), ToolMissingError);
}

TEST_F(ToolManagerTest, AQuietUpdateThatFailsKeepsYtDlpInstalled)
{
    placeManagedYtDlp(QStringLiteral("2025.01.01"));
    site.route(QStringLiteral("/yt-dlp/yt-dlp/releases/latest"), HttpResponse::text(500, "down"));
    test::await(manager->refreshStatus(ExternalTool::YtDlp));
    // The flag is set once the check has been started, so the operation still has to be awaited
    // before the status is read.
    EXPECT_TRUE(manager->checkedForYtDlpUpdate());
    test::await(manager->waitForOperation(ExternalTool::YtDlp));
    const auto installed = manager->status(ExternalTool::YtDlp).installedCopy();
    ASSERT_TRUE(installed.has_value());
    EXPECT_TRUE(installed->isManaged);
    EXPECT_EQ(installed->path, bin + QStringLiteral("/yt-dlp"));
    // The number is remembered instead of fixed at 1, since one check may send more than one
    // request. What matters is that a second refresh adds none.
    const auto checks = site.requestsTo(QStringLiteral("/yt-dlp/yt-dlp/releases/latest")).size();
    EXPECT_GE(checks, 1);

    // Only one automatic check per run; the update button reports its failure.
    test::await(manager->refreshStatus(ExternalTool::YtDlp));
    test::await(manager->waitForOperation(ExternalTool::YtDlp));
    EXPECT_EQ(site.requestsTo(QStringLiteral("/yt-dlp/yt-dlp/releases/latest")).size(), checks);
    // Passing false makes the update a requested one, so the same 500 that left the status alone
    // before now becomes the status.
    manager->installOrUpdateYtDlp(false);
    test::await(manager->waitForOperation(ExternalTool::YtDlp));
    EXPECT_EQ(manager->status(ExternalTool::YtDlp), ToolStatus::failed(QStringLiteral("下载失败：HTTP 500（127.0.0.1）")));
}

TEST_F(ToolManagerTest, APlainYtDlpFileInTheToolsFolderIsReinstalled)
{
    QFile file(bin + QStringLiteral("/yt-dlp"));
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\necho 2020.01.01\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner);
    test::await(manager->refreshStatus(ExternalTool::YtDlp));
    // The old file runs and prints a version, yet the refresh has already started a reinstall by
    // the time it returns.
    EXPECT_TRUE(manager->status(ExternalTool::YtDlp).isWorking());
    test::await(manager->waitForOperation(ExternalTool::YtDlp));
    // The release page has no route, so the reinstall stops after this one request. Unlike the
    // quiet update, it leaves the tool as Failed.
    EXPECT_EQ(site.requestsTo(QStringLiteral("/yt-dlp/yt-dlp/releases/latest")).size(), 1);
    EXPECT_EQ(manager->status(ExternalTool::YtDlp).kind(), ToolStatus::Kind::Failed);
}

namespace {

// Sets PATH for the test and puts the old one back.
struct PathForTest {
    // Member initialisers run before the constructor body, so this holds the old value by the time
    // PATH is overwritten.
    QByteArray saved = qgetenv("PATH");
    explicit PathForTest(const QString &path) { qputenv("PATH", path.toUtf8()); }
    ~PathForTest() { qputenv("PATH", saved); }
};

// The shell inherits this process's environment and so sees a PATH set by PathForTest. A name it
// cannot find gives an empty string.
QString shellFinds(const QString &name)
{
    QProcess shell;
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("command -v %1").arg(name)});
    shell.waitForFinished();
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

} // namespace

// A user installs a newer yt-dlp of their own (pipx, pip --user) because sites break old ones:
// the copy used is the one their shell runs, the first on PATH, before the system's.
TEST_F(ToolManagerTest, TheYtDlpUsedIsTheFirstOnPathAsAShellFindsIt)
{
    FakeExecutable newer(QStringLiteral("yt-dlp"));
    newer.printsOut({QStringLiteral("2025.10.22")}).write();
    FakeExecutable older(QStringLiteral("yt-dlp"));
    older.printsOut({QStringLiteral("2024.12.13")}).write();
    struct Case {
        QString path;
        QString used;
        QString version;
    };
    // The second case puts the older copy first, so position on PATH decides and not the higher
    // version number.
    for (const Case &c : {Case{newer.folder() + ":" + older.folder() + ":/usr/local/bin:/usr/bin:/bin", newer.path(), "2025.10.22"},
                          Case{older.folder() + ":/usr/bin:" + newer.folder(), older.path(), "2024.12.13"}}) {
        // Lives for one pass, so the old PATH is back before the next case sets its own.
        const PathForTest path(c.path);
        // Confirms with a real shell that the expected path is right before the manager is held to
        // it.
        EXPECT_EQ(shellFinds(QStringLiteral("yt-dlp")), c.used) << c.path.toStdString();
        // The same manager serves both cases, so PATH has to be read again at each refresh.
        test::await(manager->refreshStatus(ExternalTool::YtDlp));
        const auto used = manager->status(ExternalTool::YtDlp).installedCopy();
        ASSERT_TRUE(used.has_value()) << c.path.toStdString();
        EXPECT_EQ(used->path, c.used) << c.path.toStdString();
        EXPECT_EQ(used->version, c.version);
        EXPECT_FALSE(used->isManaged);
        EXPECT_EQ(manager->executablePath(ExternalTool::YtDlp), c.used);
    }
    // A chosen path still comes first.
    const PathForTest path(newer.folder() + ":/usr/bin");
    manager->setCustomPath(ExternalTool::YtDlp, older.path());
    test::await(manager->refreshStatus(ExternalTool::YtDlp));
    const auto chosen = manager->status(ExternalTool::YtDlp).installedCopy();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->path, older.path());
}
