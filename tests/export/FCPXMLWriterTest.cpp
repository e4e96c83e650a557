/*
 * Compares the FCPXML written for a film and its clips with stored documents, character for
 * character, so a change in layout counts as a failure too. Times in this format are fractions of
 * a second, so the frame duration, the rounding to whole frames and the clamping of impossible
 * values are also checked on their own. If xmllint is installed, it confirms that the stored
 * documents are well-formed.
 */
#include "export/FCPXMLWriter.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <limits>

using namespace pelko;

namespace {

QString golden(const QString &name)
{
    // The folder comes from the build as a string literal and is joined to "/" at compile time.
    return QStringLiteral(PELKO_EXPORT_GOLDEN_DIR "/") + name;
}

QString readGolden(const QString &name)
{
    QFile file(golden(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
    return QString::fromUtf8(file.readAll());
}

Clip clip(const char *title, double start, double end)
{
    Clip c;
    c.title = QString::fromUtf8(title);
    c.start = start;
    c.end = end;
    return c;
}

struct RateCase {
    double fps;
    const char *duration;
};

class FCPXMLFrameDuration : public ::testing::TestWithParam<RateCase> {};

TEST_P(FCPXMLFrameDuration, UsesNTSCFractionsWhereTheRateIsOne)
{
    const auto [num, den] = FCPXMLWriter::frameDuration(GetParam().fps);
    EXPECT_EQ(QStringLiteral("%1/%2s").arg(num).arg(den), QString::fromUtf8(GetParam().duration));
}

// 29.97, 23.976 and 59.94 stand for rates with the divisor 1001, and a rounded decimal would drift
// over a long film. Rates of 0, 1, NaN and infinity cannot be used and fall back to 30 frames per
// second.
INSTANTIATE_TEST_SUITE_P(Rates, FCPXMLFrameDuration, ::testing::Values(
    RateCase{29.97, "1001/30000s"}, RateCase{30, "100/3000s"}, RateCase{23.976, "1001/24000s"},
    RateCase{24, "100/2400s"}, RateCase{25, "100/2500s"}, RateCase{59.94, "1001/60000s"},
    RateCase{0, "100/3000s"}, RateCase{1, "100/3000s"},
    RateCase{std::numeric_limits<double>::quiet_NaN(), "100/3000s"},
    RateCase{std::numeric_limits<double>::infinity(), "100/3000s"}));

TEST(FCPXMLWriter, WritesTheGoldenDocuments)
{
    // The size is fractional on purpose, as the writer accepts such values.
    FCPXMLWriter::Source film{QStringLiteral("Talk"), QUrl::fromLocalFile(QStringLiteral("/films/Talk/video.mp4")),
                              1919.6, 1080.9, 30, 60};
    // The 10–10 clip is left out and takes no room; a clip shorter than half a frame lasts one.
    const QList<Clip> clips{clip("Opening", 1.0, 2.5), clip("Empty", 10, 10), clip("Answer", 10, 11),
                            clip("Blink", 20, 20.001), clip("Early", -3, 0.5)};
    EXPECT_EQ(FCPXMLWriter::write(film, clips), readGolden(QStringLiteral("clips.fcpxml")));

    // The title mixes XML's special characters, white space, a control character that XML 1.0
    // forbids even when escaped, and a character outside the basic plane.
    FCPXMLWriter::Source strange{QString::fromUtf8("Tom & \"Jerry\" <live> it's\nnew\ttake\x01 \xF0\x9F\x8E\xAC"),
                                 QUrl::fromLocalFile(QString::fromUtf8("/films/A & B/电影 1.mp4")), 1920, 1080, 29.97, 12.3};
    EXPECT_EQ(FCPXMLWriter::write(strange, {clip("a<b>&\"c\"\r", 1.0, 2.0)}),
              readGolden(QStringLiteral("escaping.fcpxml")));

    EXPECT_EQ(FCPXMLWriter::write(film, {}), readGolden(QStringLiteral("empty.fcpxml")));
}

TEST(FCPXMLWriter, GoldenDocumentsAreWellFormedXML)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    // This reads the stored files, not fresh output. The comparison above ties the two together,
    // so a newly stored document is covered as well.
    for (const char *name : {"clips.fcpxml", "escaping.fcpxml", "empty.fcpxml"}) {
        QProcess lint;
        lint.start(xmllint, {QStringLiteral("--noout"), golden(QString::fromLatin1(name))});
        ASSERT_TRUE(lint.waitForFinished(10000));
        EXPECT_EQ(lint.exitCode(), 0) << name << lint.readAllStandardError().toStdString();
    }
}

TEST(FCPXMLWriter, ClampsTimesThatCannotBeFrames)
{
    EXPECT_EQ(FCPXMLWriter::frames(std::numeric_limits<double>::quiet_NaN(), 100, 3000), 0);
    EXPECT_EQ(FCPXMLWriter::frames(-2, 100, 3000), 0);
    EXPECT_GT(FCPXMLWriter::frames(std::numeric_limits<double>::infinity(), 100, 3000), 0);
    // 1.0 × 30000 / 1001 is about 29.97 and rounds to 30 frames. Turned back, 30 × 1001 gives
    // 30030/30000s, slightly more than a second but exactly on a frame.
    EXPECT_EQ(FCPXMLWriter::frames(1.0, 1001, 30000), 30);
    EXPECT_EQ(FCPXMLWriter::time(30, 1001, 30000), QStringLiteral("30030/30000s"));
    EXPECT_EQ(FCPXMLWriter::time(0, 1001, 30000), QStringLiteral("0s"));
}

} // namespace
