/*
 * Checks how exported files get names that collide with nothing: not with files on disk, outputs
 * still queued, or names handed out earlier by the same namer. A taken name gets a number from 2
 * upwards, and letter case does not make a name different. Sidecar files such as subtitles are
 * weighed together with their video, so that the pair can share one name. Choosing a name must
 * leave the folder as it was, which the tests confirm through the size of the files placed there.
 * Clips without length are sorted out separately, with a note for the user.
 */
#include "export/ExportOutputNames.h"

#include "support/ClipFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace pelko;
using pelko::test::TestEnvironment;
using pelko::test::clip;

namespace {

// Writes exactly 11 bytes, the size the tests later compare to see that the file was neither
// replaced nor emptied. A failed assertion leaves only this function, not the calling test.
void touch(const QString &path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write("user's file");
}

// Reduces the outputs to file names, in order, so the expected lists need not contain the test
// folder.
QStringList names(const QList<ClipOutput> &outputs)
{
    QStringList result;
    for (const ClipOutput &output : outputs)
        result << QFileInfo(output.url.toLocalFile()).fileName();
    return result;
}

struct NamingCase {
    const char *name;
    QList<const char *> clipTitles;
    QList<const char *> existing; // files already in the folder
    QList<const char *> reserved; // outputs of renders still queued
    // Extensions of the sidecars written next to each output. A name is free only if it is free
    // for these as well.
    QStringList beside;
    QStringList expected;
};

} // namespace

TEST(ExportOutputNames, NamesEveryClipUniquely)
{
    // In "a file on disk moves both on", the existing Intro pushes the first clip to 2, and that
    // choice pushes the second to 3. In "letter case is one name", "Intro" clashes with "intro"
    // but keeps its own spelling as "Intro 2".
    const QList<NamingCase> cases = {
        {"distinct titles", {"Intro", "Outro"}, {}, {}, {}, {"Talk · Intro.mp4", "Talk · Outro.mp4"}},
        {"repeated titles count up", {"Intro", "Intro", "Intro"}, {}, {}, {},
         {"Talk · Intro.mp4", "Talk · Intro 2.mp4", "Talk · Intro 3.mp4"}},
        {"a file on disk moves both on", {"Intro", "Intro"}, {"Talk · Intro.mp4"}, {}, {},
         {"Talk · Intro 2.mp4", "Talk · Intro 3.mp4"}},
        {"letter case is one name", {"intro", "Intro"}, {}, {}, {}, {"Talk · intro.mp4", "Talk · Intro 2.mp4"}},
        {"the number replaces, never accumulates", {"Intro"}, {"Talk · Intro.mp4", "Talk · Intro 2.mp4"}, {}, {},
         {"Talk · Intro 3.mp4"}},
        {"queued outputs are taken", {"Intro"}, {}, {"Talk · Intro.mp4", "Talk · Intro 2.mp4"}, {},
         {"Talk · Intro 3.mp4"}},
        {"a user's SRT keeps its name free", {"Intro"}, {"Talk · Intro.srt"}, {}, {"srt"}, {"Talk · Intro 2.mp4"}},
        {"a queued sidecar is taken", {"Intro"}, {}, {"Talk · Intro.srt"}, {"srt"}, {"Talk · Intro 2.mp4"}},
        {"an SRT matters only with a sidecar", {"Intro"}, {"Talk · Intro.srt"}, {}, {}, {"Talk · Intro.mp4"}},
        {"forbidden characters become spaces", {"a/b"}, {}, {}, {}, {"Talk · a b.mp4"}},
    };
    for (const NamingCase &c : cases) {
        // Each case has its own folder, since files left by another one would shift the numbers.
        const QString folder = TestEnvironment::makeFolder(QString::fromUtf8(c.name));
        for (const char *file : c.existing)
            touch(QDir(folder).filePath(QString::fromUtf8(file)));
        // Reserved outputs are full paths, so the names from the table are joined to the folder
        // first.
        QSet<QString> reserved;
        for (const char *file : c.reserved)
            reserved.insert(QDir(folder).filePath(QString::fromUtf8(file)));
        QList<Clip> clips;
        for (const char *title : c.clipTitles)
            clips << clip(title);

        const QList<ClipOutput> outputs = exportOutputURLs(clips, QStringLiteral("Talk"), folder,
                                                           QStringLiteral("mp4"), reserved, c.beside);
        EXPECT_EQ(names(outputs), c.expected) << c.name;
        // Outputs must stay in the order of the clips and carry the clip they belong to, as a name
        // alone would not show a mix-up between equal titles.
        for (qsizetype i = 0; i < outputs.size(); ++i) {
            EXPECT_EQ(outputs[i].clip, clips[i]) << c.name;
            EXPECT_EQ(QFileInfo(outputs[i].url.toLocalFile()).absolutePath(), QDir(folder).absolutePath()) << c.name;
        }
        for (const char *file : c.existing) // nothing is created or touched here
            EXPECT_EQ(QFile(QDir(folder).filePath(QString::fromUtf8(file))).size(), 11) << c.name;
    }
}

