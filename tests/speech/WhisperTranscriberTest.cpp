#include "speech/WhisperTranscriber.h"

#include "WhisperStandin.h"
#include "process/ToolDiscovery.h"
#include "support/MediaFixtures.h"
#include "support/TestTask.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace pelko;
namespace ws = whisper_standin;

namespace {

ws::Segment segment(const char *text, int64_t t0, int64_t t1)
{
    return {std::string(text), t0, t1, {}};
}

TranscriptionResult runEngine(ws::Script script, WhisperEngine::Input input, size_t samples = 32000)
{
    ws::reset(std::move(script));
    EngineRun run;
    return WhisperEngine::run(std::vector<float>(samples, 0.0f), input, run);
}

WhisperTranscriber transcriber(bool smart, const QString &modelID = "large-v3-turbo-q5_0")
{
    WhisperTranscriber t;
    t.ffmpeg = ToolDiscovery::resolvePath(ExternalTool::FFmpeg, QString()).value_or("/usr/bin/ffmpeg");
    t.model = "/models/ggml-x.bin";
    t.language = "en";
    t.threads = 0;
    t.smartLineBreaks = smart;
    t.modelID = modelID;
    return t;
}

} // namespace

TEST(WhisperTranscriber, PicksAlignmentHeadsByModel)
{
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"tiny", 4}, {"base", 6}, {"small", 8}, {"medium", 10}, {"large-v3", 13}, {"large-v3-q5_0", 13},
        {"large-v3-turbo", 14}, {"large-v3-turbo-q5_0", 14}, {"moss-q5_k_m", std::nullopt}, {"Tiny", std::nullopt}};
    for (const auto &[id, preset] : cases)
        EXPECT_EQ(WhisperTranscriber::alignmentHeadsPreset(id), preset) << id;
}

TEST(WhisperTranscriber, SpreadsLanguageProbesOverTheFilm)
{
    EXPECT_TRUE(WhisperTranscriber::languageProbeStarts(0).isEmpty());
    EXPECT_EQ(WhisperTranscriber::languageProbeStarts(320000), QList<qint64>{0});
    const QList<qint64> starts = WhisperTranscriber::languageProbeStarts(9600000);
    ASSERT_EQ(starts.size(), 12);
    EXPECT_EQ(starts.first(), 0);
    EXPECT_EQ(starts.last(), 9120000);
    EXPECT_EQ(WhisperTranscriber::languageProbeStarts(960000), (QList<qint64>{0, 240000, 480000}));
}

TEST(WhisperTranscriber, PicksTheLanguageOfConfidentWindowsElseOfAll)
{
    EXPECT_EQ(WhisperTranscriber::pickDetectedLanguage({{0.95f, 0.05f}, {0.2f, 0.8f}, {0.1f, 0.85f}}), 0);
    EXPECT_EQ(WhisperTranscriber::pickDetectedLanguage({{0.6f, 0.4f}, {0.2f, 0.8f}}), 1);
    EXPECT_EQ(WhisperTranscriber::pickDetectedLanguage({{0.5f, 0.5f}}), 0);
    EXPECT_FALSE(WhisperTranscriber::pickDetectedLanguage({}));
}

TEST(WhisperEngine, TurnsSegmentsIntoCuesOneForOneWithoutSmartBreaks)
{
    ws::Script script;
    script.segments = {segment(" Hello there. ", 1200, 1210), segment("[Music]", 1300, 1400), {std::nullopt, 0, 1, {}},
                       segment("  \n", 1500, 1600), segment("(laughs) okay", 1600, 1631), segment("(laughs)", 1700, 1800)};
    const TranscriptionResult result = runEngine(script, {"/m.bin", "ja", 0, std::nullopt});
    ASSERT_EQ(result.cues.size(), 2);
    EXPECT_EQ(result.cues[0], (SubtitleCue{1, 12.0, 12.3, "Hello there."}));
    EXPECT_EQ(result.cues[1], (SubtitleCue{2, 16.0, 16.31, "(laughs) okay"}));
    EXPECT_EQ(result.language, QString("ja"));
    EXPECT_FALSE(result.speakers);

    const ws::Record record = ws::record();
    EXPECT_FALSE(record.useGpu);
    EXPECT_TRUE(record.flashAttn);
    EXPECT_FALSE(record.dtwTokenTimestamps);
    EXPECT_EQ(record.nThreads, 1);
    EXPECT_EQ(record.nMaxTextCtx, 0);
    EXPECT_EQ(record.language, "ja");
    EXPECT_TRUE(record.suppressNst);
    EXPECT_FALSE(record.printsAnything);
    EXPECT_EQ(record.fullSamples, 32000);
    EXPECT_TRUE(record.freed);
    EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "whisper_token_eot"), 0);
    EXPECT_EQ(record.calls.back(), "whisper_free");
}

