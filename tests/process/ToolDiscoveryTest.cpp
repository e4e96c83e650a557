/*
 * Checks how ToolDiscovery finds a tool and what it learns by running it, using small shell
 * scripts written to temporary folders. The lookup tests pass the tools folder and the search path
 * as arguments and compare the answer with the path makeExecutable returned. The probe tests start
 * fake tools and read the InstalledTool record that comes back, while the version parser is fed
 * single lines directly. The last test probes the system's own ffmpeg and skips itself where there
 * is none.
 */
#include "process/ToolDiscovery.h"

#include "support/FakeExecutable.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pelko;
using test::FakeExecutable;

namespace {

// The path is built as folder, slash, name, which is the exact spelling the lookups are expected
// to return. With executable false the file exists and can be read but has no execute bit, so "not
// there" and "not runnable" can be tested apart.
QString makeExecutable(const QString &folder, const QString &name, bool executable = true)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("#!/bin/sh\necho 1.0\n");
    file.close();
    file.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner | QFile::WriteOwner : QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

} // namespace

TEST(ToolDiscovery, SearchOrderAndCustomPaths)
{
    const QString tools = test::TestEnvironment::makeFolder(QStringLiteral("bin"));
    const QString a = test::TestEnvironment::makeFolder(QStringLiteral("a"));
    const QString b = test::TestEnvironment::makeFolder(QStringLiteral("b"));
    const QString inA = makeExecutable(a, QStringLiteral("qjs"));
    makeExecutable(b, QStringLiteral("qjs"));
    // Expands to "rel::<a>:<b>:<a>": a relative entry, an empty one and a repeated folder around
    // two copies of qjs. The copy in a must win because a stands before b.
    const QString path = QStringLiteral("rel::%1:%2:%1").arg(a, b);
    EXPECT_EQ(ToolDiscovery::resolvePath(ExternalTool::QuickJS, {}, tools, path), inA);

    // The search path stays the same, so the changed answer shows that the tools folder ranks
    // before it.
    const QString managed = makeExecutable(tools, QStringLiteral("qjs"));
    EXPECT_EQ(ToolDiscovery::resolvePath(ExternalTool::QuickJS, {}, tools, path), managed);

    // A custom path decides alone: trimmed, and a broken one hides every other copy.
    const QString custom = makeExecutable(b, QStringLiteral("my-ffmpeg"));
    makeExecutable(tools, QStringLiteral("ffmpeg"));
    EXPECT_EQ(ToolDiscovery::resolvePath(ExternalTool::FFmpeg, QStringLiteral("  %1\n").arg(custom), tools, path), custom);
    EXPECT_EQ(ToolDiscovery::resolvePath(ExternalTool::FFmpeg, b + QStringLiteral("/missing"), tools, path), std::nullopt);
    // This file exists, so the refusal has to come from its missing execute bit.
    const QString plain = makeExecutable(b, QStringLiteral("not-exec"), false);
    EXPECT_EQ(ToolDiscovery::resolvePath(ExternalTool::FFmpeg, plain, tools, path), std::nullopt);
}

TEST(ToolDiscovery, ManagedMeansDirectlyInTheToolsFolder)
{
    const QString tools = test::TestEnvironment::makeFolder(QStringLiteral("bin"));
    const QString target = makeExecutable(tools, QStringLiteral("yt-dlp_linux"));
    // The link target is relative and resolves from the link's own folder. The folder in the next
    // check ends in a slash, which must not affect the comparison.
    QFile::link(QStringLiteral("yt-dlp_linux"), tools + QStringLiteral("/yt-dlp"));
    EXPECT_TRUE(ToolDiscovery::isInFolder(tools + QStringLiteral("/yt-dlp"), tools + QStringLiteral("/")));
    EXPECT_FALSE(ToolDiscovery::isInFolder(QStringLiteral("/usr/local/bin/yt-dlp"), tools));
    // A plain prefix comparison would accept this path; the parent folder has to be the tools
    // folder itself.
    EXPECT_FALSE(ToolDiscovery::isInFolder(tools + QStringLiteral("/sub/yt-dlp"), tools));
}

