/*
 * Packs one small zip and unpacks it under several limits, each time into a new folder. The
 * extractor must either deliver the files or throw ToolInstallError and leave the folder empty, so
 * a partly unpacked archive counts as a failure.
 */
#include "process/ArchiveExtractor.h"

#include "ArchiveFixture.h"
#include "process/ToolErrors.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

QString archiveFile(const QByteArray &bytes)
{
    const QString path = test::TestEnvironment::makeFolder(QStringLiteral("archives")) + QStringLiteral("/a.zip");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// Caps on entries and unpacked bytes refuse the archive before anything is written.
TEST(ArchiveLimitsTest, ArchivesOverTheCapsAreRefusedWhole)
{
    const QString path = archiveFile(test::makeArchive({{"a.txt", QByteArray(600, 'a'), 0644},
                                                        {"b.txt", QByteArray(600, 'b'), 0644}},
                                                       test::ArchiveFormat::Zip));
    struct Case {
        ArchiveLimits limits;
        bool refused;
    };
    // The archive holds 2 entries and 600 + 600 = 1200 bytes. Limits of exactly 2 and 1200 still
    // pass, so the caps are inclusive. The third case fails on the entry count alone, the fourth
    // on bytes alone (1200 > 1000).
    const Case cases[] = {{{}, false}, {{2, 1200}, false}, {{1, 1 << 20}, true}, {{10, 1000}, true}};
    int index = 0;
    for (const Case &c : cases) {
        const QString destination = test::TestEnvironment::makeFolder(QStringLiteral("out-%1").arg(index++));
        if (c.refused) {
            EXPECT_THROW(ArchiveExtractor::extract(path, destination, c.limits), ToolInstallError);
            EXPECT_TRUE(QDir(destination).isEmpty());
        } else {
            ArchiveExtractor::extract(path, destination, c.limits);
            EXPECT_EQ(QFileInfo(destination + QStringLiteral("/b.txt")).size(), 600);
        }
    }
}

} // namespace
