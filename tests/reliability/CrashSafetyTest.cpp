#include "ReliabilityRounds.h"

#include "library/DiskQueue.h"
#include "library/LibraryService.h"
#include "model/MediaItemRecord.h"
#include "model/SRTCodec.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"
#include "common/RecordJson.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

using namespace pelko;
using namespace pelko::test;

namespace {

const QString endMarker = QStringLiteral("完整结束");

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The films the journal says were whole on disk and not being removed.
QSet<QUuid> completeFilms(const QString &journal)
{
    QSet<QUuid> complete;
    for (const QByteArray &line : readAll(journal).split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2 || words[1].size() != 36)
            continue; // the last line may have been cut by the kill
        const std::optional<QUuid> id = RecordJson::parseUuid(QString::fromLatin1(words[1]));
        if (!id)
            continue;
        if (words[0] == "complete")
            complete.insert(*id);
        else if (words[0] == "removing")
            complete.remove(*id);
    }
    return complete;
}

// Every SRT the churn writes ends with the marker cue.
void expectWholeSubtitleFile(const QString &path, const QString &round)
{
    ASSERT_TRUE(QFileInfo::exists(path)) << round.toStdString() << " missing SRT " << path.toStdString();
    const QList<SubtitleCue> cues = SRTCodec::parseFile(path);
    ASSERT_FALSE(cues.isEmpty()) << round.toStdString() << ' ' << path.toStdString();
    EXPECT_EQ(cues.last().text, endMarker) << round.toStdString() << " cut SRT " << path.toStdString();
}

// Opens the library as the program does after a crash and checks it against the journal.
void checkLibrary(const QString &root, const QString &journal, qint64 videoSize, const QString &importTitle, const QString &round)
{
    const std::string where = round.toStdString();
    // Every record and every SRT anywhere in the film folders is whole.
    for (const QFileInfo &folder : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString record = folder.filePath() + QStringLiteral("/item.json");
        if (QFileInfo::exists(record))
            EXPECT_NO_THROW(MediaItemRecord::decode(readAll(record))) << where << " cut record " << record.toStdString();
        for (const QFileInfo &file : QDir(folder.filePath()).entryInfoList({QStringLiteral("*.srt")}, QDir::Files))
            expectWholeSubtitleFile(file.filePath(), round);
    }

    LibraryService library;
    library.open(root);
    await(library.waitForReload());
    const QSet<QUuid> complete = completeFilms(journal);
    QHash<QUuid, MediaItem::Ptr> listed;
    QSet<QString> folders;
    for (const MediaItem::Ptr &item : library.items()) {
        listed.insert(item->id(), item);
        const QFileInfo folder(item->folderPath());
        EXPECT_FALSE(folder.fileName().startsWith(QLatin1Char('.'))) << where << " hidden folder taken as a film";
        EXPECT_EQ(folder.absolutePath(), QFileInfo(root).absoluteFilePath()) << where;
        EXPECT_FALSE(folders.contains(folder.fileName())) << where << " two films in one folder";
        folders.insert(folder.fileName());
        const MediaItemRecord record = MediaItemRecord::decode(readAll(folder.filePath() + QStringLiteral("/item.json")));
        EXPECT_EQ(record.id, item->id()) << where;
        for (const SubtitleTrack &track : record.subtitles) {
            EXPECT_TRUE(track.fileName.endsWith(QLatin1String(".srt"))) << where << ' ' << track.fileName.toStdString();
            expectWholeSubtitleFile(folder.filePath() + QLatin1Char('/') + track.fileName, round);
        }
        if (record.video) {
            EXPECT_EQ(QFileInfo(folder.filePath() + QLatin1Char('/') + *record.video).size(), videoSize)
                << where << " video of " << record.title.toStdString();
        }
        // An imported film is listed only with its copied video.
        if (record.title == importTitle)
            EXPECT_TRUE(record.video.has_value()) << where << " import without its video in " << folder.fileName().toStdString();
        if (record.cover)
            EXPECT_FALSE(QImage(folder.filePath() + QLatin1Char('/') + *record.cover).isNull()) << where << " cut cover";
    }
    // Opening the library cleared what the killed process left hidden: partial copies of
    // imports and folders of removals.
    DiskQueue::library().barrier();
    EXPECT_TRUE(QDir(root).entryList({QStringLiteral(".removing-*")}, QDir::AllEntries | QDir::Hidden).isEmpty())
        << where << " removal left behind";
    for (const QFileInfo &folder : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QStringList partial = QDir(folder.filePath()).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(partial.isEmpty()) << where << " partial copy left in " << folder.fileName().toStdString();
    }
    for (const QUuid &id : complete) {
        EXPECT_TRUE(listed.contains(id)) << where << " lost film " << id.toString().toStdString();
        if (listed.contains(id))
            EXPECT_FALSE(listed[id]->record().subtitles.isEmpty()) << where << " film lost its tracks";
    }
}

} // namespace

