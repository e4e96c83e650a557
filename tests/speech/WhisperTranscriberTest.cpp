/*
 * Checks the speech engine against a scripted whisper library, without a model or real speech. A
 * test describes the library's answers in a ws::Script, installs it with ws::reset, runs
 * WhisperEngine::run and compares the returned cues with what ws::Record says the library was
 * asked. Script and record belong to the whole process, so a reset has to come before a run, and a
 * record has to be read before the next reset. The static helpers of WhisperTranscriber are tested
 * directly with plain values. Sample positions count 16000 to the second, segment and token times
 * count in hundredths of a second.
 */
#include "speech/WhisperTranscriber.h"

#include "WhisperStandin.h"


#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <tuple>

using namespace pelko;
namespace ws = whisper_standin;

namespace {

// The token list starts empty; tests of word timing fill it in afterwards.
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

} // namespace

TEST(WhisperTranscriber, PicksAlignmentHeadsByModel)
{
    // A quantised id shares the preset of its base model, an id without a known preset gives no
    // value, and matching is case-sensitive, so "Tiny" finds nothing.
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
    // Ten minutes of sound. The last probe starts at 9600000 - 480000 = 9120000, so a window of 30
    // seconds still fits before the end.
    const QList<qint64> starts = WhisperTranscriber::languageProbeStarts(9600000);
    ASSERT_EQ(starts.size(), 12);
    EXPECT_EQ(starts.first(), 0);
    EXPECT_EQ(starts.last(), 9120000);
    // One minute gives probes 15 seconds apart, the last again 480000 samples before the end.
    EXPECT_EQ(WhisperTranscriber::languageProbeStarts(960000), (QList<qint64>{0, 240000, 480000}));
}

TEST(WhisperTranscriber, PicksTheLanguageOfConfidentWindowsElseOfAll)
{
    // Summed over the three windows language 1 would win with 1.70 against 1.25; the confident
    // 0.95 of the first window decides for language 0 instead.
    EXPECT_EQ(WhisperTranscriber::pickDetectedLanguage({{0.95f, 0.05f}, {0.2f, 0.8f}, {0.1f, 0.85f}}), 0);
    // Without a confident window the sums decide: 0.8 for language 0, 1.2 for language 1.
    EXPECT_EQ(WhisperTranscriber::pickDetectedLanguage({{0.6f, 0.4f}, {0.2f, 0.8f}}), 1);
    // A tie goes to the lower index.
    EXPECT_EQ(WhisperTranscriber::pickDetectedLanguage({{0.5f, 0.5f}}), 0);
    EXPECT_FALSE(WhisperTranscriber::pickDetectedLanguage({}));
}

TEST(WhisperEngine, TurnsSegmentsIntoCuesOneForOneWithoutSmartBreaks)
{
    ws::Script script;
    // Bracketed sounds, a null text and bare whitespace give no cue, while "(laughs) okay" stays
    // because words follow the bracket.
    script.segments = {segment(" Hello there. ", 1200, 1210), segment("[Music]", 1300, 1400), {std::nullopt, 0, 1, {}},
                       segment("  \n", 1500, 1600), segment("(laughs) okay", 1600, 1631), segment("(laughs)", 1700, 1800)};
    const TranscriptionResult result = runEngine(script, {"/m.bin", "ja", 0, std::nullopt});
    ASSERT_EQ(result.cues.size(), 2);
    // The segment lasts 0.1 s and its cue is stretched to 0.3 s. The next one lasts 0.31 s and
    // keeps its end. Ids count the kept cues, not the segments.
    EXPECT_EQ(result.cues[0], (SubtitleCue{1, 12.0, 12.3, "Hello there."}));
    EXPECT_EQ(result.cues[1], (SubtitleCue{2, 16.0, 16.31, "(laughs) okay"}));
    EXPECT_EQ(result.language, QString("ja"));
    EXPECT_FALSE(result.speakers);

    const ws::Record record = ws::record();
    EXPECT_FALSE(record.useGpu);
    EXPECT_TRUE(record.flashAttn);
    EXPECT_FALSE(record.dtwTokenTimestamps);
    // Zero threads were requested; the engine raises that to one.
    EXPECT_EQ(record.nThreads, 1);
    EXPECT_EQ(record.nMaxTextCtx, 0);
    EXPECT_EQ(record.language, "ja");
    EXPECT_TRUE(record.suppressNst);
    EXPECT_FALSE(record.printsAnything);
    EXPECT_EQ(record.fullSamples, 32000);
    EXPECT_TRUE(record.freed);
    // Without an alignment preset the engine leaves the tokens alone, so it never asks for the
    // end-of-text id.
    EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "whisper_token_eot"), 0);
    EXPECT_EQ(record.calls.back(), "whisper_free");
}

