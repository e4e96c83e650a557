// A program that dies however it dies (here SIGKILL) takes its child processes with it, and
// the next start removes the partial files and work folders it left, and only those.
#include "ChildProcesses.h"

#include "platform/LeftoverJournal.h"
#include "support/FakeExecutable.h"
#include "support/LoopbackServer.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace pelko;
using namespace pelko::test;

namespace {

QString pelkoctl() { return QDir(TestEnvironment::binFolder()).filePath(QStringLiteral("pelkoctl")); }

// Visible entries are listed along with the hidden ones; the pattern alone narrows the result, so
// `*` gives everything but `.` and `..`.
QStringList hidden(const QString &folder, const QString &pattern)
{
    return QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// pelkoctl with `arguments`, returned once a line of its output matches `working`: its child
// is at work then.
std::unique_ptr<QProcess> startWorking(const QStringList &arguments, const QRegularExpression &working,
                                       const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    // With both streams in one buffer, the pattern is found whichever of them carries it, and
    // error output appears in the failure message below.
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(pelkoctl(), arguments);
    QByteArray seen;
    // The 30 s apply to each wait for more output, not to the whole start. The loop also ends when
    // the program exits without a match.
    while (process->waitForReadyRead(30000)) {
        seen += process->readAll();
        // The pattern is tried on all output so far, because one read may end in the middle of a
        // line: "out: sta" and then "rted" still match.
        if (working.match(QString::fromUtf8(seen)).hasMatch())
            return process;
    }
    // The caller gets a process object here too, never null, so it can dereference the result; the
    // failure is already recorded.
    ADD_FAILURE() << "pelkoctl " << arguments.join(' ').toStdString() << " never got to work: " << seen.toStdString();
    return process;
}

// A disk of 16 pages at `folder`, full but for one page; gone with this object. Without the
// right to mount one, isMounted() is false.
class NearlyFullDisk {
public:
    explicit NearlyFullDisk(const QString &folder) : m_folder(QFile::encodeName(folder))
    {
        // mount() needs an existing folder to mount on.
        QDir().mkpath(folder);
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0)
            return;
        m_mounted = true;
        const int filler = ::open((m_folder + "/.filler").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        const QByteArray page(4096, 'x');
        off_t size = 0;
        // Whole pages are written until one no longer fits, then the file is cut by one page to
        // free exactly that much. If the filler gets all 16 pages, it shrinks from 65536 to 61440
        // bytes.
        for (ssize_t n; (n = ::write(filler, page.constData(), size_t(page.size()))) > 0;)
            size += n;
        ::ftruncate(filler, size - page.size());
        ::close(filler);
    }
    ~NearlyFullDisk()
    {
        // MNT_DETACH takes the disk out of the tree at once, even if a file on it is still open,
        // where a plain unmount would fail as busy.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// Slashes stay as they are, but each byte of a non-ASCII character takes three characters: 目 is 3
// bytes in UTF-8 and 9 characters here. The length sums of the full-disk test rest on this.
QByteArray percentEncoded(const QString &path) { return QFile::encodeName(path).toPercentEncoding("/"); }

// Gives the path of the request, or an empty string if it can't be written. The file is closed on
// return, so its content is on disk before pelkoctl reads it. The watermark makes the render
// create a work folder besides its partial file.
QString writeRenderRequest(const QString &source, const QString &output)
{
    const QString request = TestEnvironment::makeFolder(QStringLiteral("request")) + QStringLiteral("/request.json");
    QFile requestFile(request);
    if (!requestFile.open(QIODevice::WriteOnly))
        return {};
    requestFile.write(QJsonDocument(QJsonObject{{"source", source}, {"output", output},
                                                {"quality", "original"}, {"encoder", "x264"}, {"subtitles", "none"},
                                                {"watermark", true}}).toJson());
    return request;
}

void killNow(QProcess &process)
{
    ::kill(pid_t(process.processId()), SIGKILL);
    // The wait reaps the program, which is itself a child of this process, before the children
    // left over are counted.
    process.waitForFinished(30000);
}

class ProgramDeath : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QFileInfo(pelkoctl()).isExecutable())
            GTEST_SKIP() << "pelkoctl is not built";
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            GTEST_SKIP() << "ffmpeg is not installed";
        // Orphans come to this process, so that whatever the dead program left running shows.
        becomeChildSubreaper();
    }
};

} // namespace

