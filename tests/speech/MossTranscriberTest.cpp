#include "speech/MossTranscriber.h"

#include "process/ToolDiscovery.h"
#include "support/MediaFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <climits>

using namespace pelko;
using Turn = MossTranscriber::Turn;

namespace {

constexpr qint64 GB = 1024LL * 1024 * 1024;

// Points the stand-in at a script and a call log of this test.
struct Standin {
    // Declared before logPath, whose initialiser reads it.
    QString folder = test::TestEnvironment::makeFolder("ctranscribe");
    QString logPath = folder + "/calls.jsonl";

    // Takes the script by value, so adding the log path leaves the caller's object unchanged. The
    // variable outlives this object, until the next Standin replaces it.
    explicit Standin(QJsonObject script)
    {
        script.insert("log", logPath);
        QFile file(folder + "/script.json");
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(script).toJson());
        file.close();
        qputenv("PELKO_CTRANSCRIBE_SCRIPT", QFile::encodeName(file.fileName()));
    }

    // Gives the logged calls of one name in log order. The empty piece after the last newline
    // parses to an empty object and matches nothing, and without a log the list is empty, so a
    // count of 0 needs no special case.
    QList<QJsonObject> calls(const QString &name) const
    {
        QList<QJsonObject> found;
        QFile file(logPath);
        file.open(QIODevice::ReadOnly);
        for (const QByteArray &line : file.readAll().split('\n'))
            if (const QJsonObject o = QJsonDocument::fromJson(line).object(); o.value("call") == name)
                found.append(o);
        return found;
    }
};

// Loaded at the first call and kept for the rest of the process; the engine tests share it and
// change only the script.
const CTranscribeLibrary &library()
{
    static const auto loaded = CTranscribeLibrary::load(PELKO_CTRANSCRIBE_STANDIN);
    return *loaded;
}

QJsonObject seg(int startMs, int endMs, const char *text, int speaker)
{
    return {{"start_ms", startMs}, {"end_ms", endMs}, {"text", QString::fromUtf8(text)}, {"speaker", speaker}};
}

// Feeds silence at 16 kHz, so 16000 samples are one second; the recognised text can come from the
// script alone.
QList<Turn> runEngine(qint64 samples, qint64 memory = 64 * GB)
{
    EngineRun run;
    return MossEngine::run(library(), std::vector<float>(size_t(samples), 0.0f), {"/m.gguf", memory}, run);
}

// Turns the outcome into one string to compare: the user's message, "cancelled", or a null string
// when the body returns normally. Other exceptions pass on to the test framework.
QString failureOf(const std::function<void()> &body)
{
    try {
        body();
    } catch (const AppError &error) {
        return error.userMessage();
    } catch (const CancelledError &) {
        return "cancelled";
    }
    return {};
}

} // namespace

TEST(MossEngine, ChunksByTheLibrarysLimitWithinItsFloor)
{
    EXPECT_EQ(MossEngine::chunkSamples(0, 480000), 960000);        // 30 s: one chunk of all
    EXPECT_EQ(MossEngine::chunkSamples(0, 5000000), 5000000);
    // 95 % of the 120 s limit is 114 s, and 114 * 16000 = 1824000 samples.
    EXPECT_EQ(MossEngine::chunkSamples(120000, 5000000), 1824000);
    // A library that takes only 30 s a run never gets a 60 s chunk.
    EXPECT_EQ(MossEngine::chunkSamples(30000, 5000000), 480000);
    // 95 % of 61 s is 57.95 s, below the 60 s floor, so the floor wins.
    EXPECT_EQ(MossEngine::chunkSamples(61000, 5000000), 960000);
}

TEST(MossEngine, CutsTheContextToAQuarterOfTheMemory)
{
    // A quarter of 16 GB is 4 GB, half of what 32768 needs, hence half the context. With 2 GB the
    // share would be 2048, so the lower bound of 8192 applies.
    EXPECT_EQ(MossEngine::reducedContext(8 * GB, 32768, 16 * GB), 16384);
    EXPECT_EQ(MossEngine::reducedContext(8 * GB, 32768, 2 * GB), 8192);
    EXPECT_EQ(MossEngine::reducedContext(8 * GB, 1LL << 40, 1LL << 62), INT32_MAX);

    Standin standin({{"context", 32768}, {"memory_bytes", double(8 * GB)}});
    runEngine(16000, 16 * GB);
    const auto sessions = standin.calls("session_init");
    // The first session has the full context; as its 8 GB exceed the quarter of 4 GB, a second
    // follows with half of it. Both must be freed, the model they share only once.
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0].value("context").toInt(), 32768);
    EXPECT_EQ(sessions[1].value("context").toInt(), 16384);
    EXPECT_EQ(standin.calls("session_free").size(), 2);
    EXPECT_EQ(standin.calls("model_free").size(), 1);
}

