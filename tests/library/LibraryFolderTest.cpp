/*
 * Checks how a library folder is created, opened, refused and switched, mostly by comparing the
 * service's state with library.json on disk. Creating writes the manifest; opening reads it, or
 * writes one into an empty library folder, and then scans for films in the background. A refused
 * folder must leave the open library in place, and a manifest that cannot be read must stay byte
 * for byte as it was. Changes of style reach the disk through the queue, so the tests wait for it
 * before reading the file.
 */
#include "LibraryTestSupport.h"

#include "library/LibraryError.h"
#include "library/LibraryManifest.h"
#include "common/RecordJson.h"

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

// Returns the message of an AppError, or an empty string if nothing was thrown, so comparing with
// a real message also proves that the call failed. Other exceptions pass through.
QString messageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AppError &error) {
        return error.userMessage();
    }
    return {};
}

} // namespace

TEST(LibraryFolder, CreateWritesAManifestAndAddsTheExtension)
{
    const QString parent = TestEnvironment::makeFolder(QStringLiteral("create"));
    const QString films = LibraryService::create(parent + QStringLiteral("/Films"));
    EXPECT_EQ(films, parent + QStringLiteral("/Films.pelko"));
    // Read as plain JSON, so that the stored keys themselves are checked and an absent one can be
    // told from a default.
    const QJsonObject manifest = RecordJson::decodeObject(readFile(films + QStringLiteral("/library.json")));
    EXPECT_EQ(manifest.value(QStringLiteral("format")).toInt(), 1);
    EXPECT_TRUE(RecordJson::parseUuid(manifest.value(QStringLiteral("id")).toString()));
    EXPECT_TRUE(RecordJson::parseDate(manifest.value(QStringLiteral("createdAt")).toString()));
    EXPECT_FALSE(manifest.contains(QStringLiteral("subtitleStyle")));

    const QByteArray before = readFile(films + QStringLiteral("/library.json"));
    EXPECT_EQ(LibraryService::create(films), films); // already a library: untouched
    EXPECT_EQ(readFile(films + QStringLiteral("/library.json")), before);

    // The extension is matched by case: ".Pelko" is taken as part of the name and gets ".pelko"
    // after it.
    EXPECT_EQ(LibraryService::create(parent + QStringLiteral("/Films.Pelko")), parent + QStringLiteral("/Films.Pelko.pelko"));

    // A folder holding only .DS_Store, which the Finder leaves behind, still counts as empty,
    // while the single note in the next folder does not.
    writeFile(parent + QStringLiteral("/Hidden.pelko/.DS_Store"), "x");
    EXPECT_NO_THROW(LibraryService::create(parent + QStringLiteral("/Hidden.pelko")));
    writeFile(parent + QStringLiteral("/Busy.pelko/notes.txt"), "x");
    // The path is given without the extension, but the message names the folder that was actually
    // looked at.
    EXPECT_EQ(messageOf([&] { LibraryService::create(parent + QStringLiteral("/Busy")); }),
              QStringLiteral("「Busy.pelko」已存在且不是空文件夹"));
}

TEST(LibraryFolder, OpenRefusesWhatIsNoLibraryAndKeepsTheOpenOne)
{
    OpenLibrary library;
    const QString parent = TestEnvironment::makeFolder(QStringLiteral("others"));
    QDir().mkpath(parent + QStringLiteral("/Films"));
    struct Case {
        QString path;
        QString message;
    };
    // An existing folder without the extension is no library; a path with it that does not exist
    // is a missing one. The message drops ".pelko" from the name but keeps ".PELKO", since only
    // the lower-case form is the extension.
    const QList<Case> cases = {
        {parent + QStringLiteral("/Films"), QStringLiteral("「Films」不是 Pelko 资料库")},
        {parent + QStringLiteral("/Old.pelko"), QStringLiteral("找不到资料库「Old」")},
        {parent + QStringLiteral("/Old.PELKO"), QStringLiteral("找不到资料库「Old.PELKO」")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(messageOf([&] { library.service->open(c.path); }), c.message);
        // Checked after each refusal: a failed open must not have closed or replaced the library
        // already open.
        EXPECT_EQ(library.service->rootPath(), library.root);
    }
    QDir().mkpath(parent + QStringLiteral("/Newer.pelko"));
    // The manifest is well formed apart from its format, 2 where this version writes 1, so the
    // number alone causes the refusal.
    writeFile(parent + QStringLiteral("/Newer.pelko/library.json"),
              R"({"format": 2, "id": "3F2504E0-4F89-11D3-9A0C-0305E82C3301", "createdAt": "2024-01-01T00:00:00Z"})");
    EXPECT_EQ(messageOf([&] { library.service->open(parent + QStringLiteral("/Newer.pelko")); }),
              QStringLiteral("这个资料库由更新版本的 Pelko 创建，请先更新 Pelko"));
    EXPECT_EQ(library.service->rootPath(), library.root);
}

TEST(LibraryFolder, OpeningAnEmptyPelkoFolderCreatesItsManifest)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("Bare.pelko"));
    LibraryService service;
    service.open(folder);
    EXPECT_TRUE(service.isOpen());
    EXPECT_EQ(service.name(), QStringLiteral("Bare"));
    EXPECT_TRUE(service.libraryID());
    EXPECT_EQ(LibraryManifest::decode(readFile(folder + QStringLiteral("/library.json"))).id, *service.libraryID());
    // "Icon" followed by a carriage return is the file in which macOS keeps a folder's custom
    // icon. Opening must not leave one here.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/Icon\r")));
}