TEST(WhisperEngine, SmartBreaksUseWordTimingAndTheSegmenter)
{
    ws::Script script;
    ws::Segment s = segment(" Hello there. General Kenobi.", 100, 400);
    s.tokens = {{50364, "[_TT_]", -1}, {1, " Hello", 100}, {2, " there.", 160}, {3, " General", 260},
                {4, " Ken", 300}, {5, "obi.", -1}, {50257, "<|endoftext|>", -1}};
    script.segments = {s};
    const TranscriptionResult result = runEngine(script, {"/m.bin", "en", 8, 14});
    const ws::Record record = ws::record();
    EXPECT_TRUE(record.dtwTokenTimestamps);
    EXPECT_FALSE(record.flashAttn);
    EXPECT_EQ(record.dtwPreset, 14);
    EXPECT_EQ(record.nThreads, 8);
    ASSERT_EQ(result.cues.size(), 2); // two sentences
    EXPECT_EQ(result.cues[0].text, QStringLiteral("Hello there."));
    EXPECT_NEAR(result.cues[0].start, 0.8, 1e-9);
    EXPECT_EQ(result.cues[1].text, QStringLiteral("General Kenobi."));
}

TEST(WhisperEngine, JoinsACharacterSplitOverTokensAtItsFirstTime)
{
    ws::Script script;
    ws::Segment s = segment("你好", 100, 300);
    const std::string ni = "你";
    s.tokens = {{1, ni.substr(0, 2), 100}, {2, ni.substr(2), 150}, {3, "好", 200}};
    script.segments = {s};
    const TranscriptionResult result = runEngine(script, {"/m.bin", "zh", 1, 14});
    ASSERT_EQ(result.cues.size(), 1);
    EXPECT_EQ(result.cues[0].text, QStringLiteral("你好"));
    EXPECT_NEAR(result.cues[0].start, 0.8, 1e-9);
}

TEST(WhisperEngine, DetectsTheLanguageOverUsableWindows)
{
    ws::Script script;
    script.windowProbabilities = {{0.1f, 0.2f, 0.6f, 0.1f}, {0.1f, 0.3f, 0.5f, 0.1f}};
    script.failingMelWindows = {1};
    script.fullLangId = 1;
    const TranscriptionResult result = runEngine(script, {"/m.bin", "auto", 2, std::nullopt}, 9600000);
    const ws::Record record = ws::record();
    ASSERT_EQ(record.melOffsets.size(), 12u);
    EXPECT_EQ(record.melOffsets.back(), 9120000);
    EXPECT_EQ(record.language, "ja");
    EXPECT_EQ(result.language, QString("ja"));

    // No usable window: whisper detects during the run and reports its language.
    ws::Script silent;
    silent.fullLangId = 3;
    const TranscriptionResult detected = runEngine(silent, {"/m.bin", "auto", 2, std::nullopt});
    EXPECT_EQ(ws::record().language, "auto");
    EXPECT_EQ(detected.language, QString("de"));
}

TEST(WhisperEngine, MapsFailuresToMessages)
{
    ws::Script broken;
    broken.loads = false;
    try {
        runEngine(broken, {"/m.bin", "en", 1, std::nullopt});
        FAIL();
    } catch (const AppError &error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("无法加载语音模型，文件可能已损坏，请在设置中重新下载。"));
    }
    ws::Script failing;
    failing.fullStatus = 7;
    try {
        runEngine(failing, {"/m.bin", "en", 1, std::nullopt});
        FAIL();
    } catch (const AppError &error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("语音识别失败（错误码 7）"));
    }
    EXPECT_TRUE(ws::record().freed);
}

TEST(WhisperTranscriber, RunsTheEngineOnTheFilmsSoundWithProgress)
{
    ws::Script script;
    script.progressPercents = {0, 50, 100, 130};
    script.segments = {segment("Hello there.", 10, 120)};
    ws::reset(script);
    QList<double> reports;
    std::mutex mutex;
    const TranscriptionResult result = test::await(transcriber(false).transcribe(
        test::MediaFixtures::path(test::MediaFixtures::Kind::VideoWithSound), 2.0,
        [&](double p) { std::lock_guard g(mutex); reports.append(p); }, {}));
    ASSERT_EQ(result.cues.size(), 1);
    EXPECT_NEAR(double(ws::record().fullSamples), 32000, 1000); // the encoder pads a little
    ASSERT_GE(reports.size(), 4);
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);
    EXPECT_TRUE(std::find(reports.begin(), reports.end(), 0.525) != reports.end());
    for (double p : reports)
        EXPECT_TRUE(p >= 0 && p <= 1);
}

TEST(WhisperTranscriber, CancellingWhileTheEngineRunsAbortsIt)
{
    CancelSource source;
    ws::Script script;
    script.segments = {segment("Hello", 0, 100)};
    script.onFullStarted = [&] { source.cancel(); };
    ws::reset(script);
    EXPECT_THROW(test::await(transcriber(false).transcribe(
                     test::MediaFixtures::path(test::MediaFixtures::Kind::VideoWithSound), 2.0, {}, source.token())),
                 CancelledError);
    EXPECT_TRUE(ws::record().aborted);
    EXPECT_TRUE(ws::record().freed);
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"Pelko-*"}, QDir::Dirs).isEmpty());
}