TEST(MossEngine, NumbersSpeakersPerChunkInOrderOfAppearance)
{
    Standin standin({{"max_audio_ms", 120000},
                     {"chunks", QJsonArray{QJsonObject{{"status", 0},
                                                       {"segments", QJsonArray{seg(1000, 2000, " Hi ", 2), seg(3000, 3100, "There", 1),
                                                                               seg(500, 900, "[Music]", 1), seg(0, 10, "", 1)}}},
                                           QJsonObject{{"status", 19},
                                                       {"segments", QJsonArray{seg(0, 1000, "Again", 1), seg(2000, 2500, "None", 0)}}}}}});
    // One second more than a 114 s chunk, which forces a second run.
    const QList<Turn> turns = runEngine(1824000 + 16000);
    const auto runs = standin.calls("run");
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].value("count").toInt(), 1824000);
    EXPECT_EQ(runs[1].value("count").toInt(), 16000);
    EXPECT_EQ(runs[0].value("field12").toInt(), 2);
    EXPECT_EQ(runs[0].value("field24").toInt(), 2);
    ASSERT_EQ(turns.size(), 4);
    // Speaker 2 is heard first and becomes 1, so speaker 1 becomes 2. The next turn's 0.1 s is
    // stretched to the minimum of 0.3 s.
    EXPECT_EQ(turns[0], (Turn{1.0, 2.0, 1, "Hi"}));
    EXPECT_EQ(turns[1], (Turn{3.0, 3.3, 2, "There"}));
    // The second chunk starts at 114 s, which is added to its times. Its speaker 1 gets the new
    // number 3, since the library's labels are not carried over from one chunk to the next.
    EXPECT_EQ(turns[2], (Turn{114.0, 115.0, 3, "Again"}));
    EXPECT_EQ(turns[3], (Turn{116.0, 116.5, 0, "None"}));
}

TEST(MossEngine, MapsStatusesToCancellationAndMessages)
{
    // Status 18 is no failure and gives failureOf's null string, just as status 19 above still
    // delivered its segments.
    const std::pair<QJsonObject, QString> cases[] = {
        {{{"status", 13}}, "cancelled"},
        {{{"status", 5}}, QStringLiteral("语音识别失败（错误码 5）")},
        {{{"load_status", 2}}, QStringLiteral("无法加载语音模型，文件可能已损坏，请在设置中重新下载。")},
        {{{"session_status", 3}}, QStringLiteral("无法加载语音模型，文件可能已损坏，请在设置中重新下载。")},
        {{{"status", 18}}, QString()},
    };
    for (const auto &[script, expected] : cases) {
        Standin standin(script);
        EXPECT_EQ(failureOf([] { runEngine(16000); }), expected) << QJsonDocument(script).toJson().toStdString();
        // A session that failed to open is logged but must not be freed; the same holds for a
        // model that failed to load.
        EXPECT_EQ(standin.calls("session_free").size(), standin.calls("session_init").size() - (script.contains("session_status") ? 1 : 0));
        EXPECT_EQ(standin.calls("model_free").size(), script.contains("load_status") ? 0 : 1);
    }
}

