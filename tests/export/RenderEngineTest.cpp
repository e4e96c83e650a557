/*
 * Runs RenderEngine::render against real FFmpeg on short generated clips, then judges each export
 * by what is on disk: streams, boxes, sidecar text and leftover files. makeInput gives a plain
 * request that each test changes in a few fields, and test::await turns the asynchronous render
 * into a result or an exception. Expected cue times, ranges and refusals depend on the fixture
 * lengths and on chineseCues, so those values must change together. Two tests stop short of a full
 * render: one checks layout arithmetic, the other the crop commands for following a speaker.
 */
#include "export/ExportError.h"
#include "export/RenderEngine.h"
#include "export/SpeakerFollowing.h"
#include "export/WatermarkLabel.h"
#include "process/ProcessError.h"

#include "support/FakeExecutable.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

#include <sys/mount.h>

using namespace pelko;
using test::MediaFixtures;
using test::TestEnvironment;

namespace {

// Searches PATH and gives an empty string when no ffmpeg is found, so the tests that render need
// it installed.
QString ffmpegPath()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// Lasts 4 seconds at 30 frames a second. The ranges used below count on this: 3.6 to 4 is still
// inside the film, 10 to 12 is past its end.
QString talkFixture()
{
    return MediaFixtures::make(QStringLiteral("export-talk.mp4"),
        {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=30:d=4", "-f", "lavfi", "-i", "sine=f=440:d=4", "-c:v",
         "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// At 1920x1080 this is wider than any portrait frame, so a crop has room to move sideways. It
// lasts 1 second, which the speaker test uses whole.
QString wideFixture()
{
    return MediaFixtures::make(QStringLiteral("export-wide.mp4"),
        {"-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=30:d=1", "-f", "lavfi", "-i", "sine=d=1", "-c:v", "libx264",
         "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
}

// The cues touch at 1.8 and end at 3.5, so a range from 3.6 to 4 holds none of them. Tests use
// that gap for the case of having cues but none in range.
QList<ComposedCue> chineseCues()
{
    return {ComposedCue{0.0, 1.8, QString::fromUtf8("你好，世界"), QStringLiteral("Hello, world"), std::nullopt},
            ComposedCue{1.8, 3.5, QString::fromUtf8("字幕烧录测试"), std::nullopt, std::nullopt}};
}

// Range, frame, watermark and cues keep their defaults. Subtitles are off, so a test that sets
// cues must also choose a delivery for them to matter.
RenderInput makeInput(const QString &source, const QString &output)
{
    RenderInput input;
    input.sourcePath = source;
    input.ffmpegPath = ffmpegPath();
    input.request.output = QUrl::fromLocalFile(output);
    input.request.encoder = VideoEncoder::X264;
    input.request.quality = ExportQuality::Original;
    input.request.subtitles = SubtitleDelivery::None;
    return input;
}

// If ffprobe fails to start or times out, the result is an empty object. Lookups in it then give 0
// or empty text, and the caller's expectations fail instead of crashing.
QJsonObject probe(const QString &path)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_name,codec_type,width,height",
                                               "-show_entries", "format=duration", "-of", "json", path});
    ffprobe.waitForFinished(20000);
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// Walks the MP4 box by box: a 4-byte big-endian size, a 4-byte type, then the contents, which are
// skipped. The names come back in file order, so their positions can be compared.
QStringList topLevelBoxes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    QStringList boxes;
    qint64 pos = 0;
    while (pos + 8 <= data.size()) {
        // The uchar casts keep bytes above 0x7F from being sign-extended, and quint32 keeps a size
        // with its top bit set from widening into a huge 64-bit number.
        quint64 size = quint32((uchar(data[pos]) << 24) | (uchar(data[pos + 1]) << 16) | (uchar(data[pos + 2]) << 8)
                               | uchar(data[pos + 3]));
        boxes << QString::fromLatin1(data.mid(pos + 4, 4));
        // A size of 1 means the real size is the 64-bit number right after the type, at offset 8,
        // as for a very large mdat.
        if (size == 1 && pos + 16 <= data.size()) {
            size = 0;
            for (int i = 0; i < 8; ++i)
                size = (size << 8) | uchar(data[pos + 8 + i]);
        }
        // A size below 8 does not even cover the header, and 0 would loop for ever on the same
        // box. The name has been added by now, so a last box that runs to the end of the file is
        // still listed.
        if (size < 8)
            break;
        pos += qint64(size);
    }
    return boxes;
}

// Processes whose command line mentions `text`.
int processesMentioning(const QString &text)
{
    int count = 0;
    for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        // Names in /proc that are not process numbers turn into 0 and are skipped. The test's own
        // process is left out so that its arguments cannot count.
        if (pid.toInt() <= 0 || pid.toInt() == QCoreApplication::applicationPid())
            continue;
        // Arguments are separated by zero bytes here, so the text has to lie within a single
        // argument. A process that ends after the listing fails to open and is not counted.
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(text.toUtf8()))
            ++count;
    }
    return count;
}

TEST(RenderEngine, RendersARangeToAFastStartH264AACFile)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("out"));
    const QString output = QDir(folder).filePath(QStringLiteral("Talk clip.mp4"));
    RenderInput input = makeInput(talkFixture(), output);
    // Starts inside the first cue and ends inside the second, so both have to be clipped. The
    // length is 2.5 - 1.0 = 1.5 seconds.
    input.request.range = TimeRange{1.0, 2.5};
    input.request.subtitles = SubtitleDelivery::Sidecar;
    input.cues = chineseCues();
    QList<double> fractions;
    const RenderResult result =
        test::await(RenderEngine::render(input, [&](double f) { fractions << f; }, CancelToken{}));

    EXPECT_EQ(result.outputPath, output);
    EXPECT_EQ(result.encoderName, QStringLiteral("libx264"));
    const QJsonObject facts = probe(output);
    QStringList codecs;
    for (const QJsonValue &stream : facts.value("streams").toArray())
        codecs << stream.toObject().value("codec_name").toString();
    // Sorting makes the comparison independent of the order of the streams in the file.
    codecs.sort();
    EXPECT_EQ(codecs, (QStringList{"aac", "h264"}));
    // Audio and video are cut in whole frames, so the length can miss 1.5 by a little.
    EXPECT_NEAR(facts.value("format").toObject().value("duration").toString().toDouble(), 1.5, 0.1);
    const QStringList boxes = topLevelBoxes(output);
    // Both boxes must be present before their order means anything: a missing moov would have
    // index -1 and pass the comparison below.
    ASSERT_TRUE(boxes.contains("moov") && boxes.contains("mdat")) << boxes.join(' ').toStdString();
    // With moov ahead of the media data a player can start before it has the whole file.
    EXPECT_LT(boxes.indexOf("moov"), boxes.indexOf("mdat"));
    // Has to stop the test here, because last() must not be called on an empty list.
    ASSERT_FALSE(fractions.isEmpty());
    EXPECT_LE(fractions.last(), 1.0);
    EXPECT_GT(fractions.last(), 0.5);

    // The sidecar counts from the range's start; nothing else is left beside the output.
    ASSERT_EQ(result.sidecarPath, QDir(folder).filePath(QStringLiteral("Talk clip.srt")));
    QFile srt(*result.sidecarPath);
    ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
    // The first cue runs from 0 to 1.8. Clipped to the range it is 1.0 to 1.8, and less the start
    // of 1.0 it becomes 0 to 0.8.
    EXPECT_TRUE(srt.readAll().startsWith("1\n00:00:00,000 --> 00:00:00,800\n"));
    // QDir::Hidden also brings up dot files, so a temporary file with a hidden name would be
    // noticed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Talk clip.mp4", "Talk clip.srt"}));
}

