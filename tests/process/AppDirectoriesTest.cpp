/*
 * Checks the program's folders, the proxy taken from the environment and the one-time removal of
 * the old HTTP cache. Most of it works on real folders under the paths that Qt reports. The proxy
 * cases instead pass in an environment of their own, and the exit case needs a child process,
 * since its folder is to vanish only when a program ends.
 */
#include "platform/AppDirectories.h"
#include "platform/SystemProxy.h"
#include "process/HttpCachePurge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace pelko;

TEST(AppDirectories, SupportFoldersLiveUnderTheDataFolder)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(AppDirectories::toolsFolder(), data + QStringLiteral("/Pelko/bin"));
    EXPECT_EQ(AppDirectories::partialDownloadsFolder(), data + QStringLiteral("/Pelko/Partial Downloads"));
    // These two are checked for existence and not just for their path: asking for the folder must
    // leave it there, ready for use.
    EXPECT_TRUE(QFileInfo(AppDirectories::modelsFolder()).isDir());
    EXPECT_TRUE(QFileInfo(AppDirectories::keyValueStoreFolder()).isDir());
}

TEST(AppDirectories, TemporaryWorkFoldersArePrivateAndNew)
{
    const QString first = AppDirectories::makeTemporaryWorkFolder();
    const QString second = AppDirectories::makeTemporaryWorkFolder();
    EXPECT_NE(first, second);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(first).constData(), &info), 0);
    // 0700 gives the owner alone access, which matters in a temporary folder shared with other
    // users.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(first.startsWith(QDir::tempPath() + QStringLiteral("/Pelko-")));
}

TEST(AppDirectoriesDeathTest, WorkFoldersThatUnfinishedWorkHoldsGoWhenTheProgramExits)
{
    // The statement below runs in a child process whose variables the parent cannot see, so the
    // folder's name is handed back through this file.
    const QString record = QDir::tempPath() + QStringLiteral("/made-folder.txt");
    EXPECT_EXIT(
        {
            // Work that never ends before the exit: a tool install still waiting for its download.
            const QString folder = AppDirectories::makeTemporaryWorkFolder();
            QFile(folder + QStringLiteral("/download.part")).open(QIODevice::WriteOnly);
            QFile file(record);
            file.open(QIODevice::WriteOnly);
            file.write(QFile::encodeName(folder));
            file.close();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString folder = QFile::decodeName(file.readAll());
    // Without this check an empty or wrong record would let the next line pass, as a path that
    // never existed does not exist either.
    ASSERT_TRUE(folder.startsWith(QDir::tempPath() + QStringLiteral("/Pelko-")));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

struct ProxyCase {
    std::vector<std::pair<const char *, const char *>> variables;
    const char *expected; // nullptr: absent
};

class SystemProxyTest : public ::testing::TestWithParam<ProxyCase> {};

TEST_P(SystemProxyTest, ReadsTheEnvironment)
{
    // Starts empty, so proxy variables set on the machine that runs the test have no effect.
    QProcessEnvironment environment;
    for (const auto &[name, value] : GetParam().variables)
        environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    const auto proxy = systemProxy(environment);
    if (GetParam().expected)
        EXPECT_EQ(proxy, QString::fromLatin1(GetParam().expected));
    else
        EXPECT_EQ(proxy, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Variables, SystemProxyTest, ::testing::Values(
    ProxyCase{{}, nullptr},
    ProxyCase{{{"https_proxy", ""}, {"http_proxy", "http://h:80"}}, "http://h:80"},
    ProxyCase{{{"HTTPS_PROXY", "https://secure.example:8443"}, {"http_proxy", "http://h:80"}}, "http://secure.example:8443"},
    ProxyCase{{{"http_proxy", "proxy.lan:3128"}}, "http://proxy.lan:3128"},
    ProxyCase{{{"http_proxy", "http://noport"}}, nullptr},
    ProxyCase{{{"https_proxy", "http://user:pw@h:81"}}, "http://h:81"}));

TEST(HttpCachePurge, RunsOnceAndAlwaysSetsTheFlag)
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Pelko");
    QDir().mkpath(cache + QStringLiteral("/fsCachedData"));
    QFile(cache + QStringLiteral("/Cache.db")).open(QIODevice::WriteOnly);
    bool purged = false;
    // The flag lives with the caller: the first function reads it and the second sets it, once the
    // purge has run.
    purgeHttpCacheOnce([&] { return purged; }, [&] { purged = true; });
    EXPECT_TRUE(purged);
    EXPECT_FALSE(QFile::exists(cache + QStringLiteral("/Cache.db")));
    EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("/fsCachedData")));

    // The file is made again while the flag is set. It must stay, and the setter must not be
    // called a second time, or FAIL() reports it.
    QFile(cache + QStringLiteral("/Cache.db")).open(QIODevice::WriteOnly);
    purgeHttpCacheOnce([&] { return purged; }, [&] { FAIL(); });
    EXPECT_TRUE(QFile::exists(cache + QStringLiteral("/Cache.db")));
}
