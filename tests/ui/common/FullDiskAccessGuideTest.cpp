/*
 * Drives the guide that waits for access to a browser's profile folder, from the refusal through
 * the confirmation to the close. The guide tests hand it a scripted check and flip the answer
 * while it polls, then wait for grantedChanged on its state, so the outcome does not hang on real
 * folders. One test instead calls browserDataAccess on a folder it makes under the home directory.
 * Polling and the delayed close need a running event loop, which the spies' wait and qWait
 * provide.
 */
#include "FullDiskAccessGuide.h"
#include "common/Darkroom.h"
#include "support/ScreenshotHarness.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

namespace pelko::test {
namespace {

// A check whose answer the test sets, counting its calls.
struct ScriptedAccess {
    BrowserDataAccess answer = BrowserDataAccess::Refused;
    int calls = 0;
    // The lambda holds this, so a later change of answer reaches the next poll. The object must
    // therefore outlive the guide; each test declares it first, so it is destroyed last.
    FullDiskAccessGuide::AccessCheck check()
    {
        return [this](CookieBrowser) { ++calls; return answer; };
    }
};

TEST(FullDiskAccessGuide, GrantsOnceAndClosesItselfAfterTheConfirmation)
{
    ScriptedAccess access;
    FullDiskAccessGuide guide(nullptr, access.check());
    int granted = 0;
    guide.present(CookieBrowser::Firefox, [&] { ++granted; });
    ASSERT_TRUE(guide.isShown());
    // The Linux meaning: the profile folder is there but closed to reading; it is named, and
    // no system switch is spoken of.
    EXPECT_EQ(guide.state()->headline(), QStringLiteral("Pelko 无法读取 Firefox 的资料文件夹"));
    EXPECT_TRUE(guide.state()->detail().contains(QStringLiteral("~/.mozilla/firefox"))) << guide.state()->detail().toStdString();
    for (const QString &text : {guide.state()->headline(), guide.state()->detail()})
        for (const char *mac : {"系统设置", "完全磁盘访问", "macOS", "拖"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(mac))) << text.toStdString();
    QSignalSpy polled(guide.state(), &GuideState::grantedChanged);
    EXPECT_FALSE(polled.wait(1500)); // refused: still waiting after a check
    EXPECT_GE(access.calls, 1);

    access.answer = BrowserDataAccess::Readable;
    // The wait ends as soon as a poll sees the new answer; 10 s is only the upper limit.
    ASSERT_TRUE(polled.wait(10000));
    EXPECT_EQ(guide.state()->headline(), QStringLiteral("已授权"));
    EXPECT_EQ(guide.state()->detail(), QStringLiteral("现在可以使用 Firefox 的登录信息下载了。"));
    EXPECT_EQ(granted, 1);
    // Made after the grant, so it hears the close and not the earlier showing.
    QSignalSpy shown(&guide, &FullDiskAccessGuide::shownChanged);
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_FALSE(guide.isShown());
    // Still one: closing must not run the callback a second time.
    EXPECT_EQ(granted, 1);
}

TEST(FullDiskAccessGuide, OnlyAReadableFolderCountsAsGranted)
{
    ScriptedAccess access;
    access.answer = BrowserDataAccess::Unavailable; // a vanished folder or a disk error
    FullDiskAccessGuide guide(nullptr, access.check());
    bool granted = false;
    guide.present(CookieBrowser::Chrome, [&] { granted = true; });
    QSignalSpy changed(guide.state(), &GuideState::grantedChanged);
    EXPECT_FALSE(changed.wait(2300));
    // Two calls or more show that polling goes on after an Unavailable answer instead of giving
    // up.
    EXPECT_GE(access.calls, 2);
    EXPECT_FALSE(granted);
    EXPECT_FALSE(guide.state()->granted());
}

TEST(FullDiskAccessGuide, TheDelayedCloseSparesAGuidePresentedAfterIt)
{
    ScriptedAccess access;
    access.answer = BrowserDataAccess::Readable;
    FullDiskAccessGuide guide(nullptr, access.check());
    guide.present(CookieBrowser::None);
    QSignalSpy granted(guide.state(), &GuideState::grantedChanged);
    ASSERT_TRUE(granted.wait(10000)); // the confirmation shows; its close is queued for 1.6 s
    access.answer = BrowserDataAccess::Refused;
    guide.present(CookieBrowser::Firefox); // a new guide inside those 1.6 s
    // QPointer turns null if the state is deleted, so the comparison after the wait never uses a
    // dangling pointer.
    QPointer<GuideState> second = guide.state();
    // Runs 400 ms past the full delay, so the first guide's queued close has come due while the
    // second is showing.
    QTest::qWait(FullDiskAccessGuide::closeDelayMs + 400);
    EXPECT_TRUE(guide.isShown());
    EXPECT_EQ(guide.state(), second.data());

    // The close button during a confirmation closes at once; the queued close finds nothing.
    access.answer = BrowserDataAccess::Readable;
    QSignalSpy secondGranted(second.data(), &GuideState::grantedChanged);
    ASSERT_TRUE(secondGranted.wait(10000));
    guide.dismiss();
    EXPECT_FALSE(guide.isShown());
}

// Needs a home folder without .mozilla that may be written to: the first Firefox check relies on
// its absence, and the last step deletes it whole.
TEST(FullDiskAccessGuide, ProfileFoldersAreJudgedByListingThem)
{
    EXPECT_EQ(browserDataAccess(CookieBrowser::None), BrowserDataAccess::Readable);
    EXPECT_EQ(browserDataAccess(CookieBrowser::Safari), BrowserDataAccess::Unavailable);
    EXPECT_EQ(browserDataAccess(CookieBrowser::Firefox), BrowserDataAccess::Unavailable); // no folder
    QDir().mkpath(QDir::homePath() + QStringLiteral("/.mozilla/firefox"));
    EXPECT_EQ(browserDataAccess(CookieBrowser::Firefox), BrowserDataAccess::Readable);
    // Root reads folders whatever their permission bits, so the refusal can only be provoked as
    // another user.
    if (::geteuid() != 0) {
        QFile::setPermissions(QDir::homePath() + QStringLiteral("/.mozilla/firefox"), QFileDevice::WriteOwner);
        EXPECT_EQ(browserDataAccess(CookieBrowser::Firefox), BrowserDataAccess::Refused);
        // Reading and entering the folder must be allowed again before the recursive removal can
        // list and empty it.
        QFile::setPermissions(QDir::homePath() + QStringLiteral("/.mozilla/firefox"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QDir(QDir::homePath() + QStringLiteral("/.mozilla")).removeRecursively();
}

TEST(FullDiskAccessGuideScreens, InstructionsThenConfirmation)
{
    ScreenshotHarness screen;
    ScriptedAccess access;
    // The guide gets the harness's engine here because this test needs a real window. Declared
    // after the harness, it is destroyed before that engine.
    FullDiskAccessGuide guide(&screen.engine(), access.check());
    guide.present(CookieBrowser::Firefox);
    ASSERT_TRUE(guide.window());
    ASSERT_TRUE(screen.attach(guide.window()));
    EXPECT_EQ(guide.window()->width(), 440);
    screen.grab(QStringLiteral("waiting"));
    // Counts pixels near the text colour, which shows the headline was painted and not merely laid
    // out.
    EXPECT_GT(screen.countPixels(screen.sceneRect(QStringLiteral("headline")), Darkroom::text(), 40), 40);
    const QRectF detail = screen.sceneRect(QStringLiteral("detail"));
    EXPECT_GT(detail.height(), 20); // the instructions wrap onto two lines, never cut
    EXPECT_LE(detail.bottom(), guide.window()->height());

    // Flipped only after the waiting picture is taken and measured, since the next poll replaces
    // the instructions with the confirmation.
    access.answer = BrowserDataAccess::Readable;
    QSignalSpy granted(guide.state(), &GuideState::grantedChanged);
    ASSERT_TRUE(granted.wait(10000));
    screen.grab(QStringLiteral("granted"));
    EXPECT_GT(screen.countPixels(screen.sceneRect(QStringLiteral("checkmark")), Darkroom::green(), 40), 40);
    guide.dismiss();
}

} // namespace
} // namespace pelko::test