TEST(RenderEngine, CropsAWideFilmToPortraitWidth606)
{
    const QString output = QDir(TestEnvironment::makeFolder(QStringLiteral("out"))).filePath(QStringLiteral("p.mp4"));
    RenderInput input = makeInput(wideFixture(), output);
    input.request.range = TimeRange{0, 0.5};
    input.request.frame = OutputFrame{FrameRatio::Portrait, FrameFill::Crop, 0.5};
    test::await(RenderEngine::render(input, {}, CancelToken{}));
    // Takes the video to be the first stream. An audio stream here would have no width and read as
    // 0.
    const QJsonObject video = probe(output).value("streams").toArray().at(0).toObject();
    // 1080 x 9/16 is 607.5, lowered to the even 606.
    EXPECT_EQ(video.value("width").toInt(), 606);
    EXPECT_EQ(video.value("height").toInt(), 1080);
}

TEST(RenderEngine, BurnsChineseWithANotoCJKFontAndEveryGlyph)
{
    const QString log = QDir(TestEnvironment::makeFolder(QStringLiteral("log"))).filePath(QStringLiteral("ffmpeg.log"));
    // The real FFmpeg, with the log level raised so that libass tells which font it chose.
    test::FakeExecutable verbose(QStringLiteral("ffmpeg"));
    // Each turn takes the first argument off, replaces it if it is the word error, and puts it at
    // the end. After n turns the order is the original one, so "-v error -i x" becomes "-v verbose
    // -i x" with its quoting intact. exec puts FFmpeg in the shell's place, so signals and the
    // exit code are FFmpeg's own, and >> keeps the output of earlier runs.
    verbose.runs(QStringLiteral("n=$#; i=0; while [ $i -lt $n ]; do a=$1; shift; [ \"$a\" = error ] && a=verbose; "
                                "set -- \"$@\" \"$a\"; i=$((i+1)); done; exec '%1' \"$@\" 2>>'%2'")
                     .arg(ffmpegPath(), log));
    const QString output = QDir(TestEnvironment::makeFolder(QStringLiteral("out"))).filePath(QStringLiteral("b.mp4"));
    RenderInput input = makeInput(talkFixture(), output);
    input.ffmpegPath = verbose.write();
    input.request.range = TimeRange{0, 1};
    input.request.subtitles = SubtitleDelivery::BurnIn;
    input.request.watermark = true;
    input.cues = chineseCues();
    test::await(RenderEngine::render(input, {}, CancelToken{}));

    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("fontselect: (Noto Sans CJK SC")));
    // The line above only proves that the font was asked for. This one wants the NotoSansCJK file
    // as the answer on the same log line, since libass may settle on another font.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("fontselect: \\(Noto Sans CJK SC[^\\n]*-> [^\\n]*NotoSansCJK"))))
        << text.toStdString();
    // libass logs a message of this kind for a character that the chosen font lacks.
    EXPECT_FALSE(text.contains(QStringLiteral("Glyph 0x"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("failed to find any fallback")));
    EXPECT_TRUE(QFileInfo(output).size() > 0);
}

