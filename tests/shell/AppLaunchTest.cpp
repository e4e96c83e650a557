// The program's start beside its environment: the one-time cache purge and the launch task
// that detects the tools and so runs their automatic rules.
#include "settings/SettingsFixture.h"

#include "platform/AppDirectories.h"
#include "process/ToolManager.h"
#include "shell/AppEnvironment.h"
#include "shell/AppLaunch.h"
#include "support/LoopbackServer.h"
#include "support/TestTask.h"

#include <QStandardPaths>

using namespace pelko;
using namespace pelko::test;

TEST_F(SettingsTest, TheInitialiserPurgesTheHttpCacheOnce)
{
    AppLaunch::initialise(*defaults);
    EXPECT_EQ(defaults->boolean(QStringLiteral("httpCachePurgedForCredentials")), true);
    EXPECT_EQ(stored().value(QStringLiteral("httpCachePurgedForCredentials")), QJsonValue(true));
}

TEST_F(SettingsTest, TheLaunchTaskFindsTheToolsAndRunsTheirAutomaticRules)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        GTEST_SKIP() << "FFmpeg is needed";
    // Release downloads go to a loopback server that has none, so automatic installs fail here.
    LoopbackServer releases;
    qputenv("PELKO_RELEASE_HOST", releases.url(QStringLiteral("/")).toString().toUtf8());
    qputenv("PELKO_RELEASE_API_HOST", releases.url(QStringLiteral("/api")).toString().toUtf8());
    // An old single-file yt-dlp in the tools folder: its first detection reinstalls it.
    QFile old(AppDirectories::toolsFolder() + QStringLiteral("/yt-dlp"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("#!/bin/sh\necho 2023.01.01\n");
    old.close();
    old.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    AppEnvironment environment(*defaults, keychain, &usage);
    ToolManager &tools = environment.tools();
    EXPECT_EQ(tools.status(ExternalTool::FFmpeg).kind(), ToolStatus::Kind::Checking);
    await(AppLaunch::prepareTools(tools));
    EXPECT_TRUE(tools.status(ExternalTool::FFmpeg).isInstalled());
    // The reinstall ran and failed: this release host has nothing.
    await(tools.waitForOperation(ExternalTool::YtDlp));
    EXPECT_EQ(tools.status(ExternalTool::YtDlp).kind(), ToolStatus::Kind::Failed);
    EXPECT_FALSE(releases.requests().isEmpty());
}
