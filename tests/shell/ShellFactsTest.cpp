// Settings enumerations, cookie browsers, the interface language, the relaunch and the
// machine facts.
#include "export/ExportChoices.h"
#include "library/LibraryTypes.h"
#include "model/SubtitleChoices.h"
#include "online/CookieBrowserAccess.h"
#include "online/DownloadChoices.h"
#include "settings/SettingsChoices.h"
#include "settings/InterfaceLanguage.h"
#include "settings/MachineFacts.h"
#include "shell/Relaunch.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace pelko;

TEST(SettingsEnumerations, RawValuesAreExactAndOrdered)
{
    // For these two enumerations the empty string is the raw value of a real case. The three below
    // have no such case, so they give an empty optional.
    EXPECT_EQ(parseRaw<CookieBrowser>(""), CookieBrowser::None);
    EXPECT_EQ(parseRaw<AppLanguage>(""), AppLanguage::System);
    EXPECT_FALSE(parseRaw<SubtitleSize>(""));
    EXPECT_FALSE(parseRaw<DownloadSubtitlePlan>(""));
    EXPECT_FALSE(parseRaw<VideoEncoder>(""));
    // Matching is exact: a capitalised spelling gives no case.
    EXPECT_FALSE(parseRaw<CookieBrowser>("Safari"));
    EXPECT_FALSE(parseRaw<VideoEncoder>("X264"));
    // The count and the last case pin the order, on which the list of installed browsers depends
    // as well.
    EXPECT_EQ(allCases<CookieBrowser>().size(), 9);
    EXPECT_EQ(allCases<CookieBrowser>().last(), CookieBrowser::Opera);
    for (AppLanguage language : allCases<AppLanguage>())
        EXPECT_EQ(parseRaw<AppLanguage>(rawValue(language)), language);
    EXPECT_EQ(parseRaw<ClipAmount>("many"), ClipAmount::Many);
    EXPECT_EQ(rawValue(VideoImportMode::Link), "link");
    EXPECT_EQ(ffmpegVideoArguments(VideoEncoder::X264),
              (QStringList{"-c:v", "libx264", "-preset", "medium", "-crf", "20"}));
    EXPECT_EQ(cookieBrowserDisplayName(CookieBrowser::None), "不使用");
    EXPECT_EQ(subtitleSizeLabel(SubtitleSize::Large), "大");
}

TEST(SettingsEnumerations, PlanSwitchesEditThePlan)
{
    using P = DownloadSubtitlePlan;
    // Translation needs recognition, so switching recognition off takes translation with it:
    // Translated becomes None, not Original.
    EXPECT_EQ(withRecognition(P::Translated, false), P::None);
    EXPECT_EQ(withRecognition(P::None, true), P::Original);
    // Switching on what the plan already includes must not lower it to Original.
    EXPECT_EQ(withRecognition(P::Translated, true), P::Translated);
    // Switching translation on brings recognition along, so None goes straight to Translated;
    // switching it off keeps recognition and gives Original.
    EXPECT_EQ(withTranslation(P::None, true), P::Translated);
    EXPECT_EQ(withTranslation(P::Translated, false), P::Original);
    EXPECT_TRUE(recognizes(P::Original));
    EXPECT_FALSE(translates(P::Original));
}

TEST(CookieBrowserAccess, ListsInstalledProfilesInEnumerationOrder)
{
    // Holds only while the home has no browser folder, so it must come before the folders made
    // below.
    EXPECT_EQ(CookieBrowserAccess::installed(), QList<CookieBrowser>{CookieBrowser::None});
    for (CookieBrowser browser : allCases<CookieBrowser>())
        EXPECT_FALSE(CookieBrowserAccess::needsFullDiskAccess(browser));

    const QString home = QDir::homePath();
    QDir().mkpath(home + "/.mozilla/firefox");
    QDir().mkpath(home + "/.config/chromium");
    QDir().mkpath(home + "/.config");
    QFile file(home + "/.config/vivaldi"); // a file in place of the folder counts
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Firefox's folder was made first but Chromium is listed first: the order is that of the
    // enumeration, not of creation.
    EXPECT_EQ(CookieBrowserAccess::installed(),
              (QList<CookieBrowser>{CookieBrowser::None, CookieBrowser::Chromium, CookieBrowser::Firefox,
                                    CookieBrowser::Vivaldi}));
    EXPECT_FALSE(CookieBrowserAccess::isInstalled(CookieBrowser::Safari));
    // None stands for using no browser, so it counts as installed without a folder.
    EXPECT_TRUE(CookieBrowserAccess::isInstalled(CookieBrowser::None));
    EXPECT_FALSE(CookieBrowserAccess::needsFullDiskAccess(CookieBrowser::Firefox));
    EXPECT_FALSE(CookieBrowserAccess::needsFullDiskAccess(CookieBrowser::Vivaldi));
}