// Burned-in subtitles stand above a burned-in watermark at every picture size; without either
// they keep the style's margin.
TEST(RenderLayout, BurnedSubtitlesStandClearOfTheWatermark)
{
    struct Case {
        PixelSize size;
        bool watermark;
        SubtitleDelivery delivery;
    };
    // Landscape, portrait and a small picture give different watermark scales. The last two rows
    // each lack one half of the pair, so nothing has to be raised.
    for (const Case &c : {Case{{1920, 1080}, true, SubtitleDelivery::BurnIn}, Case{{1280, 720}, true, SubtitleDelivery::BurnIn},
                          Case{{1080, 1920}, true, SubtitleDelivery::BurnIn}, Case{{640, 360}, true, SubtitleDelivery::BurnIn},
                          Case{{1920, 1080}, false, SubtitleDelivery::BurnIn}, Case{{1920, 1080}, true, SubtitleDelivery::Sidecar}}) {
        SCOPED_TRACE(std::to_string(c.size.width) + "x" + std::to_string(c.size.height));
        RenderInput input = makeInput(QStringLiteral("/in.mp4"), QStringLiteral("/out.mp4"));
        input.request.watermark = c.watermark;
        input.request.subtitles = c.delivery;
        // The layout is worked out from the facts passed in, so neither path has to exist.
        const RenderLayout layout = RenderLayout::make(input, SourceFacts{10, c.size, 25}, false);
        if (!c.watermark || c.delivery != SubtitleDelivery::BurnIn) {
            EXPECT_EQ(layout.style, input.request.style);
            continue;
        }
        // Stops here if there is no placement, as the lines below dereference it.
        ASSERT_TRUE(layout.watermark);
        const QSize label = WatermarkLabel::size(layout.watermark->scale, layout.watermark->padding);
        // The label's image has transparent padding all round, so its visible top is lower than
        // the image's edge. With bottom 38, height 52 and padding 8 it is 38 + 52 - 8 = 82 pixels
        // above the picture's foot.
        const double labelTop = layout.watermark->bottom + label.height() - layout.watermark->padding;
        // The style's margin is measured on a picture 1080 high, so it is scaled to the real
        // height: a margin of 90 is 60 pixels at 720.
        const double subtitleFoot = layout.style.marginVertical * double(c.size.height) / 1080.0;
        EXPECT_GT(subtitleFoot, labelTop);
        // The allowance shrinks with the label: 40 pixels at scale 1, about 13 at scale 1/3.
        EXPECT_LT(subtitleFoot, labelTop + 40 * layout.watermark->scale) << "raised no more than needed";
    }
}