TEST_F(ProgramDeath, ChildrenAndTheirOwnChildrenEndWithAKilledProgram)
{
    // A yt-dlp that ignores SIGTERM, as one stuck in a network call can, and keeps a child.
    FakeExecutable stubborn(QStringLiteral("yt-dlp"));
    // An ignored signal stays ignored in the programs a shell starts, so the sleep doesn't end on
    // SIGTERM either. The echoed line is what the test waits for.
    stubborn.runs(QStringLiteral("trap '' TERM; echo '[download]   1.0% of 10.00MiB'; sleep 600 & wait"));
    const QString ytDlp = stubborn.write();
    LoopbackServer server;
    QFile clip(MediaFixtures::path(MediaFixtures::Kind::LongVideo));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    HttpResponse slow = HttpResponse::file(clip.readAll(), "video/mp4");
    // So slow a source keeps FFmpeg waiting for input when the kill comes, instead of letting it
    // end by itself.
    slow.bytesPerSecond = 20000;
    server.route(QStringLiteral("/clip.mp4"), slow);
    const QString out = TestEnvironment::makeFolder(QStringLiteral("audio"));

    // Each pattern matches output that appears only once the child is running. In the shell case
    // the echo follows the start of the background job, so a match means that both processes
    // exist.
    const struct {
        const char *what;
        QStringList arguments;
        QRegularExpression working;
    } cases[] = {
        {"a shell and its background job", {"run", "--", "/bin/sh", "-c", "sleep 600 & echo started; wait"},
         QRegularExpression(QStringLiteral("out: started"))},
        {"a yt-dlp that ignores SIGTERM", {"run", "--", ytDlp}, QRegularExpression(QStringLiteral("out: \\[download\\]"))},
        {"FFmpeg extracting a film's sound",
         {"extract-audio", server.url(QStringLiteral("/clip.mp4")).toString(), out + QStringLiteral("/audio.f32"), "--duration", "10"},
         QRegularExpression(QStringLiteral("progress"))},
    };
    for (const auto &run : cases) {
        auto program = startWorking(run.arguments, run.working);
        killNow(*program);
        EXPECT_EQ(childrenLeftAfter(10000), QList<pid_t>()) << run.what << ": left running after the program was killed";
    }
}