struct VersionCase {
    const char *line;
    const char *version;
};
class FFmpegVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(FFmpegVersion, TakesTheFirstWord)
{
    // A packaging suffix such as -0+deb12u1 belongs to the version, but a web address joined on
    // with a hyphen is cut off, leaving N-118000-g1234abcd. With nothing after the prefix the
    // result is empty.
    EXPECT_EQ(ToolDiscovery::parseFFmpegVersion(QString::fromUtf8(GetParam().line)), QString::fromUtf8(GetParam().version));
}

INSTANTIATE_TEST_SUITE_P(Lines, FFmpegVersion, ::testing::Values(
    VersionCase{"ffmpeg version 7.1 Copyright (c) 2000-2024", "7.1"},
    VersionCase{"ffmpeg version N-118000-g1234abcd-https://www.martin-riedl.de Copyright", "N-118000-g1234abcd"},
    VersionCase{"ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers", "5.1.6-0+deb12u1"},
    VersionCase{"ffmpeg version ", ""}));

TEST(ToolDiscovery, ProbeReadsVersionAndSubtitlesFilter)
{
    const QString tools = test::TestEnvironment::makeFolder(QStringLiteral("bin"));
    FakeExecutable ytdlp(QStringLiteral("yt-dlp"));
    // The blank line before and the extra line after show that the version is the first line with
    // text, not the first line as such or the whole output.
    ytdlp.printsOut({QString(), QStringLiteral("2025.09.26"), QStringLiteral("extra")}).write();
    InstalledTool record = test::await(ToolDiscovery::probeTool(ytdlp.path(), ExternalTool::YtDlp, tools));
    EXPECT_EQ(record.version, QStringLiteral("2025.09.26"));
    EXPECT_FALSE(record.isManaged);
    EXPECT_TRUE(record.supportsSubtitleBurnIn);

    FakeExecutable noLibass(QStringLiteral("ffmpeg"));
    // The script answers to its second argument, so the probe must pass the option in that place.
    // Searching the list for the bare text "subtitles" would match subtitlesx, so the filter name
    // has to be compared as a whole word.
    noLibass.runs(QStringLiteral("case \"$2\" in -version) echo 'ffmpeg version 6.0 Copyright';; "
                                 "-filters) echo ' ... subtitlesx  V->V  Not it';; esac")).write();
    record = test::await(ToolDiscovery::probeTool(noLibass.path(), ExternalTool::FFmpeg, tools));
    EXPECT_EQ(record.version, QStringLiteral("6.0"));
    EXPECT_FALSE(record.supportsSubtitleBurnIn);

    FakeExecutable failing(QStringLiteral("qjs"));
    // A plausible version is printed, but the exit code is 1: output of a failed run does not
    // count, and the record comes back without a version.
    failing.printsOut({QStringLiteral("1.0")}).exitsWith(1).write();
    record = test::await(ToolDiscovery::probeTool(failing.path(), ExternalTool::QuickJS, tools));
    EXPECT_EQ(record.version, std::nullopt);
}

TEST(ToolDiscovery, FindsDebiansFFmpegAbleToBurnIn)
{
    if (!QFileInfo(QStringLiteral("/usr/bin/ffmpeg")).isExecutable())
        GTEST_SKIP() << "no /usr/bin/ffmpeg";
    const QString tools = test::TestEnvironment::makeFolder(QStringLiteral("bin"));
    // No custom path or search path is given and nothing was put in the tools folder, so a hit has
    // to come from places the lookup knows without being told.
    const auto path = ToolDiscovery::resolvePath(ExternalTool::FFmpeg, {}, tools, QString());
    ASSERT_TRUE(path.has_value());
    const InstalledTool record = test::await(ToolDiscovery::probeTool(*path, ExternalTool::FFmpeg, tools));
    ASSERT_TRUE(record.version.has_value());
    EXPECT_FALSE(record.version->isEmpty());
    EXPECT_TRUE(record.supportsSubtitleBurnIn);
}