TEST(RenderEngine, RefusesWhatWouldGoWrongBeforeFFmpegStarts)
{
    // Records its calls instead of rendering. The empty list at the end of the test proves that
    // every refusal came before FFmpeg was started.
    test::FakeExecutable fake(QStringLiteral("ffmpeg"));
    const QString ffmpeg = fake.write();
    const QString source = talkFixture();
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("out"));
    // Takes the input by value, so burn and tiny keep their own state between calls. An exception
    // of another type is not caught here and fails the test.
    auto expectRefused = [&](RenderInput input, const QString &message) {
        input.ffmpegPath = ffmpeg;
        try {
            test::await(RenderEngine::render(input, {}, CancelToken{}));
            ADD_FAILURE() << "not refused: " << message.toStdString();
        } catch (const ExportError &error) {
            EXPECT_EQ(error.userMessage(), message);
        }
    };

    RenderInput burn = makeInput(source, QDir(folder).filePath(QStringLiteral("a.mp4")));
    burn.request.subtitles = SubtitleDelivery::BurnIn;
    expectRefused(burn, QString::fromUtf8("没有可烧录的字幕"));
    burn.cues = chineseCues();
    // Cues exist now, but the last one ends at 3.5. The refusal has to look at the range, not just
    // at an empty list.
    burn.request.range = TimeRange{3.6, 4};
    expectRefused(burn, QString::fromUtf8("没有可烧录的字幕"));

    expectRefused(makeInput(source, source), QString::fromUtf8("导出文件不能覆盖原视频"));
    const QString hardLink = QDir(folder).filePath(QStringLiteral("same.mp4"));
    // A hard link is another path to the same file, so comparing path texts would miss it and the
    // render would replace its own source.
    ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(hardLink).constData()), 0);
    expectRefused(makeInput(source, hardLink), QString::fromUtf8("导出文件不能覆盖原视频"));

    RenderInput tiny = makeInput(source, QDir(folder).filePath(QStringLiteral("t.mp4")));
    // 0.01 seconds is less than one frame, which lasts about 0.033 seconds at 30 frames a second.
    tiny.request.range = TimeRange{1.0, 1.01};
    expectRefused(tiny, QString::fromUtf8("导出范围太短，不足一帧"));
    tiny.request.range = TimeRange{10, 12}; // past the end of a 4-second film
    expectRefused(tiny, QString::fromUtf8("导出范围太短，不足一帧"));
    // NaN makes every ordered comparison false, so a simple check that the end is after the start
    // needs care here. It gets its own message, not the one for a short range.
    tiny.request.range = TimeRange{1, std::numeric_limits<double>::quiet_NaN()};
    expectRefused(tiny, QString::fromUtf8("导出范围无效"));

    expectRefused(makeInput(QDir(folder).filePath(QStringLiteral("missing.mp4")), QDir(folder).filePath("x.mp4")),
                  QString::fromUtf8("视频文件不存在"));
    EXPECT_TRUE(fake.calls().isEmpty());
}

TEST(RenderEngine, AFailedRenderKeepsTheEarlierFileAndLeavesNoPart)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("out"));
    const QString output = QDir(folder).filePath(QStringLiteral("Talk.mp4"));
    QFile earlier(output);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier render");
    earlier.close();
    const QString notVideo = QDir(TestEnvironment::makeFolder(QStringLiteral("in"))).filePath(QStringLiteral("x.mp4"));
    QFile junk(notVideo);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a video at all");
    junk.close();

    // The junk passes the checks made beforehand and fails only in the process that reads it,
    // hence ProcessError and not ExportError.
    EXPECT_THROW(test::await(RenderEngine::render(makeInput(notVideo, output), {}, CancelToken{})), ProcessError);
    QFile kept(output);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The same bytes as before show that a failed render does not touch a file already at the
    // output path.
    EXPECT_EQ(kept.readAll(), QByteArray("earlier render"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"Talk.mp4"});
}

