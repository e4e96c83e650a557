#include "online/SiteStorageWipe.h"
#include "platform/TemporaryWorkFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

TEST(SiteStorageWipe, RemovesOnlyTheSiteStorageAndOnlyWhenAsked)
{
    TemporaryWorkFolder work;
    const QString profile = work.path() + "/WebProfile";
    const QString outside = work.path() + "/elsewhere";
    touch(profile + "/Local Storage/leveldb/000003.log");
    touch(profile + "/IndexedDB/http_site_0.indexeddb.leveldb/LOG");
    touch(profile + "/Session Storage/CURRENT");
    touch(profile + "/Cookies");
    touch(outside + "/keep.txt");
    ASSERT_TRUE(QFile::link(outside, profile + "/Service Worker"));

    // Not asked: nothing goes.
    EXPECT_TRUE(SiteStorageWipe::wipeIfRequested(profile));
    EXPECT_TRUE(QDir(profile + "/Local Storage").exists());

    ASSERT_TRUE(SiteStorageWipe::request(profile));
    EXPECT_TRUE(SiteStorageWipe::isRequested(profile));
    EXPECT_TRUE(SiteStorageWipe::wipeIfRequested(profile));
    for (const char *gone : {"Local Storage", "IndexedDB", "Session Storage", "Service Worker"})
        EXPECT_FALSE(QFileInfo(profile + "/" + gone).exists() || QFileInfo(profile + "/" + gone).isSymLink()) << gone;
    EXPECT_TRUE(QFile::exists(profile + "/Cookies")) << "cookies were cleared by the engine itself";
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt")) << "a link is removed, not what it points to";
    EXPECT_FALSE(SiteStorageWipe::isRequested(profile)) << "done once";
}

} // namespace
