/*
 * Checks the way from a film's sound to the samples given to speech recognition. FFmpeg writes raw
 * 32-bit floats to a file, reporting progress on its output, and the file is then either loaded
 * into a vector or mapped in place. The tests also cover partial samples, a film without sound and
 * cancelling, where no file or work folder may be left behind.
 */
#include "speech/AudioExtraction.h"
#include "speech/SampleMapping.h"
#include "speech/WhisperTranscriber.h"

#include "common/FileSystemError.h"
#include "process/ToolDiscovery.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

using namespace pelko;
using pelko::test::MediaFixtures;

namespace {

// Falls back to the usual system path, so a missing FFmpeg shows up as a failed start in the test
// that needs it.
QString ffmpeg()
{
    return ToolDiscovery::resolvePath(ExternalTool::FFmpeg, QString()).value_or(QStringLiteral("/usr/bin/ffmpeg"));
}

QStringList workFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("Pelko-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST(AudioExtraction, WritesSixteenKilohertzMonoFloats)
{
    // Two channels go in, so the sample count below also proves the mix down to one.
    const QString tone = MediaFixtures::make("tone-3s.m4a", {"-f", "lavfi", "-i", "sine=frequency=440:duration=3", "-ac", "2"});
    const QString out = test::TestEnvironment::makeFolder("out") + "/audio.f32";
    QList<double> reports;
    test::await(AudioExtraction::extract(ffmpeg(), tone, out, 3.0, [&](double f) { reports.append(f); }, {}));
    const std::vector<float> samples = AudioExtraction::loadSamples(out);
    // 3 s at 16000 samples per second are 48000. The 1 % of slack allows for padding added by the
    // audio codec.
    EXPECT_NEAR(double(samples.size()), 48000.0, 480.0);
    // Hidden files are listed too, so a leftover temporary file would show.
    EXPECT_EQ(QDir(QFileInfo(out).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"audio.f32"});
    EXPECT_FALSE(reports.isEmpty());
    for (double f : reports)
        EXPECT_TRUE(f >= 0 && f <= 1) << f;
}

TEST(AudioExtraction, ReadsFFmpegProgressLines)
{
    // 1500000 microseconds are 1.5 s, half of the 3 s film.
    EXPECT_DOUBLE_EQ(AudioExtraction::progressOf("out_time_us=1500000", 3.0), 0.5);
    // FFmpeg's out_time_ms is in microseconds too, despite its name: 6 s of a 3 s film is capped
    // at 1.
    EXPECT_DOUBLE_EQ(AudioExtraction::progressOf("out_time_ms=6000000", 3.0), 1.0);
    // A negative result means no progress can be told, here because the length is unknown and
    // below because the line carries no time.
    EXPECT_LT(AudioExtraction::progressOf("out_time_us=1500000", 0.0), 0);
    EXPECT_LT(AudioExtraction::progressOf("progress=continue", 3.0), 0);
    EXPECT_EQ(AudioExtraction::commandLine("in.mp4", "a.f32").mid(0, 8),
              QStringList({"-hide_banner", "-nostdin", "-y", "-loglevel", "error", "-progress", "pipe:1", "-nostats"}));
    EXPECT_EQ(AudioExtraction::arguments("in.mp4", "a.f32").size(), 14);
}

TEST(AudioExtraction, IgnoresATrailingPartialSample)
{
    const QString folder = test::TestEnvironment::makeFolder("samples");
    // A sample takes 4 bytes: 3 bytes hold none, and 9 hold two with one byte left over.
    for (const auto &[bytes, count] : {std::pair{3, 0}, std::pair{9, 2}}) {
        QFile file(folder + "/a.f32");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(bytes, '\0'));
        file.close();
        EXPECT_EQ(AudioExtraction::loadSamples(file.fileName()).size(), size_t(count));
    }
}

TEST(SampleMapping, ReadsTheSamplesInPlaceAndAgainAfterTheirPagesWereHandedBack)
{
    const QString folder = test::TestEnvironment::makeFolder("mapping");
    std::vector<float> written(100000);
    // Each sample gets a different value, so a shifted or zeroed page would fail the comparison.
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = float(i) * 0.5f;
    QFile file(folder + "/audio.f32");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char *>(written.data()), qint64(written.size() * sizeof(float)));
    file.write("xy"); // a partial sample
    file.close();
    const SampleMapping mapping(file.fileName());
    ASSERT_EQ(mapping.samples().size(), written.size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), mapping.samples().begin()));
    mapping.release(0, 60000);
    // 90000 + 50000 would reach 140000 of 100000 samples, so the range is cut at the end.
    mapping.release(90000, 50000); // past the end: up to it
    // Released pages are read from the file again on the next access, so the same mapping still
    // gives the same values.
    EXPECT_TRUE(std::equal(written.begin(), written.end(), mapping.samples().begin()));

    // An empty file is a case of its own, because mmap refuses a length of zero; the result is an
    // empty range, not an error.
    for (const auto &[bytes, count] : {std::pair{0, 0}, std::pair{3, 0}, std::pair{9, 2}}) {
        QFile small(folder + "/small.f32");
        ASSERT_TRUE(small.open(QIODevice::WriteOnly | QIODevice::Truncate));
        small.write(QByteArray(bytes, '\0'));
        small.close();
        EXPECT_EQ(SampleMapping(small.fileName()).samples().size(), size_t(count)) << bytes;
    }
    EXPECT_THROW(SampleMapping(folder + "/missing.f32"), FileSystemError);
}

TEST(AudioExtraction, FilmWithoutSoundFailsBeforeFFmpegAndLeavesNoWorkFolder)
{
    WhisperTranscriber transcriber;
    transcriber.ffmpeg = "/nonexistent/ffmpeg"; // never started
    transcriber.model = "/nonexistent/model.bin";
    transcriber.libraryPath = PELKO_WHISPER_STANDIN;
    // Neither the FFmpeg nor the model path exists, so getting this very message shows that the
    // sound track is checked before either is needed.
    try {
        test::await(transcriber.transcribe(MediaFixtures::path(MediaFixtures::Kind::SilentVideo), 2.0, {}, {}));
        FAIL() << "no error";
    } catch (const AppError &error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("视频里没有音轨"));
    }
    EXPECT_TRUE(workFolders().isEmpty()) << workFolders().join(",").toStdString();
}

TEST(AudioExtraction, CancellingDuringExtractionStopsFFmpeg)
{
    // Two minutes of sound, so that FFmpeg should still be at work when the first progress report
    // arrives.
    const QString longTone = MediaFixtures::make("tone-long.m4a", {"-f", "lavfi", "-i", "sine=duration=120"});
    CancelSource source;
    const QString out = test::TestEnvironment::makeFolder("cancel") + "/audio.f32";
    // The cancel comes from inside the progress callback, so extraction is certain to have begun.
    EXPECT_THROW(test::await(AudioExtraction::extract(ffmpeg(), longTone, out, 120.0,
                                                      [&](double) { source.cancel(); }, source.token())),
                 CancelledError);
    // Nothing partial under the final name, nor under any other.
    EXPECT_EQ(QDir(QFileInfo(out).path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}
