/*
 * Seeds a complete profile with one generated film, so that the studio benchmarks have known
 * material to open. The profile is redirected before the library is created, media and transcript
 * are written before the record that names them, and the settings come last.
 */
#include "BenchStudioFilm.h"

#include "BenchProfile.h"
#include "library/LibraryService.h"
#include "model/MediaItemRecord.h"
#include "model/SRTCodec.h"

#include <QDateTime>
#include <QFile>

#include <stdexcept>

namespace pelko::bench {

QUuid seedStudioFilm(const QString &home)
{
    pointProfileAt(home);
    const QString root = LibraryService::create(home + QStringLiteral("/Films.pelko"));
    MediaItemRecord record;
    // Derived from a fixed name, so each seeding gives the same id and the same folder name.
    record.id = QUuid::createUuidV5(QUuid(), QStringLiteral("bench-studio-film"));
    record.title = QString::fromUtf8(studioFilmTitle);
    record.duration = 60;
    record.video = QStringLiteral("video.mp4");
    record.createdAt = QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC);
    const QString folder = makeFilmFolder(root, record);
    // Encodes a synthetic picture and tone of 60 s, matching the duration in the record. The limit
    // is two minutes, twice the default of runTool, because a whole film is encoded.
    runTool(QStringLiteral("ffmpeg"),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
             QStringLiteral("-i"), QStringLiteral("testsrc2=size=1280x720:rate=25:duration=60"), QStringLiteral("-f"),
             QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=60"),
             QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
             QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"), QStringLiteral("aac"),
             QStringLiteral("-shortest"), folder + QStringLiteral("/video.mp4")},
            120000);
    QList<SubtitleCue> cues;
    // Lines start every 2 s and last 1.8 s: the first covers 0 to 1.8, the last 58 to 59.8, inside
    // the film's 60 s.
    for (int i = 0; i < 30; ++i)
        cues.append({i + 1, i * 2.0, i * 2.0 + 1.8, QStringLiteral("第 %1 句台词").arg(i + 1)});
    const SubtitleTrack track{QStringLiteral("zh"), {}, true, SubtitleTrack::makeFileName(QStringLiteral("zh"), {}),
                              cues.size(), {}, {}, {}, {}, {}};
    QFile srt(folder + QLatin1Char('/') + track.fileName);
    if (!srt.open(QIODevice::WriteOnly) || srt.write(SRTCodec::write(cues).toUtf8()) < 0)
        throw std::runtime_error("cannot write the bench transcript");
    // The track joins the record once its file is written, and the record is then saved with it.
    record.subtitles = {track};
    writeFilmRecord(folder, record);
    markReturningUser(root);
    return record.id;
}

} // namespace pelko::bench