TEST(CookieBrowserAccess, AnUnreadableProfileNeedsAccess)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every folder";
    const QString folder = QDir::homePath() + "/.config/google-chrome";
    QDir().mkpath(folder);
    // Empty permissions are mode 000: the folder is still there, but its owner cannot list it.
    QFile::setPermissions(folder, QFile::Permissions());
    EXPECT_TRUE(CookieBrowserAccess::needsFullDiskAccess(CookieBrowser::Chrome));
    // Giving the mode back shows that the answer is worked out afresh on each call, and leaves a
    // folder that can be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(CookieBrowserAccess::needsFullDiskAccess(CookieBrowser::Chrome));
}

TEST(InterfaceLanguage, ChosenLanguageWinsElseTheSystemsAmongTheFive)
{
    // An explicit choice gives one code and ignores the system's list.
    EXPECT_EQ(InterfaceLanguage::candidateCodes(AppLanguage::Korean, {"en-US"}), QStringList{"ko"});
    // fr-FR is not offered and drops out, zh-Hant-TW is reduced to zh-Hant and en-GB to en, and
    // the system's order is kept.
    EXPECT_EQ(InterfaceLanguage::candidateCodes(AppLanguage::System, {"fr-FR", "zh-Hant-TW", "en-GB"}),
              (QStringList{"zh-Hant", "en"}));
}

TEST(MachineFacts, DefaultThreadsFollowTheProcessors)
{
    EXPECT_EQ(defaultWhisperThreads(std::nullopt, 4), 2);
    EXPECT_EQ(defaultWhisperThreads(std::nullopt, 2), 1);
    // Twelve processors give 8 threads by default, while the explicit 10 on the next line is
    // passed through unchanged.
    EXPECT_EQ(defaultWhisperThreads(std::nullopt, 12), 8);
    EXPECT_EQ(defaultWhisperThreads(10, 12), 10);
    // Without arguments the result depends on the machine, so only the lower bound can be checked.
    EXPECT_GE(defaultWhisperThreads(), 1);
}

TEST(Relaunch, StartsTheProgramOnlyAfterTheOldProcessEnded)
{
    // The program path goes in as "$0", so spaces and quotes in it are harmless.
    const QString folder = pelko::test::TestEnvironment::makeFolder("relaunch dir \"quoted\"");
    const QString marker = folder + "/started";
    const QString program = folder + "/fake pelko";
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The fake program leaves a file as proof that it ran; single quotes keep the double quotes
    // and spaces of the path intact.
    script.write(QString("#!/bin/sh\necho started > '%1'\n").arg(marker).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Stands for the old program: it lives for 0.3 s, longer than the 100 ms check below.
    QProcess old;
    old.start("sleep", {"0.3"});
    ASSERT_TRUE(old.waitForStarted());
    QProcess relaunch;
    relaunch.start("/bin/sh", relaunchArguments(old.processId(), program));
    ASSERT_TRUE(relaunch.waitForStarted());
    EXPECT_FALSE(relaunch.waitForFinished(100));
    EXPECT_FALSE(QFile::exists(marker));
    // Reaps the ended child. Until then its process id still exists and kill -0 keeps the script
    // looping.
    ASSERT_TRUE(old.waitForFinished());
    ASSERT_TRUE(relaunch.waitForFinished(5000));
    EXPECT_TRUE(QFile::exists(marker));
    // Signal 0 delivers nothing and only asks whether the process exists.
    EXPECT_TRUE(relaunchScript(42).startsWith("while kill -0 42 2>/dev/null;"));
}