// A real tmpfs of 64 KiB mounted for the test (as root; skipped without the right to mount).
class SmallDisk {
public:
    SmallDisk() : m_path(TestEnvironment::makeFolder(QStringLiteral("small-disk")))
    {
        // mount returns 0 on success. The folder must exist by then, which the initializer of
        // m_path sees to.
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        // Unmounts only what was mounted here. MNT_DETACH takes the mount out of the tree at once
        // even if a file on it is still open.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    const QString &path() const { return m_path; }

private:
    QString m_path;
    bool m_mounted = false;
};

TEST(RenderEngine, AnExportOntoAFullDiskSaysTheDiskIsFullAndLeavesNoPart)
{
    SmallDisk disk;
    if (!disk.mounted())
        GTEST_SKIP() << "no right to mount a tmpfs here";
    // Nearly full: what is left holds the first pieces of the film, not its end.
    QFile filler(QDir(disk.path()).filePath(QStringLiteral("filler")));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    // 64 - 56 leaves 8 KiB, enough for FFmpeg to open its output but not for four seconds of film.
    ASSERT_EQ(filler.write(QByteArray(56 * 1024, 'x')), 56 * 1024);
    filler.close();
    const QString output = QDir(disk.path()).filePath(QStringLiteral("Talk.mp4"));
    try {
        test::await(RenderEngine::render(makeInput(talkFixture(), output), {}, CancelToken{}));
        FAIL() << "rendered onto a full disk";
    } catch (const AppError &error) {
        // ffmpeg exits with 1 when a frame finds the disk full, with 0 when only its trailer does.
        EXPECT_TRUE(error.userMessage().startsWith(QStringLiteral("ffmpeg 执行失败（退出码 "))) << error.userMessage().toStdString();
        // Only the text around the exit code is checked, as the code itself may be either of the
        // two. The reason after it must be the same in both cases.
        EXPECT_TRUE(error.userMessage().endsWith(QStringLiteral("）：磁盘空间不足"))) << error.userMessage().toStdString();
        EXPECT_TRUE(error.detail().contains(QLatin1String("No space left on device"))) << error.detail().toStdString();
    }
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
}

// The name labels a failure, while the stem is what is tested.
struct LongName {
    const char *name;
    QString stem; // the output is stem + ".mp4"
};
class RenderEngineLongName : public ::testing::TestWithParam<LongName> {};

TEST_P(RenderEngineLongName, RendersUnderANameUpToTheFileSystemsLimit)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("long-out"));
    const QString output = QDir(folder).filePath(GetParam().stem + QStringLiteral(".mp4"));
    // The limit is counted in bytes of UTF-8, not in characters, so a Chinese name reaches it with
    // far fewer of them.
    ASSERT_LE(QFileInfo(output).fileName().toUtf8().size(), 255);
    test::await(RenderEngine::render(makeInput(talkFixture(), output), {}, CancelToken{}));
    EXPECT_GT(QFileInfo(output).size(), 1000) << GetParam().name;
    // At 255 bytes there is no room to lengthen the name for a temporary file, so one built by
    // adding a suffix would fail to open. The count of 1 shows that nothing else stayed behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << GetParam().name;
}

// With the 4 bytes of ".mp4", 238 letters make 242 bytes and 251 make 255. The Chinese character
// takes 3 bytes, so 83 of them already fill 249.
INSTANTIATE_TEST_SUITE_P(Lengths, RenderEngineLongName, ::testing::Values(
    LongName{"242 bytes", QString(238, QLatin1Char('a'))},
    LongName{"255 bytes", QString(251, QLatin1Char('b'))},
    LongName{"255 bytes of Chinese and one ASCII", QString(83, QChar(0x5b57)) + QStringLiteral("x")}));

TEST(RenderEngine, CancellingLeavesNoFFmpegAndNoPartialOutput)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("cancel-out"));
    const QString output = QDir(folder).filePath(QStringLiteral("Long.mp4"));
    // The film has to be long enough for the first progress report to arrive while FFmpeg is still
    // working.
    RenderInput input = makeInput(MediaFixtures::path(MediaFixtures::Kind::LongVideo), output);
    CancelSource source;
    bool sawProgress = false;
    EXPECT_THROW(test::await(RenderEngine::render(input,
                                                  [&](double) {
                                                      sawProgress = true;
                                                      // Cancels from inside the progress callback, so
                                                      // FFmpeg is known to be running at that moment.
                                                      // Further reports may cancel again.
                                                      source.cancel();
                                                  },
                                                  source.token())),
                 CancelledError);
    EXPECT_TRUE(sawProgress);
    // FFmpeg's command line names its output folder, so a process left running would be found by
    // it.
    EXPECT_EQ(processesMentioning(folder), 0);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(RenderEngine, ReportsASidecarThatCannotBeWrittenAndKeepsTheVideo)
{
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("out"));
    const QString output = QDir(folder).filePath(QStringLiteral("Talk.mp4"));
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Talk.srt"))); // a folder where the sidecar goes
    RenderInput input = makeInput(talkFixture(), output);
    input.request.range = TimeRange{0, 1};
    input.request.subtitles = SubtitleDelivery::Sidecar;
    input.cues = chineseCues();
    const RenderResult result = test::await(RenderEngine::render(input, {}, CancelToken{}));
    EXPECT_TRUE(QFileInfo(output).isFile());
    // A failed sidecar is reported in the result and not thrown, because the finished video is
    // still of use.
    EXPECT_FALSE(result.sidecarPath);
    ASSERT_TRUE(result.sidecarError);
    EXPECT_TRUE(result.sidecarError->contains(QStringLiteral("Talk.srt")));

    // Without any cue in the range only the video is written.
    input.request.range = TimeRange{3.6, 4};
    input.request.output = QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("Quiet.mp4")));
    const RenderResult quiet = test::await(RenderEngine::render(input, {}, CancelToken{}));
    // No path and no error together mean there was nothing to write. The same range with burned-in
    // subtitles is refused instead.
    EXPECT_FALSE(quiet.sidecarPath);
    EXPECT_FALSE(quiet.sidecarError);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Quiet.srt"))));
}

