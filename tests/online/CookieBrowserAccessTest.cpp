#include "online/CookieBrowserAccess.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>
#include <unistd.h>

using namespace pelko;

TEST(CookieBrowserAccess, ListsInstalledProfilesInEnumerationOrder)
{
    EXPECT_EQ(CookieBrowserAccess::installed(), QList<CookieBrowser>{CookieBrowser::None});
    for (CookieBrowser browser : allCases<CookieBrowser>())
        EXPECT_FALSE(CookieBrowserAccess::needsFullDiskAccess(browser));

    const QString home = QDir::homePath();
    QDir().mkpath(home + "/.mozilla/firefox");
    QDir().mkpath(home + "/.config/chromium");
    QDir().mkpath(home + "/.config");
    QFile file(home + "/.config/vivaldi"); // a file in place of the folder counts
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(CookieBrowserAccess::installed(),
              (QList<CookieBrowser>{CookieBrowser::None, CookieBrowser::Chromium, CookieBrowser::Firefox,
                                    CookieBrowser::Vivaldi}));
    EXPECT_FALSE(CookieBrowserAccess::isInstalled(CookieBrowser::Safari));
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
    QFile::setPermissions(folder, QFile::Permissions());
    EXPECT_TRUE(CookieBrowserAccess::needsFullDiskAccess(CookieBrowser::Chrome));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(CookieBrowserAccess::needsFullDiskAccess(CookieBrowser::Chrome));
}
