/*
 * Runs the built pelkoctl program as a separate process and checks what it prints for export
 * requests written as JSON files. One test compares the complete ffmpeg argument list under the
 * system's locale and again under a German one, where a decimal comma could slip into the times.
 * The other checks that a render which cannot be done ends with an exit code and a readable
 * message.
 */
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using namespace pelko::test;

namespace {

QString pelkoctl()
{
    return QDir(TestEnvironment::binFolder()).filePath(QStringLiteral("pelkoctl"));
}

// Returns standard output as one entry per line, so an argument holding a line break would come
// back as two, and an empty one would vanish. A run over 30 seconds is recorded as a failure but
// does not end the calling test.
QStringList run(const QStringList &arguments, const QProcessEnvironment &environment, int *exitCode = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(pelkoctl(), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A German locale compiled into a private folder when the system has none installed.
std::optional<QProcessEnvironment> germanEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString folder = TestEnvironment::makeFolder(QStringLiteral("locale"));
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"), {"-i", "de_DE", "-f", "UTF-8", QDir(folder).filePath("de_DE.UTF-8")});
    // LOCPATH is set only after a successful compile. Otherwise it stays as inherited, so that an
    // installed German locale can still be found.
    if (localedef.waitForFinished(60000) && localedef.exitCode() == 0)
        environment.insert(QStringLiteral("LOCPATH"), folder);
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    // Proof that the locale is in force: the C library itself writes a decimal comma.
    QProcess printf;
    printf.setProcessEnvironment(environment);
    // Both directions are tried: "1,5" is read as one and a half only where the comma is the
    // decimal sign, and the answer must carry a comma as well. The full path names the real
    // program, which takes its locale from the environment given here.
    printf.start(QStringLiteral("/usr/bin/printf"), {"%.3f", "1,5"});
    // Without this proof the German run could pass under the plain C locale and show nothing.
    if (!printf.waitForFinished(10000) || printf.readAllStandardOutput() != "1,500")
        return std::nullopt;
    return environment;
}

TEST(ExportCommands, RenderArgumentsKeepTheirOrderAndFullStopsUnderAGermanLocale)
{
    if (!QFileInfo(pelkoctl()).isExecutable())
        GTEST_SKIP() << "pelkoctl is not built";
    const QString source = MediaFixtures::path(MediaFixtures::Kind::LongVideo);
    const QString request = QDir(TestEnvironment::makeFolder(QStringLiteral("request"))).filePath("request.json");
    const QString output = QDir(TestEnvironment::root()).filePath(QStringLiteral("Clip 1.mp4"));
    QFile file(request);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{
        {"source", source}, {"output", output}, {"range", QJsonArray{1.25, 8.5}}, {"quality", "p1080"},
        {"encoder", "x264"}, {"frame", QJsonValue::Null}, {"subtitles", "burnIn"},
        {"cues", QJsonArray{QJsonObject{{"start", 2}, {"end", 4}, {"primary", QString::fromUtf8("你好")}}}},
        {"watermark", false}, {"followsSpeaker", false}}).toJson());
    // Closing flushes the buffered JSON to disk before the other process reads it.
    file.close();

    // The order is part of the check, since ffmpeg applies options to the file that follows them.
    // The range 1.25 to 8.5 becomes a start of 1.250 and a length of 8.5 − 1.25 = 7.250, not an
    // end time.
    const QStringList expected{"-hide_banner", "-nostdin", "-y", "-loglevel", "error", "-progress", "pipe:1",
                               "-nostats", "-ss", "1.250", "-i", source, "-t", "7.250", "-vf",
                               "subtitles=subtitles.ass:fontsdir=/usr/share/fonts", "-c:v", "libx264", "-preset",
                               "medium", "-crf", "20", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k",
                               "-movflags", "+faststart", output};
    EXPECT_EQ(run({"render-args", "--request", request}, QProcessEnvironment::systemEnvironment()), expected);

    // The locale is looked for after the first comparison, so a machine without German still
    // checks the argument list once.
    const auto german = germanEnvironment();
    if (!german)
        GTEST_SKIP() << "no German locale could be installed or compiled (localedef) here";
    EXPECT_EQ(run({"render-args", "--request", request}, *german), expected);
}

TEST(ExportCommands, RenderRefusesBurnInWithoutCues)
{
    if (!QFileInfo(pelkoctl()).isExecutable())
        GTEST_SKIP() << "pelkoctl is not built";
    const QString request = QDir(TestEnvironment::makeFolder(QStringLiteral("request"))).filePath("request.json");
    QFile file(request);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Burning in is asked for with an empty cue list, which is the contradiction to be refused.
    file.write(QJsonDocument(QJsonObject{{"source", MediaFixtures::path(MediaFixtures::Kind::VideoWithSound)},
                                         {"output", QDir(TestEnvironment::root()).filePath("x.mp4")},
                                         {"subtitles", "burnIn"}, {"cues", QJsonArray{}}})
                   .toJson());
    file.close();
    QProcess process;
    process.start(pelkoctl(), {"render", "--request", request});
    ASSERT_TRUE(process.waitForFinished(30000));
    // The refusal has to be an ordinary exit with code 1, and its reason goes to standard error,
    // not to standard output.
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains(QString::fromUtf8("没有可烧录的字幕")));
}

} // namespace