TEST(WhisperEngine, SmartBreaksUseWordTimingAndTheSegmenter)
{
    ws::Script script;
    ws::Segment s = segment(" Hello there. General Kenobi.", 100, 400);
    // A time of -1 means that the token has none. "obi." has no leading space and so continues "
    // Ken"; the first and last entries are special tokens that must not show up in a cue.
    s.tokens = {{50364, "[_TT_]", -1}, {1, " Hello", 100}, {2, " there.", 160}, {3, " General", 260},
                {4, " Ken", 300}, {5, "obi.", -1}, {50257, "<|endoftext|>", -1}};
    script.segments = {s};
    const TranscriptionResult result = runEngine(script, {"/m.bin", "en", 8, 14});
    const ws::Record record = ws::record();
    EXPECT_TRUE(record.dtwTokenTimestamps);
    // whisper.cpp cannot compute DTW token times with flash attention on, so asking for one has to
    // switch off the other.
    EXPECT_FALSE(record.flashAttn);
    EXPECT_EQ(record.dtwPreset, 14);
    EXPECT_EQ(record.nThreads, 8);
    ASSERT_EQ(result.cues.size(), 2); // two sentences
    EXPECT_EQ(result.cues[0].text, QStringLiteral("Hello there."));
    // The first word is timed at 100, that is 1.0 s, and the cue starts 0.2 s ahead of it.
    EXPECT_NEAR(result.cues[0].start, 0.8, 1e-9);
    EXPECT_EQ(result.cues[1].text, QStringLiteral("General Kenobi."));
}

TEST(WhisperEngine, JoinsACharacterSplitOverTokensAtItsFirstTime)
{
    ws::Script script;
    ws::Segment s = segment("你好", 100, 300);
    const std::string ni = "你";
    // The character takes three bytes in UTF-8, here cut into two and one, so neither piece is
    // valid text by itself. The joined character keeps time 100 of its first piece, which gives a
    // cue start of 0.8 s.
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
    // Both windows favour index 2, "ja", but too weakly for an early stop, so the twelve probes
    // are all made.
    script.windowProbabilities = {{0.1f, 0.2f, 0.6f, 0.1f}, {0.1f, 0.3f, 0.5f, 0.1f}};
    // The second spectrogram fails; detection has to skip that window and go on.
    script.failingMelWindows = {1};
    // The run itself would report index 1. The expected "ja" shows that the language found
    // beforehand wins.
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
    // A non-zero status of whisper_full has to appear in the message as its number.
    failing.fullStatus = 7;
    try {
        runEngine(failing, {"/m.bin", "en", 1, std::nullopt});
        FAIL();
    } catch (const AppError &error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("语音识别失败（错误码 7）"));
    }
    // Describes the second run: its context is released although recognition failed.
    EXPECT_TRUE(ws::record().freed);
}

TEST(WhisperTranscriber, LimitsThreadsToTheMachinesCores)
{
    // The result is held between 1 and the core count. A count of 0, which the standard library
    // may report when it cannot tell, still gives one thread.
    const std::tuple<int, int, int> cases[] = {{0, 8, 1}, {-3, 8, 1}, {4, 8, 4}, {64, 8, 8}, {2, 0, 1}};
    for (const auto &[requested, cores, expected] : cases)
        EXPECT_EQ(WhisperTranscriber::threadCount(requested, cores), expected) << requested << " on " << cores;
}

TEST(WhisperTranscriber, CutsLongSoundAtTheQuietestMomentBeforeEachFiveMinutes)
{
    EXPECT_EQ(WhisperTranscriber::chunkStarts(std::vector<float>(32000, 0.5f)), QList<qint64>{0});
    // 11 minutes of sound with a silence at 4:30 and one at 9:10.
    constexpr qint64 minute = 960000;
    std::vector<float> samples(size_t(11 * minute), 0.5f);
    // Each silence is 4800 samples, 0.3 s, long; the checks below allow the same distance.
    auto silence = [&](qint64 at) { std::fill_n(samples.begin() + at, 1600 * 3, 0.0f); };
    silence(4 * minute + minute / 2);
    silence(4 * minute + minute / 2 + 200 * 1600); // a later quiet frame wins a tie
    silence(9 * minute + minute / 6);
    const QList<qint64> starts = WhisperTranscriber::chunkStarts(samples);
    // The last start, near 9:10, leaves under two minutes, so no further cut is needed.
    ASSERT_EQ(starts.size(), 3);
    EXPECT_EQ(starts[0], 0);
    EXPECT_NEAR(double(starts[1]), double(4 * minute + minute / 2 + 200 * 1600), 4800);
    EXPECT_NEAR(double(starts[2]), double(9 * minute + minute / 6), 4800);
    for (qsizetype i = 1; i < starts.size(); ++i)
        EXPECT_LE(starts[i] - starts[i - 1], 5 * minute);
}