TEST(LibraryFolder, AnUndecodableManifestIsNeverRewritten)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("Broken.pelko"));
    writeFile(folder + QStringLiteral("/library.json"), "{ not json");
    LibraryService service;
    QList<QString> failures;
    // Collects every report of a failed write, from the opening through to the change of style.
    QObject::connect(&service, &LibraryService::storageFailed, [&](const QUuid &, const QString &m) { failures << m; });
    // Opening does not throw: the library can be used, but it has no id and its manifest is marked
    // read-only.
    service.open(folder);
    EXPECT_TRUE(service.isOpen());
    EXPECT_FALSE(service.libraryID());
    EXPECT_TRUE(service.isManifestReadOnly());
    SubtitleStyle style;
    style.marginVertical = 80;
    service.updateSubtitleStyle(style);
    // Any write that was queued has landed after this, so the unchanged file below is no matter of
    // timing.
    DiskQueue::library().barrier();
    EXPECT_EQ(service.subtitleStyle(), style); // kept for the session
    EXPECT_EQ(readFile(folder + QStringLiteral("/library.json")), QByteArray("{ not json"));
    // The user hears of the problem once, not once for each step.
    EXPECT_EQ(failures.size(), 1);
}

TEST(LibraryFolder, StyleIsWrittenOnlyWhenItDiffersFromTheDefault)
{
    OpenLibrary library;
    const QString manifestPath = library.root + QStringLiteral("/library.json");
    // Remembered so that rewriting the manifest for a style can be shown to keep the library's id.
    const QUuid id = LibraryManifest::decode(readFile(manifestPath)).id;
    SubtitleStyle style;
    style.arrangement = SubtitleStyle::Arrangement::OriginalAbove;
    library.service->updateSubtitleStyle(style);
    library.flush();
    LibraryManifest stored = LibraryManifest::decode(readFile(manifestPath));
    EXPECT_EQ(stored.subtitleStyle, style);
    EXPECT_EQ(stored.id, id);
    // Going back to the default removes the key instead of storing the default values.
    library.service->updateSubtitleStyle(SubtitleStyle{});
    library.flush();
    EXPECT_FALSE(RecordJson::decodeObject(readFile(manifestPath)).contains(QStringLiteral("subtitleStyle")));

    LibraryService closed;
    // With no library open there is nowhere to keep a style, so the change is ignored and the
    // default stays.
    closed.updateSubtitleStyle(style);
    EXPECT_EQ(closed.subtitleStyle(), SubtitleStyle{});
}

TEST(LibraryFolder, SwitchingCallsTheHookAndStartsEmpty)
{
    OpenLibrary library;
    library.service->createItem(QStringLiteral("Old film"));
    const QString other = LibraryService::create(TestEnvironment::makeFolder(QStringLiteral("second")) + QStringLiteral("/Other"));
    SubtitleStyle style;
    style.marginVertical = 90;
    // The style is put into the other library before it is opened, so that the switch has to load
    // it rather than carry one over.
    LibraryManifest manifest = LibraryManifest::decode(readFile(other + QStringLiteral("/library.json")));
    manifest.setStyle(style);
    manifest.write(other);

    int closes = 0;
    library.service->setWillClose([&] { ++closes; });
    library.service->open(other);
    EXPECT_EQ(closes, 1);
    // Checked twice: right after the switch the old films must be gone, and once the scan is done
    // they must not have come back.
    EXPECT_TRUE(library.service->items().isEmpty());
    EXPECT_EQ(library.service->subtitleStyle(), style);
    EXPECT_EQ(library.service->name(), QStringLiteral("Other"));
    await(library.service->waitForReload());
    EXPECT_TRUE(library.service->items().isEmpty());

    // Nothing was flushed before the first switch, so finding the film also shows that its record
    // reached the disk despite the change of library.
    library.service->open(library.root); // back: the rescan finds the old film again
    await(library.service->waitForReload());
    ASSERT_EQ(library.service->items().size(), 1);
    EXPECT_EQ(library.service->items().first()->title(), QStringLiteral("Old film"));
    EXPECT_EQ(closes, 2);
}
