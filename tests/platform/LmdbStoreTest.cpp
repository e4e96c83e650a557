/*
 * Checks the LMDB wrapper on real files: where each layout puts its data file and with which
 * permissions, and how keys that LMDB itself would refuse are stored. Each store is opened in a
 * fresh folder with a 1 MiB size.
 */
#include "platform/LmdbStore.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pelko;

namespace {

int modeOf(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

} // namespace

TEST(LmdbStore, EachLayoutKeepsItsFilesAndMode)
{
    const QString root = test::TestEnvironment::makeFolder(QStringLiteral("kv"));
    // A fixed umask makes the modes the same on each machine: 0022 clears only write bits for
    // group and others, which neither 0644 nor 0600 has.
    const ::mode_t old = ::umask(0022);
    auto folder = LmdbStore::open(root + "/thumbnails", {LmdbStore::Layout::Folder, 0644, size_t(1) << 20});
    auto file = LmdbStore::open(root + "/deeper/t.mdb", {LmdbStore::Layout::File, 0600, size_t(1) << 20});
    ::umask(old);
    ASSERT_TRUE(folder);
    ASSERT_TRUE(file);
    EXPECT_EQ(folder->dataFilePath(), root + "/thumbnails/data.mdb");
    EXPECT_EQ(modeOf(folder->dataFilePath()), 0644);
    EXPECT_EQ(file->dataFilePath(), root + "/deeper/t.mdb");
    EXPECT_EQ(modeOf(file->dataFilePath()), 0600);
    EXPECT_TRUE(QFileInfo::exists(root + "/deeper/t.mdb-lock"));
}

TEST(LmdbStore, EmptyAndLongKeysAreHashedAndDistinct)
{
    auto store = LmdbStore::open(test::TestEnvironment::makeFolder(QStringLiteral("keys")),
                                 {LmdbStore::Layout::Folder, 0644, size_t(1) << 20});
    ASSERT_TRUE(store);
    // LMDB refuses empty keys and, as usually built, those over 511 bytes; 600 is past that limit.
    const QString longKey(600, QLatin1Char('k'));
    EXPECT_EQ(store->storedKey(QStringLiteral("short")), QByteArray("short"));
    EXPECT_TRUE(store->storedKey(QString()).startsWith("sha256:"));
    EXPECT_TRUE(store->storedKey(longKey).startsWith("sha256:"));
    // The two keys share their first 600 characters, so a stored key that was merely cut short
    // would make them collide.
    EXPECT_NE(store->storedKey(longKey), store->storedKey(longKey + QLatin1Char('k')));

    ASSERT_TRUE(store->setValues({{QString(), "empty"}, {longKey, "long"}}));
    EXPECT_EQ(store->value(QString()), QByteArray("empty"));
    EXPECT_EQ(store->value(longKey), QByteArray("long"));
    EXPECT_FALSE(store->value(longKey + QLatin1Char('k')));
    EXPECT_EQ(store->entryCount(), 2);
    EXPECT_TRUE(store->removeAll());
    EXPECT_EQ(store->entryCount(), 0);
}