TEST(WhisperEngine, RecognisesLongSoundInChunksWithTimesAndNumbersAcrossThem)
{
    ws::Script script;
    script.segments = {segment("Hello.", 100, 200)};
    const TranscriptionResult result = runEngine(script, {"/m.bin", "en", 1, std::nullopt}, 6 * 960000);
    const ws::Record record = ws::record();
    ASSERT_EQ(record.fullOffsets.size(), 2u);
    EXPECT_EQ(record.fullOffsets[0], 0);
    // In even silence every moment ties and the later one wins, so the cut falls late in the first
    // five minutes.
    EXPECT_GT(record.fullOffsets[1], 4 * 960000);
    ASSERT_EQ(result.cues.size(), 2);
    EXPECT_EQ(result.cues[1].id, 2);
    // The segment starts 1.0 s into its chunk, so the chunk's own start in seconds has to be
    // added.
    EXPECT_NEAR(result.cues[1].start, record.fullOffsets[1] / 16000.0 + 1.0, 1e-6);
}

TEST(WhisperEngine, FallsBackToThePrimarySubtagThenToDetection)
{
    // A region or script suffix is dropped when the full tag is unknown; if the primary part is
    // unknown too, whisper is left to detect.
    const std::pair<const char *, const char *> cases[] = {
        {"en-US", "en"}, {"zh-Hans", "zh"}, {"ja", "ja"}, {"xx-YY", "auto"}, {"", "auto"}};
    for (const auto &[given, used] : cases) {
        ws::Script script;
        runEngine(script, {"/m.bin", given, 1, std::nullopt});
        EXPECT_EQ(ws::record().language, used) << given;
    }
}

TEST(WhisperEngine, DetectionReportsProgressAndStopsOnceTwoConfidentWindowsAgree)
{
    ws::Script script;
    script.windowProbabilities = {{0.02f, 0.95f, 0.02f, 0.01f}};
    ws::reset(script);
    EngineRun run;
    QList<double> reports;
    run.onProgress = [&](double f) { reports.append(f); };
    const TranscriptionResult result = WhisperEngine::run(std::vector<float>(9600000, 0.0f), {"/m.bin", "auto", 1, std::nullopt}, run);
    EXPECT_EQ(ws::record().melOffsets.size(), 2u);
    EXPECT_EQ(result.language, QString("zh"));
    ASSERT_GE(reports.size(), 3);
    EXPECT_GT(reports[0], 0.0);
    EXPECT_LT(reports[1], 0.3); // detection's share: two of twelve windows, against 40 passes
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);
}

TEST(WhisperEngine, ChecksCancellationBeforeLoadingBeforeEachWindowAndBeforeTheMainRun)
{
    ws::reset({});
    EngineRun cancelled;
    cancelled.cancel();
    EXPECT_THROW(WhisperEngine::run(std::vector<float>(32000, 0.0f), {"/m.bin", "en", 1, std::nullopt}, cancelled), CancelledError);
    // A run cancelled beforehand must not touch the library at all.
    EXPECT_TRUE(ws::record().calls.empty());

    ws::Script script;
    // A top value of 0.5 is not confident, so without the cancellation a second window would
    // follow.
    script.windowProbabilities = {{0.5f, 0.3f, 0.1f, 0.1f}};
    ws::reset(script);
    EngineRun run;
    run.onProgress = [&](double) { run.cancel(); }; // after the first window
    EXPECT_THROW(WhisperEngine::run(std::vector<float>(9600000, 0.0f), {"/m.bin", "auto", 1, std::nullopt}, run), CancelledError);
    const ws::Record record = ws::record();
    EXPECT_EQ(record.melOffsets.size(), 1u);
    EXPECT_EQ(std::count(record.calls.begin(), record.calls.end(), "whisper_full"), 0);
    EXPECT_TRUE(record.freed);

    // A stop during the only window: the check before the main run is what ends it.
    ws::reset(script);
    EngineRun once;
    once.onProgress = [&](double) { once.cancel(); };
    // 320000 samples give one probe, hence no later window whose check could end the run.
    EXPECT_THROW(WhisperEngine::run(std::vector<float>(320000, 0.0f), {"/m.bin", "auto", 1, std::nullopt}, once), CancelledError);
    const ws::Record single = ws::record();
    EXPECT_EQ(single.melOffsets.size(), 1u);
    EXPECT_EQ(std::count(single.calls.begin(), single.calls.end(), "whisper_full"), 0);
}

TEST(WhisperEngine, TurnsLibraryExceptionsIntoTheModelOrTheRecognitionMessage)
{
    ws::Script loading;
    // An exception while loading is reported like a damaged model, and its own text is not shown.
    loading.fault = ws::Fault{"whisper_init_from_file_with_params", "throw", "map::at"};
    try {
        runEngine(loading, {"/m.bin", "en", 1, std::nullopt});
        FAIL();
    } catch (const AppError &error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("无法加载语音模型，文件可能已损坏，请在设置中重新下载。"));
    }
    ws::Script later;
    // An exception after loading keeps its text in the message, and the context still has to be
    // freed.
    later.fault = ws::Fault{"whisper_full", "throw", "invalid vector subscript"};
    try {
        runEngine(later, {"/m.bin", "en", 1, std::nullopt});
        FAIL();
    } catch (const AppError &error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("识别失败：invalid vector subscript"));
    }
    EXPECT_TRUE(ws::record().freed);
}