// A process that saves, imports, re-saves and removes films is killed with SIGKILL at random
// moments; after every kill the library must hold every film that was whole, and nothing cut.
TEST(CrashSafety, KillingASavingProcessNeverLosesOrCutsAFilm)
{
    const QString video = MediaFixtures::path(MediaFixtures::Kind::VideoWithSound);
    const qint64 videoSize = QFileInfo(video).size();
    const QString root = LibraryService::create(TestEnvironment::makeFolder(QStringLiteral("parent")) + QStringLiteral("/Films"));
    const QString journal = TestEnvironment::makeFolder(QStringLiteral("journal")) + QStringLiteral("/journal.txt");
    const quint32 seed = reliabilitySeed();
    QRandomGenerator random(seed);
    const int kills = reliabilityRounds(20, 200);

    for (int kill = 1; kill <= kills; ++kill) {
        const QString round = QStringLiteral("seed %1 kill %2:").arg(seed).arg(kill);
        QProcess churn;
        churn.setProgram(QStringLiteral(PELKO_LIBRARY_CHURN));
        churn.setArguments({root, journal, video, QString::number(random.generate())});
        churn.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        churn.start();
        ASSERT_TRUE(churn.waitForStarted()) << round.toStdString();
        ASSERT_TRUE(churn.waitForReadyRead(30000)) << round.toStdString() << " the churn never opened the library";
        ASSERT_EQ(churn.readLine().trimmed(), QByteArray("ready")) << round.toStdString();
        // The random moment is the point of the test: it lands anywhere inside the loop.
        QThread::usleep(random.bounded(2000u, 250000u));
        ASSERT_EQ(churn.state(), QProcess::Running) << round.toStdString() << " the churn stopped by itself";
        churn.kill();
        ASSERT_TRUE(churn.waitForFinished()) << round.toStdString();
        checkLibrary(root, journal, videoSize, QFileInfo(video).completeBaseName(), round);
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GE(completeFilms(journal).size(), 5u) << "the churn did too little to test anything";
}

// A copy-import killed the moment its film's first record is written, before the video is in:
// the next open lists no film for it and the original stays; a linked import killed alike keeps
// its record, as every linked film does.
TEST(CrashSafety, ACopyImportCutByACrashLeavesNoFilm)
{
    const QString source = TestEnvironment::makeFolder(QStringLiteral("originals")) + QStringLiteral("/talk.mp4");
    ASSERT_TRUE(QFile::copy(MediaFixtures::path(MediaFixtures::Kind::VideoWithSound), source));
    const qint64 size = QFileInfo(source).size();
    for (const char *mode : {"copy", "link"}) {
        const QString root = LibraryService::create(TestEnvironment::makeFolder(QString::fromLatin1(mode)) + QStringLiteral("/Films"));
        QProcess child;
        child.setProgram(QStringLiteral(PELKO_LIBRARY_CHURN));
        child.setArguments({QStringLiteral("crash-import"), root, source, QString::fromLatin1(mode)});
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start();
        ASSERT_TRUE(child.waitForFinished(30000)) << mode;
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << mode << ": the import was not cut";

        LibraryService library;
        library.open(root);
        await(library.waitForReload());
        DiskQueue::library().barrier();
        if (QByteArray(mode) == "copy") {
            EXPECT_TRUE(library.items().isEmpty()) << "a cut copy-import is listed as a film";
            EXPECT_TRUE(QDir(root).entryList(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
                << QDir(root).entryList(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden).join(' ').toStdString();
        } else {
            EXPECT_EQ(library.items().size(), 1) << "a linked film lost its record";
        }
        EXPECT_EQ(QFileInfo(source).size(), size) << mode << ": the original was touched";
    }
}
