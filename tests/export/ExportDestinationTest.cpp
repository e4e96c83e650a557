/*
 * Checks which folders may receive exported files and where the folder panel opens. A library is
 * recognised by its manifest or by being the one passed in as open, and it is refused together
 * with what lies below it. The start folder is chosen by the same rule, so the panel does not open
 * in a place that would then be refused. The tests work on real folders and a real link, because
 * paths have to be resolved before they are compared.
 */
#include "export/ExportDestination.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::TestEnvironment;

namespace {

// A home with a library folder holding a film's folder, a library that is open but has no
// manifest yet, a folder whose name begins like the library's, and a link into the library.
class ExportDestinationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TestEnvironment::makeFolder(QStringLiteral("exports"));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/影视库.pelko/江边散步")));
        QFile manifest(root + QStringLiteral("/影视库.pelko/library.json"));
        ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
        manifest.write("{}");
        manifest.close();
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/新库")));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/影视库.pelko 出片")));
        // The link's own path shows nothing of the library, so it can be refused only by following
        // it.
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/影视库.pelko/江边散步"), root + QStringLiteral("/捷径")));
    }
    QString root;
};

TEST_F(ExportDestinationTest, RefusesLibraryFoldersAndWhatIsInsideThem)
{
    struct Case {
        const char *folder; // under the root
        const char *library; // the library refused by name; none: taken
    };
    const QString open = root + QStringLiteral("/新库");
    // The cases cover a subfolder that does not exist yet, which must be judged by its parents,
    // and a sibling that shares the library's name as a prefix, which a plain text comparison
    // would wrongly refuse. The path with ".." passes through the library but ends outside it.
    for (const Case &c : {Case{"/影视库.pelko", "影视库.pelko"}, Case{"/影视库.pelko/江边散步", "影视库.pelko"},
                          Case{"/影视库.pelko/江边散步/还没有的文件夹", "影视库.pelko"}, Case{"/捷径", "影视库.pelko"},
                          Case{"/新库", "新库"}, Case{"/新库/片", "新库"}, Case{"", nullptr},
                          Case{"/影视库.pelko 出片", nullptr}, Case{"/影视库.pelko/../影视库.pelko 出片", nullptr}}) {
        SCOPED_TRACE(c.folder);
        const QString reason = ExportDestination::refusal(root + QString::fromUtf8(c.folder), open);
        if (!c.library) {
            // An empty string means the folder is accepted.
            EXPECT_EQ(reason, QString());
            continue;
        }
        EXPECT_EQ(reason, QStringLiteral("资料库「%1」里不能存放导出的文件，请选择资料库以外的文件夹。").arg(QString::fromUtf8(c.library)));
    }
    // The same folder was refused above while it was passed in as open. Without that argument and
    // without library.json nothing marks it as a library.
    EXPECT_EQ(ExportDestination::refusal(root + QStringLiteral("/新库")), QString()) << "a library not open and without manifest";
}

TEST_F(ExportDestinationTest, PanelsStartInTheLastExportFolderElseVideosElseHome)
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // The videos folder has to be absent for the fallback to home, and is made again below for the
    // checks that expect it.
    QDir(videos).removeRecursively();
    const QString last = root + QStringLiteral("/影视库.pelko 出片");
    EXPECT_EQ(ExportDestination::startFolder(last), last);
    EXPECT_EQ(ExportDestination::startFolder(QString()), QDir::homePath()) << "no videos folder";
    ASSERT_TRUE(QDir().mkpath(videos));
    EXPECT_EQ(ExportDestination::startFolder(QString()), videos);
    // A remembered folder that has gone, or that lies inside a library, is passed over as if none
    // had been remembered.
    EXPECT_EQ(ExportDestination::startFolder(root + QStringLiteral("/gone")), videos);
    EXPECT_EQ(ExportDestination::startFolder(root + QStringLiteral("/影视库.pelko/江边散步")), videos);
    // The videos folder itself made a library: home.
    EXPECT_EQ(ExportDestination::startFolder(QString(), videos), QDir::homePath());
}

} // namespace