TEST(ExportOutputNames, OneNamerKeepsOutputsOfDifferentKindsApart)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("kinds"));
    touch(QDir(folder).filePath(QStringLiteral("Talk.fcpxml")));
    // From here the variable hides the helper function of the same name, so file names are taken
    // with QFileInfo.
    ExportOutputNames names(folder, {});
    EXPECT_EQ(QFileInfo(names.take(QStringLiteral("Talk"), QStringLiteral("mp4"))).fileName(), QStringLiteral("Talk.mp4"));
    EXPECT_EQ(QFileInfo(names.take(QStringLiteral("Talk"), QStringLiteral("fcpxml"))).fileName(),
              QStringLiteral("Talk 2.fcpxml"));
    // "Talk.mp4" was never written to disk, so the namer itself must remember having given it out.
    // "Talk 2.fcpxml" does not block "Talk 2.mp4", because the extensions differ.
    EXPECT_EQ(QFileInfo(names.take(QStringLiteral("Talk"), QStringLiteral("mp4"))).fileName(), QStringLiteral("Talk 2.mp4"));
}

// Here the user has already chosen the video's name, so only the sidecar may move. The chosen file
// may exist, as it is about to be replaced.
TEST(ExportOutputNames, AFileBesideAChosenOutputKeepsItsNameOnlyWhileFree)
{
    struct Case {
        const char *name;
        const char *output;
        QList<const char *> existing;
        QList<const char *> reserved;
        const char *expected;
    };
    // With "Talk.srt" and "Talk 2.mp4" present, the plain name fails on the subtitle file and
    // number 2 on the video. "Talk 2.srt" would look as if it belonged to that other video, so the
    // answer is "Talk 3.srt".
    const QList<Case> cases = {
        {"a free name is kept", "Talk.mp4", {}, {}, "Talk.srt"},
        {"the chosen output being replaced moves nothing", "Talk.mp4", {"Talk.mp4"}, {}, "Talk.srt"},
        {"a user's SRT is passed over", "Talk.mp4", {"Talk.srt"}, {}, "Talk 2.srt"},
        {"a number whose video exists is passed over too", "Talk.mp4", {"Talk.srt", "Talk 2.mp4"}, {}, "Talk 3.srt"},
        {"a queued sidecar is taken, whatever its case", "Talk.mp4", {}, {"talk.SRT"}, "Talk 2.srt"},
        {"only the last extension is replaced", "Talk.v2.mp4", {"Talk.v2.srt"}, {}, "Talk.v2 2.srt"},
        {"an output without extension", "Talk", {"Talk.srt"}, {}, "Talk 2.srt"},
    };
    for (const Case &c : cases) {
        const QString folder = TestEnvironment::makeFolder(QString::fromUtf8(c.name));
        const QDir dir(folder);
        for (const char *file : c.existing)
            touch(dir.filePath(QString::fromUtf8(file)));
        QSet<QString> reserved;
        for (const char *file : c.reserved)
            reserved.insert(dir.filePath(QString::fromUtf8(file)));
        ExportOutputNames names(folder, reserved);
        const QString path = names.takeBeside(dir.filePath(QString::fromUtf8(c.output)), QStringLiteral("srt"));
        EXPECT_EQ(path, dir.filePath(QString::fromUtf8(c.expected))) << c.name;
        for (const char *file : c.existing)
            EXPECT_EQ(QFile(dir.filePath(QString::fromUtf8(file))).size(), 11) << c.name;
    }

    // What one namer handed out is taken for its next call.
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("twice"));
    ExportOutputNames names(folder, {});
    // Nothing is written between the two calls, so the second one can give way only to the namer's
    // own memory.
    const QString output = QDir(folder).filePath(QStringLiteral("Talk.mp4"));
    EXPECT_EQ(QFileInfo(names.takeBeside(output, QStringLiteral("srt"))).fileName(), QStringLiteral("Talk.srt"));
    EXPECT_EQ(QFileInfo(names.takeBeside(output, QStringLiteral("srt"))).fileName(), QStringLiteral("Talk 2.srt"));
}

TEST(ExportOutputNames, ClipsWithoutLengthAreSkippedWithANote)
{
    // A clip counts when its end lies after its start. 6 to 3 runs backwards and 2 to 2 is empty,
    // so both are skipped, while the others keep their order.
    const QList<Clip> clips = {clip("A", 0, 4), clip("Backwards", 6, 3), clip("B", 4, 9), clip("Empty", 2, 2)};
    const ExportableClips result = exportableClips(clips);
    ASSERT_EQ(result.clips.size(), 2);
    EXPECT_EQ(result.clips[0].title, QStringLiteral("A"));
    EXPECT_EQ(result.clips[1].title, QStringLiteral("B"));
    ASSERT_EQ(result.skipped.size(), 2);
    EXPECT_EQ(skippedClipsNote(result.skipped), QStringLiteral("已跳过 2 个没有时长的片段：Backwards、Empty"));
    // With nothing skipped the note is empty, not a sentence about zero clips.
    EXPECT_TRUE(skippedClipsNote({}).isEmpty());
}
