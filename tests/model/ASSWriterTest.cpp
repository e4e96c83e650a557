/*
 * Checks the ASS subtitle text that is built from composed cues and a style, mostly by comparing
 * exact strings. The tests go from the header and the style line to colours, times, escapes and
 * the look of second lines, with eventText() cutting out the text of a single event. The last test
 * hands a whole document to ffmpeg, if installed, to see that a real renderer accepts it.
 */
#include "model/ASSWriter.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace pelko;

namespace {

const char *const kHeader =
    "[Script Info]\n"
    "ScriptType: v4.00+\n"
    "PlayResX: 1920\n"
    "PlayResY: 1080\n"
    "WrapStyle: 0\n"
    "ScaledBorderAndShadow: yes\n"
    "\n"
    "[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
    "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, "
    "MarginV, Encoding\n"
    "Style: Default,Noto Sans CJK SC,62,&H00FFFFFF,&H00FFFFFF,&H00000000,&H80000000,0,0,0,0,100,100,0,0,1,3,1,2,60,60,56,1\n"
    "\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n";

// Takes the last non-empty line, which works because line breaks inside a cue are written as \N
// and an event stays on one line. If the fixed fields differ, the whole line comes back after
// "<missing>", so the failed comparison shows it.
QString eventText(const ComposedCue &cue, const SubtitleStyle &style = {})
{
    const QStringList lines = makeASSDocument({cue}, style).split('\n', Qt::SkipEmptyParts);
    const QString prefix = "Dialogue: 0," + assTime(cue.start) + "," + assTime(cue.end) + ",Default,,0,0,0,,";
    return lines.last().startsWith(prefix) ? lines.last().mid(prefix.size()) : "<missing> " + lines.last();
}

} // namespace

TEST(ASSWriter, WritesTheHeaderAndScriptWidth)
{
    EXPECT_EQ(makeASSDocument({}, {}), QString::fromUtf8(kHeader));
    const auto widthOf = [](std::optional<QSizeF> size) {
        const QString document = makeASSDocument({}, {}, size);
        return document.section('\n', 2, 2);
    };
    EXPECT_EQ(widthOf(QSizeF(1280, 720)), "PlayResX: 1920");
    // The height stays at 1080 and the width follows the video's shape: 1080 * 1080 / 1920 =
    // 607.5, rounded to 608. A size without width falls back to 1920.
    EXPECT_EQ(widthOf(QSizeF(1080, 1920)), "PlayResX: 608");
    EXPECT_EQ(widthOf(QSizeF(0, 720)), "PlayResX: 1920");
}

TEST(ASSWriter, BoxStyleLine)
{
    SubtitleStyle style = SubtitleStyle::forPreset(SubtitleStyle::Preset::Large);
    style.background = SubtitleStyle::Background::Box;
    // With a box, BorderStyle is 3 instead of 1, Outline is 10 and Shadow is 0, and the outline
    // and back colours are the same translucent black. Bold is written as -1, which means on in
    // ASS.
    EXPECT_EQ(makeASSDocument({}, style).section('\n', 9, 9),
              "Style: Default,Noto Sans CJK SC,84,&H0054D1F7,&H0054D1F7,&H61000000,&H61000000,-1,0,0,0,100,100,0,0,3,10,0,2,60,60,56,1");
}

TEST(ASSWriter, ColoursTimesAndEscapes)
{
    // ASS orders the bytes as alpha, blue, green, red, so F7 D1 54 turns into 54 D1 F7 after a
    // zero alpha.
    EXPECT_EQ(assColor("#F7D154", 0xFFFFFF), "&H0054D1F7");
    // Only the six-digit form is understood; colour names and the short "#FFF" give the fallback
    // passed as second argument.
    EXPECT_EQ(assColor("red", 0xFFFFFF), "&H00FFFFFF");
    EXPECT_EQ(assColor("#FFF", 0xD8D8D8), "&H00D8D8D8");
    EXPECT_EQ(assOverrideTag(SubtitleStyle().original), "{\\fnNoto Sans CJK SC\\fs42\\c&H00D8D8D8&\\b0}");
    // 3725.456 s is 1 h, 2 min and 5.456 s, rounded to hundredths. Rounding has to carry: 59.995
    // becomes a full minute, not 60 seconds. Negative times are written as zero.
    EXPECT_EQ(assTime(3725.456), "1:02:05.46");
    EXPECT_EQ(assTime(-0.2), "0:00:00.00");
    EXPECT_EQ(assTime(59.995), "0:01:00.00");
    EXPECT_EQ(assTime(360000), "100:00:00.00");
    // Braces enclose override tags and a backslash starts an escape in ASS, so full-width
    // characters take their place.
    EXPECT_EQ(eventText({0, 1, "a{b}\\c", {}, {}}), "a（b）＼c");
    // Both "\r\n" and "\n" become one \N, while a lone "\r" is left as it is.
    EXPECT_EQ(eventText({0, 1, "one\r\ntwo\nthree\rfour", {}, {}}), "one\\Ntwo\\Nthree\rfour");
}

