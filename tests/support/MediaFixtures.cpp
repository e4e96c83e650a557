/*
 * Makes test media on demand by running ffmpeg and espeak-ng, and keeps the results in one cache
 * folder so that later calls return the same file. A request picks a file name and an argument
 * list; if that name is not in the cache yet, the file is written under a unique staging name in
 * the same folder and then linked into place. The file name alone is the cache key, so different
 * arguments under an old name still return the old file. Failed commands and failed links are
 * thrown as std::runtime_error.
 */
#include "support/MediaFixtures.h"

#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QUuid>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <unistd.h>

namespace pelko::test {
namespace {

// Publishes a made fixture under its name in one step, and only once: the first copy published
// stays. Replacing it (rename(2) over the target) would give the name a new inode under a test
// that already holds the old one, which breaks a test comparing files by inode (a hard link of
// the fixture stops being "the same file"). link(2) never replaces, and a copy made in between is
// dropped.
void publish(const QString &staging, const QString &target)
{
    // A hard link needs both names on one file system, which is why callers put the staging file
    // in the target's own folder.
    const QByteArray from = QFile::encodeName(staging);
    // EEXIST counts as success: another test published first, and its file serves just as well.
    if (::link(from.constData(), QFile::encodeName(target).constData()) != 0 && errno != EEXIST)
        throw std::runtime_error("fixture not published: " + target.toStdString() + ": " + std::strerror(errno));
    ::unlink(from.constData());
}

// An unset and an empty variable both fall back to the fixtures folder under the test root. The
// folder is made if needed, so callers can write into it at once.
QString cacheFolder()
{
    const char *cache = std::getenv("PELKO_TEST_FIXTURE_CACHE");
    QString folder = cache && *cache ? QString::fromLocal8Bit(cache) : TestEnvironment::root() + QStringLiteral("/fixtures");
    QDir().mkpath(folder);
    return folder;
}

// Runs the program directly, without a shell, so filter expressions and paths with spaces need no
// quoting. Blocks for up to two minutes.
void run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait comes first because exit status and exit code mean something only once the process
    // has ended. It also returns false when the program could not be started, so a missing ffmpeg
    // ends up in this exception too.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(("fixture command failed: " + program + ' ' + arguments.join(' ') + "\n" +
                                  QString::fromLocal8Bit(process.readAllStandardError())).toStdString());
}

// Gives one ffmpeg input: (320, 240, 2) becomes "testsrc2=size=320x240:rate=25:duration=2", which
// is 50 frames. "-f lavfi" applies to the "-i" after it, so the order must stay.
const QStringList lavfiVideo(int width, int height, double seconds)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("testsrc2=size=%1x%2:rate=25:duration=%3").arg(width).arg(height).arg(seconds)};
}

// A 440 Hz sine as one ffmpeg input. Appended after lavfiVideo() it is the second input; alone it
// is the first.
const QStringList lavfiTone(double seconds)
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds)};
}