TEST_F(ProgramDeath, AKilledRenderLeavesNoFFmpegAndTheNextStartRemovesItsPartialFileAndWorkFolder)
{
    // Two minutes of video keep the render busy through the checks made while it runs.
    const QString source = MediaFixtures::make(QStringLiteral("program-death-long.mp4"),
                                               {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=120", "-f",
                                                "lavfi", "-i", "sine=duration=120", "-c:v", "libx264", "-preset",
                                                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    const QString exports = TestEnvironment::makeFolder(QStringLiteral("exports"));
    // What the user keeps there, named as ours are: never touched.
    const QStringList own{QStringLiteral(".Long-a1B2c3.part.mp4"), QStringLiteral("Long.mp4.part")};
    for (const QString &name : own) {
        QFile file(exports + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's");
    }
    const QString usersWorkFolder = QDir::tempPath() + QStringLiteral("/Pelko-mine42");
    ASSERT_TRUE(QDir().mkpath(usersWorkFolder));
    // Taken after the user's folder was made, so the comparison at the end expects that folder to
    // stay as well.
    const QStringList workFoldersBefore = hidden(QDir::tempPath(), QStringLiteral("Pelko-*"));

    const QString request = TestEnvironment::makeFolder(QStringLiteral("request")) + QStringLiteral("/request.json");
    QFile requestFile(request);
    ASSERT_TRUE(requestFile.open(QIODevice::WriteOnly));
    requestFile.write(QJsonDocument(QJsonObject{{"source", source}, {"output", exports + QStringLiteral("/Long.mp4")},
                                                {"quality", "original"}, {"encoder", "x264"}, {"subtitles", "none"},
                                                {"watermark", true}}).toJson());
    // Closing flushes the request to disk before pelkoctl opens it.
    requestFile.close();

    // A progress fraction on a line of its own, such as 0.37. MultilineOption lets ^ and $ match
    // at each line of the collected output rather than only at its ends.
    auto render = startWorking({"render", "--request", request}, QRegularExpression(QStringLiteral("^0\\.\\d+$"), QRegularExpression::MultilineOption));
    // One of the two is the user's .Long-a1B2c3.part.mp4, the other the render's own.
    ASSERT_EQ(hidden(exports, QStringLiteral(".Long-*.part.mp4")).size(), 2) << "no partial output while rendering";
    // A start while the render runs leaves it alone.
    EXPECT_EQ(LeftoverJournal::removeLeftoversOfEndedRuns(), QStringList());
    EXPECT_EQ(hidden(exports, QStringLiteral(".Long-*.part.mp4")).size(), 2);

    killNow(*render);
    EXPECT_EQ(childrenLeftAfter(10000), QList<pid_t>()) << "FFmpeg rendered on after the program was killed";

    // The next start.
    const QStringList removed = LeftoverJournal::removeLeftoversOfEndedRuns();
    // The two are the partial video and the work folder of the watermark.
    EXPECT_EQ(removed.size(), 2) << removed.join(' ').toStdString();
    // The pattern takes in visible names too, so this also shows that no Long.mp4 appeared.
    EXPECT_EQ(hidden(exports, QStringLiteral("*")), (QStringList{QStringLiteral(".Long-a1B2c3.part.mp4"), QStringLiteral("Long.mp4.part")}));
    EXPECT_EQ(hidden(QDir::tempPath(), QStringLiteral("Pelko-*")), workFoldersBefore)
        << "the render's work folder (the watermark) is left";
    EXPECT_TRUE(QFileInfo(usersWorkFolder).isDir());
    // The journal of the ended run has to go with the files it named.
    EXPECT_EQ(hidden(LeftoverJournal::folder(), QStringLiteral("*.journal")), QStringList());
}

TEST_F(ProgramDeath, AKilledRenderWithItsJournalOnAFullDiskLeavesEverythingOfTheUsersAtTheNextStart)
{
    // The mount has to come before pelkoctl starts, so that its journal is written to the small
    // disk, where it can grow by one page of 4096 bytes.
    NearlyFullDisk journals(LeftoverJournal::folder());
    if (!journals.isMounted())
        GTEST_SKIP() << "mounting a small disk needs root";
    // TMPDIR far below the home: a record naming a work folder there is longer than a page once
    // percent-encoded. The padding makes the first page of the journal end at a whole folder
    // name of it, so that a record torn there names an ancestor of TMPDIR.
    const QString home = QDir::homePath();
    const qsizetype unitBytes = percentEncoded(QStringLiteral("/目")).size();
    // sizeof counts the closing NUL, so "D " takes 2 bytes and this is 4096 - 3 + 1 = 4094: the
    // number of encoded path bytes that fit in the page after it.
    const qsizetype tornAt = 4096 - qsizetype(sizeof "D ") + 1;
    // Each "/目" adds 10 encoded bytes, so the padding must bring the rest to a multiple of 10.
    // With /root as home, "/root/" is 6 bytes and 4088 % 10 gives a pad of 8; 14 bytes and 408
    // folders of 10 then make 4094.
    qsizetype pad = (tornAt - percentEncoded(home + QLatin1Char('/')).size()) % unitBytes;
    // A pad of 0 would leave an empty folder name, so a whole unit is used instead, which keeps
    // the remainder the same.
    if (pad == 0)
        pad = unitBytes;
    QString temporary = home + QLatin1Char('/') + QString(pad, QLatin1Char('p'));
    // Goes on for 20 folders past the tear, to 4294 encoded bytes. On disk a "/目" is only 4 bytes,
    // so with /root as home the real path is about 1730 bytes, well below PATH_MAX.
    while (percentEncoded(temporary).size() < tornAt + 20 * unitBytes)
        temporary += QStringLiteral("/目");
    ASSERT_TRUE(QDir().mkpath(temporary));
    // This lies beside TMPDIR, below the folder that a torn record would name, so removing that
    // folder would take the file along.
    const QString notes = QFileInfo(temporary).path() + QStringLiteral("/notes.txt");
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's");
    }
    const QString source = MediaFixtures::make(QStringLiteral("program-death-long.mp4"),
                                               {"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=30:duration=120", "-f",
                                                "lavfi", "-i", "sine=duration=120", "-c:v", "libx264", "-preset",
                                                "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
    const QString exports = TestEnvironment::makeFolder(QStringLiteral("exports"));
    const QString request = writeRenderRequest(source, exports + QStringLiteral("/Long.mp4"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only pelkoctl gets the long TMPDIR; this process keeps its own temporary folder.
    environment.insert(QStringLiteral("TMPDIR"), temporary);

    auto render = startWorking({"render", "--request", request},
                               QRegularExpression(QStringLiteral("^0\\.\\d+$"), QRegularExpression::MultilineOption), environment);
    killNow(*render);
    EXPECT_EQ(childrenLeftAfter(10000), QList<pid_t>()) << "FFmpeg rendered on after the program was killed";

    // The next start.
    const QStringList removed = LeftoverJournal::removeLeftoversOfEndedRuns();
    // How many records reached the disk whole isn't fixed, so the number of removals isn't
    // checked, only that each removed name is one a render gives.
    for (const QString &path : removed)
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("Pelko-"))
                    || QFileInfo(path).fileName().startsWith(QStringLiteral(".Long-")))
            << "removed " << path.toStdString();
    EXPECT_TRUE(QFileInfo(notes).isFile()) << "the user's file beside TMPDIR is gone";
    EXPECT_TRUE(QFileInfo(temporary).isDir()) << "TMPDIR is gone";
    // A journal with a torn record must be cleared away too, not kept for later starts.
    EXPECT_EQ(hidden(LeftoverJournal::folder(), QStringLiteral("*.journal")), QStringList());
}