TEST(MossTranscriber, TrimsOverlapsAndListsTheSpeakerOfEveryCue)
{
    const QString longTurn = "This is the first sentence of a long turn. Here comes a second one right after it. "
                             "And finally a third sentence closes the turn.";
    const TranscriptionResult result = MossTranscriber::processTurns(
        {{10.0, 12.0, 1, "Hello there."}, {11.5, 13.0, 2, "General Kenobi."}, {13.1, 30.0, 1, longTurn}}, "en");
    ASSERT_GE(result.cues.size(), 4);
    // The segmenter starts each cue 0.2 s early; the first cue stops where the second begins.
    EXPECT_DOUBLE_EQ(result.cues[0].end, result.cues[1].start);
    ASSERT_TRUE(result.speakers);
    EXPECT_EQ(result.speakers->size(), result.cues.size());
    EXPECT_EQ(result.speakers->mid(0, 2), (QList<qint64>{1, 2}));
    for (qsizetype k = 0; k < result.cues.size(); ++k)
        EXPECT_EQ(result.cues[k].id, k + 1);
    // Speaker 2 has a single cue; every cue cut from the long turn keeps speaker 1.
    EXPECT_EQ(result.speakers->count(1), result.cues.size() - 1);

    const TranscriptionResult close = MossTranscriber::processTurns({{10.0, 12.0, 1, "A"}, {10.1, 11.0, 1, "B"}}, "en");
    // The starts are 0.1 s apart, so stopping "A" where "B" begins would leave it 0.1 s. The
    // minimum of 0.3 s wins, and the two cues overlap.
    EXPECT_DOUBLE_EQ(close.cues[0].end, close.cues[0].start + 0.3);
    EXPECT_GT(close.cues[0].end, close.cues[1].start);
    EXPECT_FALSE(close.speakers); // one speaker only
    EXPECT_FALSE(MossTranscriber::processTurns({{0, 1, 0, "x"}, {2, 3, 0, "y"}}, "en").speakers);
    EXPECT_EQ(MossTranscriber::processTurns({{0, 3, 1, "Good morning everybody, and welcome back to the show."}}, "auto").language,
              QString("en"));
}

TEST(MossTranscriber, RunsTheStandinLibraryOnAFilm)
{
    Standin standin({{"status", 0}, {"segments", QJsonArray{seg(500, 1800, "Hello there.", 1), seg(1900, 2000, "Hi!", 2)}}});
    MossTranscriber moss;
    moss.ffmpeg = ToolDiscovery::resolvePath(ExternalTool::FFmpeg, QString()).value_or("/usr/bin/ffmpeg");
    moss.model = "/models/MOSS.gguf";
    moss.language = "en";
    moss.libraryPath = PELKO_CTRANSCRIBE_STANDIN;
    QList<double> reports;
    // Guards reports in case progress arrives on another thread.
    std::mutex mutex;
    const TranscriptionResult result = test::await(moss.transcribe(
        test::MediaFixtures::path(test::MediaFixtures::Kind::VideoWithSound), 2.0,
        [&](double p) { std::lock_guard g(mutex); reports.append(p); }, {}));
    ASSERT_EQ(result.cues.size(), 2);
    EXPECT_EQ(result.cues[0].text, QStringLiteral("Hello there."));
    EXPECT_EQ(result.speakers, (QList<qint64>{1, 2}));
    EXPECT_EQ(reports.back(), 1.0);
    EXPECT_EQ(standin.calls("model_load").value(0).value("path").toString(), QStringLiteral("/models/MOSS.gguf"));
}

TEST(MossTranscriber, CancellationReachesTheLibraryThroughTheAbortCallback)
{
    Standin standin({{"wait_for_abort", true}, {"segments", QJsonArray{seg(0, 1000, "never", 1)}}});
    MossTranscriber moss;
    moss.ffmpeg = ToolDiscovery::resolvePath(ExternalTool::FFmpeg, QString()).value_or("/usr/bin/ffmpeg");
    moss.libraryPath = PELKO_CTRANSCRIBE_STANDIN;
    CancelSource source;
    // Past extraction (0–0.05) only the estimate reports, while the library runs.
    EXPECT_THROW(test::await(moss.transcribe(test::MediaFixtures::path(test::MediaFixtures::Kind::VideoWithSound), 2.0,
                                             [&](double p) { if (p > 0.0501) source.cancel(); }, source.token())),
                 CancelledError);
    // An aborted run still has to release its session and remove its temporary folder.
    EXPECT_EQ(standin.calls("session_free").size(), 1);
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"Pelko-*"}, QDir::Dirs).isEmpty());
}

TEST(MossTranscriber, WithoutTheLibraryTellsTheUser)
{
    MossTranscriber moss;
    moss.libraryPath = "/nonexistent/libctranscribe.so";
    try {
        // The film does not exist either, so the message also shows that the missing library is
        // what gets reported.
        test::await(moss.transcribe("/nonexistent/film.mp4", 1.0, {}, {}));
        FAIL();
    } catch (const AppError &error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("找不到 MOSS 语音引擎（CTranscribe 库），无法使用 MOSS 模型。"));
    }
}