// Output options, so they go after all inputs. yuv420p halves the chroma in both directions and
// needs even width and height. Like `aac`, this list is built during static initialisation, so
// path() must not be called from a static initialiser in another source file.
const QStringList h264 = {QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                          QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
const QStringList aac = {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k")};

} // namespace

// Two tests that miss the cache at the same moment both run ffmpeg; publish() keeps the first
// result and both return the same path.
QString MediaFixtures::make(const QString &fileName, const QStringList &ffmpegArguments)
{
    const QString target = cacheFolder() + QLatin1Char('/') + fileName;
    // A file found here is complete, because the name appears only once ffmpeg has succeeded.
    if (QFile::exists(target))
        return target;
    // Made under a private name and linked into place, so parallel tests never see half a file.
    const QString suffix = fileName.section(QLatin1Char('.'), -1);
    // The suffix is kept because ffmpeg picks the container from the output's extension:
    // "portrait.mp4" is made as ".making-", 32 hex digits and ".mp4".
    const QString staging = cacheFolder() + QStringLiteral("/.making-%1.%2")
                                                .arg(QUuid::createUuid().toString(QUuid::Id128), suffix);
    // "-v error" limits ffmpeg's output to errors, which keeps the text run() puts in its
    // exception short.
    QStringList arguments = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")};
    arguments << ffmpegArguments << staging;
    run(QStringLiteral("ffmpeg"), arguments);
    publish(staging, target);
    return target;
}

// The first call for a kind can take as long as an encode, later ones only look up the file, apart
// from the two subtitle kinds, which also rewrite their source texts.
QString MediaFixtures::path(Kind kind)
{
    switch (kind) {
    // "-shortest" ends the output with the shorter stream, so picture and sound finish close
    // together.
    case Kind::VideoWithSound:
        return make(QStringLiteral("video-with-sound.mp4"),
                    lavfiVideo(320, 240, 2) + lavfiTone(2) + h264 + aac + QStringList{QStringLiteral("-shortest")});
    case Kind::LongVideo:
        return make(QStringLiteral("long-video.mp4"),
                    lavfiVideo(320, 240, 10) + lavfiTone(10) + h264 + aac + QStringList{QStringLiteral("-shortest")});
    case Kind::SilentVideo:
        return make(QStringLiteral("silent-video.mp4"), lavfiVideo(320, 240, 2) + h264);
    case Kind::AudioOnly:
        return make(QStringLiteral("audio-only.m4a"), lavfiTone(2) + aac);
    // The cover is a fixture of its own, since ffmpeg needs it as an input file. "-frames:v 1"
    // stops after a single picture.
    case Kind::AudioWithCover: {
        const QString cover = make(QStringLiteral("cover.png"),
                                   {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                    QStringLiteral("color=c=red:size=64x64:duration=1"), QStringLiteral("-frames:v"),
                                    QStringLiteral("1")});
        // The tone is input 0 and the cover input 1, as the two maps say. The attached_pic
        // disposition marks the picture as cover art instead of an ordinary video track.
        return make(QStringLiteral("audio-with-cover.mp3"),
                    lavfiTone(2) + QStringList{QStringLiteral("-i"), cover, QStringLiteral("-map"), QStringLiteral("0:a"),
                                               QStringLiteral("-map"), QStringLiteral("1:v"), QStringLiteral("-c:a"),
                                               QStringLiteral("libmp3lame"), QStringLiteral("-c:v"), QStringLiteral("png"),
                                               QStringLiteral("-disposition:v"), QStringLiteral("attached_pic")});
    }
    // The second step copies the stream without encoding, so the stored frames stay 1920×1080 and
    // the turn is given only as stream metadata.
    case Kind::Rotated: {
        const QString plain = make(QStringLiteral("landscape-1080p.mp4"), lavfiVideo(1920, 1080, 2) + h264);
        return make(QStringLiteral("rotated-1080p.mp4"),
                    {QStringLiteral("-i"), plain, QStringLiteral("-c"), QStringLiteral("copy"),
                     QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90")});
    }
    // Upright by its stored size, with no rotation involved, unlike Rotated.
    case Kind::Portrait:
        return make(QStringLiteral("portrait.mp4"), lavfiVideo(360, 640, 2) + h264);
    case Kind::TwoEmbeddedSubtitles: {
        // Writes a subtitle file with a single cue from 0.5 s to 3.5 s. It does not look for an
        // existing file first: publish() drops the new copy if the name is taken.
        auto subtitleFile = [](const QString &name, const QByteArray &line) {
            const QString path = cacheFolder() + QLatin1Char('/') + name;
            const QString staging = path + QStringLiteral(".%1").arg(QUuid::createUuid().toString(QUuid::Id128));
            QFile file(staging);
            if (!file.open(QIODevice::WriteOnly) || file.write("1\n00:00:00,500 --> 00:00:03,500\n" + line + "\n") < 0)
                throw std::runtime_error("fixture subtitle not written");
            // Closing flushes QFile's buffer, so the whole text is on file before the name is
            // published.
            file.close();
            publish(staging, path);
            return path;
        };
        const QString english = subtitleFile(QStringLiteral("embedded-eng.srt"), "HELLO ENGLISH");
        const QString chinese = subtitleFile(QStringLiteral("embedded-chi.srt"), "你好中文");
        // The map order fixes the stream order: input 1 becomes subtitle stream 0, tagged "eng",
        // and input 2 becomes stream 1, tagged "chi". Swapping the maps would swap the languages.
        return make(QStringLiteral("two-embedded-subtitles.mkv"),
                    {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("color=c=black:size=640x360:rate=25:duration=4"), QStringLiteral("-i"), english,
                     QStringLiteral("-i"), chinese, QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
                     QStringLiteral("1:s"), QStringLiteral("-map"), QStringLiteral("2:s"), QStringLiteral("-c:v"),
                     QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                     QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:s"), QStringLiteral("srt"),
                     QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=eng"),
                     QStringLiteral("-metadata:s:s:1"), QStringLiteral("language=chi")});
    }
    case Kind::MixedSubtitles: {
        // Stores the bytes unchanged, so it serves text and binary subtitles alike.
        auto sourceFile = [](const QString &name, const QByteArray &bytes) {
            const QString path = cacheFolder() + QLatin1Char('/') + name;
            const QString staging = path + QStringLiteral(".%1").arg(QUuid::createUuid().toString(QUuid::Id128));
            QFile file(staging);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
                throw std::runtime_error("fixture subtitle not written");
            file.close();
            publish(staging, path);
            return path;
        };
        const QString english = sourceFile(QStringLiteral("mixed-eng.srt"),
                                           "1\n00:00:00,500 --> 00:00:01,500\nHELLO\n\n2\n00:00:02,000 --> 00:00:02,800\nBYE\n");
        // The doubled backslashes reach the file as single ones: {\i1} and {\i0} put only
        // "Bonjour" in italics, and \N is a forced line break.
        const QString french = sourceFile(QStringLiteral("mixed-fre.ass"),
            "[Script Info]\nScriptType: v4.00+\n\n[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, "
            "SecondaryColour, OutlineColour, BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, "
            "Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\nStyle: Default,Arial,20,"
            "&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,1\n\n[Events]\nFormat: "
            "Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\nDialogue: 0,0:00:01.00,0:00:02.00,"
            "Default,,0,0,0,,{\\i1}Bonjour{\\i0}\\Nle monde\n");
        // Four empty presentation segments: a picture subtitle stream FFmpeg copies as it is
        // (it draws no picture subtitle from text).
        QByteArray pictures;
        // Times run on a 90 kHz clock, so the segments start at 1, 2, 3 and 4 s. Each takes 13
        // bytes: 2 for "PG", 4 for the time and 7 for the rest.
        for (quint32 i = 1; i <= 4; ++i) {
            const quint32 pts = 90000 * i;
            pictures += "PG";
            // Highest byte first: 90000 is 0x00015F90 and is written as 00 01 5F 90.
            for (int shift = 24; shift >= 0; shift -= 8)
                pictures += char((pts >> shift) & 0xff);
            // The zeros are built by count, because a string literal would end at its first zero
            // byte.
            pictures += QByteArray(4, '\0') + char(0x80) + QByteArray(2, '\0');
        }
        const QString picture = sourceFile(QStringLiteral("mixed-pictures.sup"), pictures);
        // Each subtitle stream has its own codec setting, with the picture stream copied. The
        // dispositions clear the default flag on the first stream and set it on the second, so a
        // player that follows the flag picks French although English comes first.
        return make(QStringLiteral("mixed-subtitles.mkv"),
                    {"-f", "lavfi", "-i", "color=c=black:size=320x240:rate=25:duration=3", "-i", english, "-i", french,
                     "-i", picture, "-map", "0:v", "-map", "1:s", "-map", "2:s", "-map", "3:s", "-c:v", "libx264",
                     "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:s:0", "srt", "-c:s:1", "ass", "-c:s:2", "copy",
                     "-metadata:s:s:0", "language=eng", "-metadata:s:s:1", "language=fre", "-disposition:s:0", "0",
                     "-disposition:s:1", "default"});
    }
    // espeak-ng makes this one, so the steps of make() are repeated here: look in the cache, write
    // under a staging name, publish.
    case Kind::Speech: {
        const QString target = cacheFolder() + QStringLiteral("/speech.wav");
        if (!QFile::exists(target)) {
            const QString staging = target + QStringLiteral(".%1.wav").arg(QUuid::createUuid().toString(QUuid::Id128));
            run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), staging, QStringLiteral("Hello there. This is a test.")});
            publish(staging, target);
        }
        return target;
    }
    }
    // Reached only with a value outside the enum. Without a default label, the compiler can warn
    // about a Kind that has no case.
    return {};
}

} // namespace pelko::test
