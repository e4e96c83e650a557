// The developer helper's studio and clip subcommands, run as a user would run them.
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using pelko::test::MediaFixtures;
using pelko::test::TestEnvironment;

namespace {

// Output and error text are kept apart, so that the JSON on standard output can be parsed while
// messages go into the failure text.
struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the helper to its end with the given standard input and returns what it left. The checks
// are EXPECT and not ASSERT, because ASSERT can only be used in a function that returns void.
Outcome pelkoctl(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(TestEnvironment::binFolder() + QStringLiteral("/pelkoctl"), arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    process.write(input);
    // Tells the child that its input is complete. A command that reads to the end of its input
    // would otherwise wait until the time limit below.
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

// The second and third cue have no second text, and 65.4 is no whole second; the expected prompt
// depends on both.
const QByteArray cues = R"([{"start": 0, "end": 9, "primary": "你好", "secondary": "Hello"},
                             {"start": 10, "end": 19, "primary": "第二句"},
                             {"start": 65.4, "end": 80, "primary": "第三句"}])";

TEST(StudioCommands, PeaksOfAFile)
{
    const QString wave = MediaFixtures::make(QStringLiteral("sine-2s-silence-1s-8k.wav"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("sine=frequency=440:sample_rate=8000:duration=2,apad=pad_dur=1"), QStringLiteral("-ac"),
         QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")});
    const Outcome peaks = pelkoctl({QStringLiteral("studio"), QStringLiteral("peaks"), wave});
    ASSERT_EQ(peaks.exitCode, 0) << peaks.err.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(peaks.out).object();
    // Three seconds of sound at the reported 50 values a second.
    EXPECT_EQ(object.value(QStringLiteral("count")).toInt(), 150);
    EXPECT_EQ(object.value(QStringLiteral("max")).toDouble(), 1.0);
    EXPECT_EQ(object.value(QStringLiteral("perSecond")).toInt(), 50);

    const Outcome silent = pelkoctl({QStringLiteral("studio"), QStringLiteral("peaks"),
                                     MediaFixtures::path(MediaFixtures::Kind::SilentVideo)});
    // A failure must show in the exit code and leave standard output empty, so that a caller never
    // parses a partial result.
    EXPECT_NE(silent.exitCode, 0);
    EXPECT_TRUE(silent.out.isEmpty());
}

TEST(StudioCommands, Timecode)
{
    const Outcome code = pelkoctl({QStringLiteral("studio"), QStringLiteral("timecode"), QStringLiteral("--fps"),
                                   QStringLiteral("29.97"), QStringLiteral("1.0")});
    ASSERT_EQ(code.exitCode, 0) << code.err.toStdString();
    // One second at 29.97 holds 29 whole frames. The next second of the timecode begins at 30, so
    // the seconds still read 00.
    EXPECT_EQ(code.out.trimmed(), "00:00:00:29");
}

TEST(StudioCommands, PromptAndParse)
{
    // No cue file is named here, so the cues arrive on standard input.
    const Outcome prompt = pelkoctl({QStringLiteral("clips"), QStringLiteral("prompt"), QStringLiteral("--title"),
                                     QStringLiteral("访谈")}, cues);
    ASSERT_EQ(prompt.exitCode, 0) << prompt.err.toStdString();
    const QJsonArray messages = QJsonDocument::fromJson(prompt.out).array();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject().value(QStringLiteral("role")).toString(), QStringLiteral("system"));
    EXPECT_EQ(messages[1].toObject().value(QStringLiteral("content")).toString(),
              QStringLiteral("Video: 访谈\n[0] 0:00 你好 / Hello\n[1] 0:10 第二句\n[2] 1:05 第三句"));

    // For parsing, standard input carries the reply, so the cues have to come from a file. It is
    // closed before the helper starts, which makes sure its content is written.
    const QString cueFile = TestEnvironment::root() + QStringLiteral("/cues.json");
    QFile file(cueFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(cues);
    file.close();
    const Outcome parsed = pelkoctl({QStringLiteral("clips"), QStringLiteral("parse"), QStringLiteral("--cues"), cueFile},
                                    R"(这里是结果：{"clips": [{"title": " 开头 ", "reason": "有趣", "first": 1, "last": 0}]} 完)");
    ASSERT_EQ(parsed.exitCode, 0) << parsed.err.toStdString();
    const QJsonArray suggestions = QJsonDocument::fromJson(parsed.out).array();
    ASSERT_EQ(suggestions.size(), 1);
    const QJsonObject first = suggestions[0].toObject();
    EXPECT_EQ(first.value(QStringLiteral("number")).toInt(), 1);
    EXPECT_EQ(first.value(QStringLiteral("title")).toString(), QStringLiteral("开头"));
    EXPECT_EQ(first.value(QStringLiteral("start")).toDouble(), 0);
    EXPECT_EQ(first.value(QStringLiteral("end")).toDouble(), 19);
}

} // namespace
