#include "platform/DesktopEntry.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

struct ExecCase {
    const char *executable;
    const char *exec;
};
class DesktopEntryExec : public ::testing::TestWithParam<ExecCase> {};

// Exec and Icon stand in the middle here on purpose, so the expected entry shows that the old
// lines are removed and not merely overridden.
const QByteArray entryTemplate = "[Desktop Entry]\nType=Application\nName=Pelko\nExec=pelko %U\nIcon=pelko\n"
                                 "MimeType=x-scheme-handler/pelko;\n";

// Asks the desktop's own tool instead of reading back our files. The result is empty when no
// handler is known, and also when the tool gives no output within ten seconds.
QString queryDefault()
{
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/pelko")});
    query.waitForFinished(10000);
    return QString::fromUtf8(query.readAllStandardOutput()).trimmed();
}

} // namespace

TEST_P(DesktopEntryExec, QuotesTheAbsolutePath)
{
    EXPECT_EQ(DesktopEntry::execValue(QString::fromUtf8(GetParam().executable)), QString::fromUtf8(GetParam().exec));
}

// Two layers of escaping add up. Inside quotes a $, backtick, quote or backslash takes a
// backslash, and the entry's string format then doubles each backslash: $ becomes \\$ and a single
// backslash becomes four. A percent sign is doubled because % introduces field codes such as %U.
// Spaces and Chinese characters need only the quotes.
INSTANTIATE_TEST_SUITE_P(Paths, DesktopEntryExec, ::testing::Values(
    ExecCase{"/opt/pelko/bin/pelko", R"("/opt/pelko/bin/pelko" %U)"},
    ExecCase{"/home/李 雷/build/bin/pelko", R"("/home/李 雷/build/bin/pelko" %U)"},
    ExecCase{"/w/$HOME`x`/\"q\"/pelko", R"("/w/\\$HOME\\`x\\`/\\"q\\"/pelko" %U)"},
    ExecCase{"/w/a\\b/100%/pelko", R"("/w/a\\\\b/100%%/pelko" %U)"}));

TEST(DesktopEntry, TheEntryStartsThisBuildWithItsIcon)
{
    // The new Exec and Icon lines go directly under the group header, and the remaining lines
    // follow in their old order.
    const QByteArray entry = DesktopEntry::entryFor(entryTemplate, QStringLiteral("/b/bin/pelko"), QStringLiteral("/d/pelko.svg"));
    EXPECT_EQ(entry, QByteArray("[Desktop Entry]\nExec=\"/b/bin/pelko\" %U\nIcon=/d/pelko.svg\nType=Application\nName=Pelko\n"
                                "MimeType=x-scheme-handler/pelko;\n"));
}

TEST(DesktopEntry, AFirstStartInAFreshHomeRegistersTheSchemeHandler)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        GTEST_SKIP() << "xdg-utils is not installed";
    const QString system = test::TestEnvironment::makeFolder(QStringLiteral("system-data"));
    // Pointing the system data folders at an empty one hides any Pelko entry installed on the
    // machine, which would otherwise spoil the two checks that follow.
    qputenv("XDG_DATA_DIRS", system.toUtf8());
    ASSERT_FALSE(DesktopEntry::isInstalled());
    EXPECT_TRUE(queryDefault().isEmpty());

    // The space in the folder name carries the quoting through to the file on disk.
    const QString executable = test::TestEnvironment::makeFolder(QStringLiteral("my build/bin")) + QStringLiteral("/pelko");
    EXPECT_TRUE(DesktopEntry::registerBuild(executable, entryTemplate, "<svg/>"));
    EXPECT_EQ(queryDefault(), QStringLiteral("pelko.desktop"));
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QFile entry(data + QStringLiteral("/applications/pelko.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.contains("Exec=\"" + executable.toUtf8() + "\" %U\n")) << text.constData();
    EXPECT_TRUE(text.contains("Icon=" + data.toUtf8() + "/icons/hicolor/scalable/apps/pelko.svg\n")) << text.constData();
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/icons/hicolor/scalable/apps/pelko.svg")));

    // The result tells whether anything was written: the same path again gives false, and a
    // different executable path gives true.
    EXPECT_FALSE(DesktopEntry::registerBuild(executable, entryTemplate, "<svg/>")); // nothing to change
    EXPECT_TRUE(DesktopEntry::registerBuild(executable + QStringLiteral("2"), entryTemplate, "<svg/>")); // moved

    QDir().mkpath(system + QStringLiteral("/applications"));
    QFile installed(system + QStringLiteral("/applications/pelko.desktop"));
    ASSERT_TRUE(installed.open(QIODevice::WriteOnly));
    installed.write(entryTemplate);
    // Closing flushes the entry to disk before isInstalled() looks for it. This copy lies in the
    // system data folder, unlike the user's own entry written above, which does not count as an
    // installation.
    installed.close();
    EXPECT_TRUE(DesktopEntry::isInstalled());
}