// Finds the same person in each valid frame, so the crop commands can be predicted, and notes
// whether it was called away from the main thread.
class RightSideDetector : public PersonDetector {
public:
    explicit RightSideDetector(std::atomic<bool> *offMain) : m_offMain(offMain) {}
    QList<PersonBox> detect(const GrayImage &image) override
    {
        // The flag is only ever set, so one call on another thread is enough. It is atomic because
        // the test reads it from the main thread.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            *m_offMain = true;
        // Frames must arrive scaled down to at most 480 a side. A larger one yields no person, and
        // the window would then have no reason to go to the right edge.
        if (!image.isValid() || image.width > 480 || image.height > 480)
            return {};
        // The middle of the box is 0.8 + 0.15 / 2 = 0.875 of the width.
        return {PersonBox{0.8, 0.2, 0.15, 0.5, 0.9}};
    }

private:
    std::atomic<bool> *m_offMain;
};

TEST(SpeakerFollowing, SamplesOnceWithFFmpegAndDetectsOffTheMainThread)
{
    const QString work = TestEnvironment::makeFolder(QStringLiteral("work"));
    SpeakerFollowingInput input;
    input.source = wideFixture();
    input.start = 0;
    input.duration = 1.0;
    // 0.5625 is 9/16, which gives a window 606 wide that can move from 0 to 1920 - 606 = 1314.
    input.window = *OutputFrame::cropWindow(1920, 1080, 0.5625);
    input.displayWidth = 1920;
    input.frameCenter = 0.5;
    input.workFolder = work;
    std::atomic<bool> offMain{false};
    const auto written = test::await(SpeakerFollowing::writeCommands(
        FFmpegClient(ffmpegPath()), input, [&] { return std::make_unique<RightSideDetector>(&offMain); },
        CancelToken{}));
    // The name is relative to the work folder, the form in which the filter chain refers to it.
    ASSERT_EQ(written, QStringLiteral("follow.cmd"));
    EXPECT_TRUE(offMain);
    QFile file(QDir(work).filePath(QStringLiteral("follow.cmd")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // From 0.00 to 1.00 with both ends counted, eleven lines make one every 0.1 seconds. The
    // person's middle is at 0.875 x 1920 = 1680, and a centred window would start at 1680 - 303 =
    // 1377, so it is held at 1314.
    ASSERT_EQ(lines.size(), 11);
    // A person at 0.875 of the width puts the window at its right edge: x = maxX.
    EXPECT_EQ(lines.first(), QStringLiteral("0.00 crop x 1314;"));
    EXPECT_EQ(lines.last(), QStringLiteral("1.00 crop x 1314;"));
    // The sampled frames must not stay in the work folder.
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"follow.cmd"});

    CancelSource cancelled;
    // Cancelled before the call, which then gives no name instead of throwing as render does. No
    // detector factory is passed, so it has to stop before it needs one.
    cancelled.cancel();
    const QString other = TestEnvironment::makeFolder(QStringLiteral("work2"));
    input.workFolder = other;
    EXPECT_EQ(test::await(SpeakerFollowing::writeCommands(FFmpegClient(ffmpegPath()), input, {}, cancelled.token())),
              std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(QDir(other).filePath(QStringLiteral("follow.cmd"))));
}

} // namespace