TEST(ASSWriter, SecondLinesCarryTheOtherLook)
{
    // The first line needs no tag because the Default style already carries its look; the second
    // line sets font, size, colour and weight itself.
    EXPECT_EQ(eventText({1, 2, "Hello", QString("你好"), {}}),
              "Hello\\N{\\fnNoto Sans CJK SC\\fs42\\c&H00D8D8D8&\\b0}你好");
    SubtitleStyle above;
    above.arrangement = SubtitleStyle::Arrangement::OriginalAbove;
    // With the original above, the first line no longer matches the Default style, so both lines
    // get a tag. An empty second line adds neither a tag nor a \N.
    EXPECT_EQ(eventText({1, 2, "你好", QString("Hello"), {}}, above),
              "{\\fnNoto Sans CJK SC\\fs42\\c&H00D8D8D8&\\b0}你好\\N{\\fnNoto Sans CJK SC\\fs62\\c&H00FFFFFF&\\b0}Hello");
    EXPECT_EQ(eventText({1, 2, "你好", QString(""), {}}, above), "{\\fnNoto Sans CJK SC\\fs42\\c&H00D8D8D8&\\b0}你好");
}

// Players on Linux pick fonts by name: the stored Mac name is written as the font it stands
// for here, while a font the user named stays as named.
TEST(ASSWriter, NamesTheFontsThisSystemRenders)
{
    SubtitleStyle style;
    style.translation.fontName = "STHeiti";
    style.original.fontName = "DejaVu Sans";
    const QString document = makeASSDocument({{1, 2, "你好", QString("Hello"), {}}}, style);
    EXPECT_TRUE(document.contains("\nStyle: Default,Noto Sans CJK SC,62,")) << document.toStdString();
    EXPECT_TRUE(document.contains("\\N{\\fnDejaVu Sans\\fs42")) << document.toStdString();
    EXPECT_FALSE(makeASSDocument({{1, 2, "a", QString("b"), {}}}, {}).contains("Hiragino"));
}

TEST(ASSWriter, KeepsCueOrderAsGiven)
{
    // The cue starting at 5 s is given first and must stay first: the writer does not sort by
    // time.
    const QString document = makeASSDocument({{5, 6, "late", {}, {}}, {1, 9, "early", {}, {}}}, {});
    EXPECT_LT(document.indexOf("late"), document.indexOf("early"));
}

TEST(ASSWriter, FFmpegBurnsTheDocumentIn)
{
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    if (ffmpeg.isEmpty())
        GTEST_SKIP() << "ffmpeg is not installed";
    const QString folder = test::TestEnvironment::makeFolder("ass");
    QFile file(folder + "/subs.ass");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Covers replaced braces, a second text with its own line break, and two cues that overlap
    // from 0.5 to 0.6 s. The 320x240 size gives a script width of 1440.
    file.write(makeASSDocument({{0, 0.6, "Hello {world}", QString("你好\n世界"), {}}, {0.5, 1, "第二句", {}, {}}},
                               SubtitleStyle(), QSizeF(320, 240))
                   .toUtf8());
    file.close();

    QProcess process;
    // Draws the subtitles on one second of generated black video and discards the output, so
    // neither a video file nor an encoder for a real format is needed.
    process.start(ffmpeg, {"-hide_banner", "-nostdin", "-f", "lavfi", "-i", "color=c=black:s=320x240:d=1",
                           "-vf", "subtitles=filename=" + file.fileName() + ":fontsdir=" + SubtitleStyle::systemFontsDirectory(),
                           "-f", "null", "-"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_FALSE(errors.contains("Unable to open")) << errors.toStdString();
}
