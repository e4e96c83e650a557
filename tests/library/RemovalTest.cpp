/*
 * Checks what becomes of a film's folder, its place in the list and its linked video when the film
 * is removed, by way of the Trash or for good. Each test opens a library of its own, waits for the
 * removal and then looks at the list, the disk or both. Failures are produced in two ways: by a
 * replacement trash mover that only returns an outcome, and by a real folder made unwritable. A
 * film that could not be moved has to stay listed with its folder in place.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryError.h"
#include "support/MediaFixtures.h"

#include <QStandardPaths>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

TEST(Removal, MovesTheFolderToTheFreedesktopTrash)
{
    OpenLibrary library;
    const MediaItem::Ptr film = library.service->createItem(QStringLiteral("Unwanted"));
    // This name is needed after the move: it is shared by the folder under files and the
    // .trashinfo file under info, the pair that makes up one entry in the freedesktop Trash.
    const QString name = QFileInfo(film->folderPath()).fileName();
    await(library.service->moveToTrash(film));
    EXPECT_TRUE(library.service->items().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(film->folderPath()));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/") + name + QStringLiteral("/item.json")));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo")));
    library.service->save(film); // gone from the list: never written back
    // Forces out any pending write; without it the check below could pass merely because nothing
    // had been written yet.
    library.flush();
    EXPECT_FALSE(QFileInfo::exists(film->folderPath()));
}

TEST(Removal, WithoutTrashTheFilmStaysUntilDeletedForGood)
{
    OpenLibrary library;
    const QString linked = TestEnvironment::makeFolder(QStringLiteral("outside")) + QStringLiteral("/film.mp4");
    QFile::copy(MediaFixtures::path(MediaFixtures::Kind::SilentVideo), linked);
    const MediaItem::Ptr film = await(library.service->importVideo(linked, VideoImportMode::Link));
    // The mover leaves the folder alone, so only the service's answer to the outcome is tested:
    // NotSupported must surface as TrashUnavailable, and Failed, further down, as LibraryError.
    library.service->setTrashMover([](const QString &) { return Trash::Result{Trash::Outcome::NotSupported, QStringLiteral("no trash here")}; });
    EXPECT_THROW(await(library.service->moveToTrash(film)), TrashUnavailable);
    EXPECT_EQ(library.service->items().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(film->folderPath()));

    library.service->setTrashMover([](const QString &) { return Trash::Result{Trash::Outcome::Failed, QStringLiteral("denied")}; });
    EXPECT_THROW(await(library.service->moveToTrash(film)), LibraryError);

    await(library.service->deletePermanently(film));
    EXPECT_TRUE(library.service->items().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(film->folderPath()));
    EXPECT_TRUE(QFileInfo::exists(linked));
}

TEST(Removal, AFolderAlreadyGoneCountsAsRemoved)
{
    OpenLibrary library;
    const MediaItem::Ptr first = library.service->createItem(QStringLiteral("One"));
    const MediaItem::Ptr second = library.service->createItem(QStringLiteral("Two"));
    // Both folders vanish behind the service's back. An exception from either await below would
    // fail the test.
    QDir(first->folderPath()).removeRecursively();
    QDir(second->folderPath()).removeRecursively();
    await(library.service->moveToTrash(first));
    await(library.service->deletePermanently(second));
    EXPECT_TRUE(library.service->items().isEmpty());
}

namespace {

// Makes a folder unwritable: immutable as root (whom rights do not stop), read-only otherwise.
struct UnwritableFolder {
    QString path;
    bool immutable = false;
    bool made = false;

    explicit UnwritableFolder(QString folder) : path(std::move(folder))
    {
        if (::geteuid() == 0) {
            immutable = setImmutable(true);
            made = immutable;
        } else {
            made = ::chmod(QFile::encodeName(path).constData(), 0555) == 0;
        }
    }
    ~UnwritableFolder()
    {
        if (immutable)
            setImmutable(false);
        ::chmod(QFile::encodeName(path).constData(), 0755);
    }
    bool setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        // A failed read of the flags stops here, so no made-up value is written back.
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
};

} // namespace

// A library whose folder cannot be written names that cause, not a missing Trash.
TEST(Removal, AReadOnlyLibraryIsNamedAsTheCause)
{
    OpenLibrary library;
    const MediaItem::Ptr film = library.service->createItem(QStringLiteral("Kept"));
    library.flush();
    // The parent is locked, not the film's own folder, because moving a folder away changes the
    // directory that holds it. The flush above comes first so that pending writes are done while
    // that directory is still writable.
    UnwritableFolder readOnly(QFileInfo(film->folderPath()).absolutePath());
    if (!readOnly.made)
        GTEST_SKIP() << "this file system cannot make the folder unwritable";
    // Handlers are tried in order, so TrashUnavailable is singled out before LibraryError, whose
    // message must contain the Chinese for "read-only".
    try {
        await(library.service->moveToTrash(film));
        ADD_FAILURE() << "the film was moved";
    } catch (const TrashUnavailable &) {
        ADD_FAILURE() << "a read-only library was taken for one without a Trash";
    } catch (const LibraryError &error) {
        EXPECT_TRUE(error.userMessage().contains(QStringLiteral("只读"))) << error.userMessage().toStdString();
    }
    EXPECT_EQ(library.service->items().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(film->folderPath()));
}
