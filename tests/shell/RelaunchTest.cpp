/*
 * Starts a short-lived process and the relaunch script beside it, then checks that the program is
 * started once that process is gone and not before. A marker file written by the fake program is
 * the evidence.
 */
#include "shell/Relaunch.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace pelko;

TEST(Relaunch, StartsTheProgramOnlyAfterTheOldProcessEnded)
{
    // The program path goes in as "$0", so spaces and quotes in it are harmless.
    const QString folder = pelko::test::TestEnvironment::makeFolder("relaunch dir \"quoted\"");
    const QString marker = folder + "/started";
    const QString program = folder + "/fake pelko";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The marker path sits in single quotes because the folder name holds spaces and double
    // quotes.
    script.write(QString("#!/bin/sh\necho started > '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess old;
    old.start("sleep", {"0.3"});
    ASSERT_TRUE(old.waitForStarted());
    QProcess relaunch;
    relaunch.start("/bin/sh", relaunchArguments(old.processId(), program));
    ASSERT_TRUE(relaunch.waitForStarted());
    EXPECT_FALSE(relaunch.waitForFinished(100));
    EXPECT_FALSE(QFile::exists(marker));
    // kill -0 still succeeds on an ended child until its parent has reaped it, which this wait
    // does.
    ASSERT_TRUE(old.waitForFinished());
    ASSERT_TRUE(relaunch.waitForFinished(5000));
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_TRUE(relaunchScript(42).startsWith("while kill -0 42 2>/dev/null;"));
}
