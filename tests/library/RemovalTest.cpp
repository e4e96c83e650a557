#include "LibraryTestSupport.h"

#include "library/LibraryError.h"
#include "support/MediaFixtures.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

TEST(Removal, MovesTheFolderToTheFreedesktopTrash)
{
    OpenLibrary library;
    const MediaItem::Ptr film = library.service->createItem(QStringLiteral("Unwanted"));
    const QString name = QFileInfo(film->folderPath()).fileName();
    await(library.service->moveToTrash(film));
    EXPECT_TRUE(library.service->items().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(film->folderPath()));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/files/") + name + QStringLiteral("/item.json")));
    EXPECT_TRUE(QFileInfo::exists(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo")));
    library.service->save(film); // gone from the list: never written back
    library.flush();
    EXPECT_FALSE(QFileInfo::exists(film->folderPath()));
}

TEST(Removal, WithoutTrashTheFilmStaysUntilDeletedForGood)
{
    OpenLibrary library;
    const QString linked = TestEnvironment::makeFolder(QStringLiteral("outside")) + QStringLiteral("/film.mp4");
    QFile::copy(MediaFixtures::path(MediaFixtures::Kind::SilentVideo), linked);
    const MediaItem::Ptr film = await(library.service->importVideo(linked, VideoImportMode::Link));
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
    QDir(first->folderPath()).removeRecursively();
    QDir(second->folderPath()).removeRecursively();
    await(library.service->moveToTrash(first));
    await(library.service->deletePermanently(second));
    EXPECT_TRUE(library.service->items().isEmpty());
}
