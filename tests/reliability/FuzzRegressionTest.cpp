// Inputs the parser fuzzers found, kept so that what they showed stays true.
#include "library/LibraryManifest.h"
#include "library/LibraryService.h"
#include "model/MediaItemRecord.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

// A lone surrogate ("\ud800") reads into the text and is written as "?": the first write
// may change the text, and what was written then reads back unchanged.
TEST(FuzzRegression, ALoneSurrogateInARecordSettlesAfterOneWrite)
{
    const MediaItemRecord record = MediaItemRecord::decode(
        R"({"c":61.5,"id":"ACF3E77A-F256-4F87-BD61-3BEAC865FE2F","title":"6  \ud800%id8"})");
    const MediaItemRecord written = MediaItemRecord::decode(record.encode());
    EXPECT_EQ(written.title, QStringLiteral("6  ?%id8"));
    EXPECT_EQ(MediaItemRecord::decode(written.encode()), written);

    const LibraryManifest manifest = LibraryManifest::decode(
        R"({"createdAt":"2026-12-21T17:53:29Z","format":1,"id":"F0C10775-2091-4DD2-BCF7-A8520AB5A734",)"
        R"("subtitleStyle":{"translation":{"color":"#FFFFFF","fontName":"Hiragino \ud800","isBold":false,"size":62}}})");
    const LibraryManifest writtenManifest = LibraryManifest::decode(manifest.encode());
    EXPECT_EQ(LibraryManifest::decode(writtenManifest.encode()), writtenManifest);
}

// The crash-safety test found films listed with their files half removed: a removal now hides
// the folder first, and nothing of it, nor of an earlier interrupted removal, stays behind.
TEST(FuzzRegression, ARemovedFilmLeavesNoFolderHiddenOrNot)
{
    const QString root = LibraryService::create(TestEnvironment::makeFolder(QStringLiteral("parent")) + QStringLiteral("/Films"));
    LibraryService library;
    library.open(root);
    await(library.waitForReload());
    const QStringList before = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // What a crash in the middle of an earlier removal left.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral(".removing-1234/sub")));
    const MediaItem::Ptr film = library.createItem(QStringLiteral("Gone"));
    await(library.saveAndWait(film));
    await(library.deletePermanently(film));
    EXPECT_TRUE(library.items().isEmpty());
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}
