// The speech engines through the recognition helper over the stand-in libraries: every way a
// library can fail ends one recognition with its message while this process goes on.
#include "speech/MossTranscriber.h"
#include "speech/RecognitionProcess.h"
#include "speech/WhisperError.h"
#include "speech/WhisperModelHeader.h"
#include "speech/WhisperTranscriber.h"

#include "platform/AppDirectories.h"
#include "process/ToolDiscovery.h"
#include "support/MediaFixtures.h"
#include "support/SpeechModelFixtures.h"
#include "support/TestEnvironment.h"
#include "support/TestTask.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <dlfcn.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace pelko;
namespace fixtures = pelko::test::SpeechModelFixtures;

namespace {

QString ffmpeg()
{
    return ToolDiscovery::resolvePath(ExternalTool::FFmpeg, QString()).value_or("/usr/bin/ffmpeg");
}

QString film()
{
    return test::MediaFixtures::path(test::MediaFixtures::Kind::VideoWithSound);
}

// Ten minutes of sound: language detection looks at twelve windows of it.
QString longFilm()
{
    return test::MediaFixtures::make("speech-ten-minutes.wav", {"-f", "lavfi", "-i", "sine=duration=600:sample_rate=8000", "-c:a", "pcm_s16le"});
}

// Points the helper's stand-in library at a script of this test and reads its call log.
struct WhisperStandin {
    QString folder = test::TestEnvironment::makeFolder("whisper-standin");
    QString logPath = folder + "/calls.jsonl";
    QString modelPath = folder + "/ggml-tiny.bin";

    explicit WhisperStandin(QJsonObject script = {})
    {
        script.insert("log", logPath);
        QFile(logPath).open(QIODevice::WriteOnly); // there from the start, so that it can be watched
        QFile file(folder + "/script.json");
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(script).toJson());
        file.close();
        qputenv("PELKO_WHISPER_STANDIN_SCRIPT", QFile::encodeName(file.fileName()));
        QFile model(modelPath);
        model.open(QIODevice::WriteOnly);
        model.write(fixtures::whisperModelBytes());
    }

    QStringList calls() const
    {
        QStringList found;
        QFile file(logPath);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (const QJsonValue call = QJsonDocument::fromJson(line).object().value("call"); call.isString())
                    found.append(call.toString());
        return found;
    }
    // What the library first logged under `key`: "contextParams" (the model context it was
    // asked for), "fullParams" (the recognition's), "environment" (as it was opened).
    QJsonObject logged(const char *key) const
    {
        QFile file(logPath);
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (const QJsonValue params = QJsonDocument::fromJson(line).object().value(key); params.isObject())
                    return params.toObject();
        return {};
    }
    // Runs `then` once, as soon as the log shows `call`: each line the library appends is the
    // signal to look.
    void whenCalled(const char *call, std::function<void()> then)
    {
        watcher = std::make_unique<QFileSystemWatcher>(QStringList{logPath});
        auto look = [this, name = QString::fromLatin1(call), then = std::move(then)] {
            if (!calls().contains(name))
                return;
            const std::function<void()> run = then; // the connection and this copy go now
            QObject::disconnect(watcher.get(), nullptr, nullptr, nullptr);
            run();
        };
        QObject::connect(watcher.get(), &QFileSystemWatcher::fileChanged, look);
        look();
    }
    // The helper's process, from the first call it made.
    pid_t helper() const
    {
        QFile file(logPath);
        file.open(QIODevice::ReadOnly);
        return pid_t(QJsonDocument::fromJson(file.readLine()).object().value("pid").toInt());
    }

    std::unique_ptr<QFileSystemWatcher> watcher;

    WhisperTranscriber transcriber(const QString &language = "en") const
    {
        WhisperTranscriber t;
        t.ffmpeg = ffmpeg();
        t.model = modelPath;
        t.language = language;
        t.threads = 2;
        t.modelID = "tiny";
        t.libraryPath = PELKO_WHISPER_STANDIN;
        t.helperPath = PELKO_STANDIN_HELPER;
        return t;
    }
};

bool isGone(pid_t process)
{
    return process > 0 && ::kill(process, 0) == -1 && errno == ESRCH;
}

QString failureOf(const WhisperTranscriber &transcriber, const QString &video = film())
{
    try {
        test::await(transcriber.transcribe(video, 2.0, {}, {}));
    } catch (const AppError &error) {
        return error.userMessage();
    } catch (const CancelledError &) {
        return "cancelled";
    }
    return "succeeded";
}

QJsonObject fault(const char *at, const char *kind, const char *message = "")
{
    return {{"fault", QJsonObject{{"at", at}, {"kind", kind}, {"message", message}}}};
}

} // namespace

TEST(RecognitionProcess, RecognisesTheFilmsSoundInTheHelperWithProgress)
{
    WhisperStandin standin({{"progress", QJsonArray{0, 50, 100}},
                            {"segments", QJsonArray{QJsonObject{{"text", " Hello there. "}, {"t0", 10}, {"t1", 120}},
                                                    QJsonObject{{"text", "[Music]"}, {"t0", 130}, {"t1", 150}},
                                                    QJsonObject{{"text", "General Kenobi."}, {"t0", 150}, {"t1", 190}}}},
                            {"logLines", QJsonArray{"whisper_model_load: a warning of the library"}}});
    QList<double> reports;
    std::mutex mutex;
    const TranscriptionResult result = test::await(standin.transcriber("en-US").transcribe(film(), 2.0, [&](double p) {
        std::lock_guard g(mutex);
        reports.append(p);
    }, {}));
    ASSERT_EQ(result.cues.size(), 2);
    EXPECT_EQ(result.cues[0], (SubtitleCue{1, 0.1, 1.2, "Hello there."}));
    EXPECT_EQ(result.cues[1], (SubtitleCue{2, 1.5, 1.9, "General Kenobi."}));
    EXPECT_EQ(result.language, QString("en")); // "en-US" is not the library's, "en" is
    EXPECT_TRUE(std::find(reports.begin(), reports.end(), 0.525) != reports.end());
    EXPECT_DOUBLE_EQ(reports.back(), 1.0);
    const QStringList calls = standin.calls();
    EXPECT_EQ(calls.first(), "whisper_version"); // before anything else of the library
    // The library's crash handler, which would attach a debugger to the helper, is off from its start.
    EXPECT_EQ(standin.logged("environment").value("GGML_NO_BACKTRACE"), "1");
    EXPECT_TRUE(isGone(standin.helper()));
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"Pelko-*"}, QDir::Dirs).isEmpty());
}

TEST(RecognitionProcess, WritesTheLibrarysWarningsButNotItsInformationToTheSpeechLog)
{
    static QStringList speechWarnings;
    static QStringList everything;
    speechWarnings.clear();
    everything.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        everything << text;
        if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("pelko.speech"))
            speechWarnings << text;
    });
    WhisperStandin standin({{"logLines", QJsonArray{"whisper_model_load: a warning of the library"}}});
    test::await(standin.transcriber().transcribe(film(), 2.0, {}, {}));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(speechWarnings.join('\n').contains("whisper_model_load: a warning of the library")) << everything.join('\n').toStdString();
    EXPECT_FALSE(everything.join('\n').contains("whisper_init: loading model")); // the library's information
}

TEST(RecognitionProcess, TakesTheWordTimingHeadsFromTheModelFileNotFromItsName)
{
    WhisperStandin standin;
    WhisperTranscriber transcriber = standin.transcriber();
    transcriber.modelID = "large-v3-turbo"; // the file has the tiny shape
    transcriber.smartLineBreaks = true;
    test::await(transcriber.transcribe(film(), 2.0, {}, {}));
    EXPECT_EQ(standin.logged("contextParams"),
              (QJsonObject{{"dtw", true}, {"preset", 4}, {"flashAttn", false}, {"gpu", false}}));

    transcriber.smartLineBreaks = false;
    QFile::remove(standin.logPath);
    test::await(transcriber.transcribe(film(), 2.0, {}, {}));
    EXPECT_EQ(standin.logged("contextParams"),
              (QJsonObject{{"dtw", false}, {"preset", 0}, {"flashAttn", true}, {"gpu", false}}));
}

TEST(RecognitionProcess, HandsTheLibraryNoMoreThreadsThanTheMachineHasCores)
{
    const int cores = QThread::idealThreadCount();
    const std::pair<int, int> cases[] = {{4096, cores}, {cores, cores}, {0, 1}, {-2, 1}};
    for (const auto &[requested, used] : cases) {
        WhisperStandin standin;
        WhisperTranscriber transcriber = standin.transcriber();
        transcriber.threads = requested;
        test::await(transcriber.transcribe(film(), 2.0, {}, {}));
        EXPECT_EQ(standin.logged("fullParams").value("threads"), used) << requested;
    }
}

#ifndef PELKO_REAL_WHISPER_LIBRARY
// The developer helper runs the program's own recognition helper, which accepts the stand-in
// only in a build without libwhisper.
namespace {

// The stand-in's model as the installed "tiny", and the stand-in as the whisper library.
void installForPelkoctl(const WhisperStandin &standin)
{
    const QString models = AppDirectories::modelsFolder();
    ASSERT_TRUE(QDir().mkpath(models));
    QFile::remove(models + "/ggml-tiny.bin");
    ASSERT_TRUE(QFile::copy(standin.modelPath, models + "/ggml-tiny.bin"));
    qputenv("PELKO_WHISPER_LIBRARY", PELKO_WHISPER_STANDIN);
}

} // namespace

TEST(PelkoctlTranscribe, UsesTheProgramsThreadCountUnlessToldAnother)
{
    WhisperStandin standin({{"segments", QJsonArray{QJsonObject{{"text", "Hello there."}, {"t0", 10}, {"t1", 120}}}}});
    installForPelkoctl(standin);
    const int cores = QThread::idealThreadCount();
    // The setting's default: the processors less two, 1 to 8; then no more than the cores.
    const int programs = std::min(std::clamp(cores - 2, 1, 8), cores);
    const std::pair<QStringList, int> cases[] = {{{}, programs}, {{"--threads", "4096"}, cores}};
    for (const auto &[extra, used] : cases) {
        QFile::resize(standin.logPath, 0);
        QProcess pelkoctl;
        pelkoctl.start(PELKO_PELKOCTL, QStringList{"transcribe", film(), "--model", "tiny", "--language", "en"} + extra);
        ASSERT_TRUE(pelkoctl.waitForFinished(-1));
        EXPECT_EQ(pelkoctl.exitCode(), 0) << pelkoctl.readAllStandardError().toStdString();
        EXPECT_TRUE(pelkoctl.readAllStandardOutput().contains("Hello there."));
        EXPECT_EQ(standin.logged("fullParams").value("threads"), used) << extra.join(' ').toStdString();
    }
    qunsetenv("PELKO_WHISPER_LIBRARY");
}

// A program killed outright cannot stop its helper: the helper sees its parent go and stops
// itself, even inside a library that never returns.
TEST(PelkoctlTranscribe, TheHelperOfAKilledProgramEndsItself)
{
    WhisperStandin standin(fault("whisper_full", "hang"));
    installForPelkoctl(standin);
    QProcess pelkoctl;
    QEventLoop loop;
    QObject::connect(&pelkoctl, &QProcess::finished, &loop, &QEventLoop::quit);
    int helper = -1; // a process file descriptor, watched once the program is gone
    standin.whenCalled("whisper_full", [&] {
        helper = int(::syscall(SYS_pidfd_open, standin.helper(), 0));
        pelkoctl.kill();
    });
    pelkoctl.start(PELKO_PELKOCTL, QStringList{"transcribe", film(), "--model", "tiny", "--language", "en"});
    loop.exec();
    EXPECT_EQ(pelkoctl.exitStatus(), QProcess::CrashExit);
    ASSERT_GE(helper, 0) << pelkoctl.readAllStandardError().toStdString();
    pollfd ended{helper, POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, -1), 1); // readable once the helper has exited
    ::close(helper);
    qunsetenv("PELKO_WHISPER_LIBRARY");
}
#endif

TEST(RecognitionProcess, EndsOneRecognitionWithTheLibrarysReasonWhenTheLibraryFails)
{
    struct Case {
        const char *what;
        QJsonObject script;
        const char *message;
    };
    // A fault after the library's log lines: only an error of it is a reason, never a warning.
    auto afterLog = [](QJsonObject script, const char *level, const char *line) {
        script.insert(level, QJsonArray{line});
        return script;
    };
    const char *loadWarning = "whisper_model_load: WARN no tensors loaded from model file - assuming empty model for testing";
    const Case cases[] = {
        {"abort", fault("whisper_full", "abort", "ggml.c:1234: GGML_ASSERT(n_dims <= 4) failed"),
         "识别失败：语音识别程序异常终止（信号 6）：ggml.c:1234: GGML_ASSERT(n_dims <= 4) failed"},
        {"segfault", fault("whisper_full", "segfault"), "识别失败：语音识别程序异常终止（信号 11）"},
        {"segfault after a warning", afterLog(fault("whisper_full", "segfault"), "logLines", loadWarning),
         "识别失败：语音识别程序异常终止（信号 11）"},
        {"segfault after an error",
         afterLog(fault("whisper_full", "segfault"), "errorLines", "whisper_model_load: tensor 'decoder.ln' has wrong shape"),
         "识别失败：语音识别程序异常终止（信号 11）：whisper_model_load: tensor 'decoder.ln' has wrong shape"},
        {"killed after a warning", afterLog(fault("whisper_full", "kill"), "logLines", loadWarning),
         "识别失败：语音识别程序被强行结束（信号 9），可能是内存不足"},
        {"abort after a warning", afterLog(fault("whisper_full", "abort", "GGML_ASSERT(ggml_can_mul_mat(a, b)) failed"), "logLines", loadWarning),
         "识别失败：语音识别程序异常终止（信号 6）：GGML_ASSERT(ggml_can_mul_mat(a, b)) failed"},
        {"throw while loading", fault("whisper_init_from_file_with_params", "throw", "map::at"),
         "无法加载语音模型，文件可能已损坏，请在设置中重新下载。"},
        {"throw later", fault("whisper_full_n_segments", "throw", "map::at"), "识别失败：map::at"},
        {"no context", {{"loads", false}}, "无法加载语音模型，文件可能已损坏，请在设置中重新下载。"},
        {"status", {{"status", 7}}, "语音识别失败（错误码 7）"},
        // A model the library loads without tensors, or cannot encode with, is no model to use.
        {"a model without tensors", afterLog({}, "logLines", loadWarning),
         "识别失败：这个语音模型无法使用，文件里缺少识别所需的数据，请在 设置 › 语音识别 中删除后重新下载。"},
        {"a chunk it cannot encode", afterLog({{"status", -6}}, "errorLines", "whisper_full_with_state: failed to encode"),
         "识别失败：这个语音模型无法使用，文件里缺少识别所需的数据，请在 设置 › 语音识别 中删除后重新下载。"},
    };
    for (const Case &c : cases) {
        WhisperStandin standin(c.script);
        EXPECT_EQ(failureOf(standin.transcriber()), QString::fromUtf8(c.message)) << c.what;
        EXPECT_TRUE(isGone(standin.helper())) << c.what;
    }
}

TEST(RecognitionProcess, RefusesALibraryOfAnotherVersionAndDoesNotTryItAgain)
{
    WhisperStandin standin({{"version", "1.7.6"}});
    WhisperTranscriber transcriber = standin.transcriber();
    transcriber.libraryPath = standin.folder + "/libwhisper.so"; // a library of this test alone
    ASSERT_TRUE(QFile::copy(PELKO_WHISPER_STANDIN, transcriber.libraryPath));
    EXPECT_EQ(failureOf(transcriber), QStringLiteral("已安装的语音识别库与本程序版本不符"));
    EXPECT_EQ(standin.calls(), QStringList{"whisper_version"});
    EXPECT_TRUE(RecognitionProcess::isRefusedLibrary(transcriber.libraryPath));
    QFile::remove(standin.logPath);
    EXPECT_EQ(failureOf(transcriber), QStringLiteral("已安装的语音识别库与本程序版本不符"));
    EXPECT_TRUE(standin.calls().isEmpty()); // no helper was started
}

// A release from before whisper_version, in place of the one the build saw, which had it.
TEST(RecognitionProcess, RefusesALibraryWithoutTheVersionTheBuildsLibraryReported)
{
    WhisperStandin standin;
    WhisperTranscriber transcriber = standin.transcriber();
    transcriber.libraryPath = PELKO_WHISPER_STANDIN_UNVERSIONED;
    EXPECT_EQ(failureOf(transcriber), QStringLiteral("已安装的语音识别库与本程序版本不符"));
    EXPECT_TRUE(standin.calls().isEmpty()); // nothing of it ran
}

namespace {

// A copy of `library` under a name of this test alone, so that no other test's refusal of the
// same file stands in the way.
QString ownCopy(const WhisperStandin &standin, const QString &library, const QString &name)
{
    const QString copy = standin.folder + '/' + name;
    QFile::copy(library, copy);
    return copy;
}

} // namespace

// A release installed into a prefix the loader does not search, found by the build through
// pkg-config: libwhisper.so.1 there needs libggml.so beside it, and names no run path.
TEST(RecognitionProcess, OpensTheLibraryTheBuildFoundInAPrefixOffTheLoadersPath)
{
    const QString prefix = PELKO_WHISPER_RELEASE_PREFIX;
    ASSERT_EQ(::dlopen(QFile::encodeName(prefix + "/libwhisper.so.1").constData(), RTLD_NOW | RTLD_LOCAL), nullptr)
        << "libggml.so should not be found by the loader";
    ::dlerror();
    WhisperStandin standin({{"segments", QJsonArray{QJsonObject{{"text", "Hello there."}, {"t0", 10}, {"t1", 120}}}}});
    // As `cmake --install` to another prefix leaves it, named by PELKO_WHISPER_LIBRARY.
    const QString elsewhere = test::TestEnvironment::makeFolder("other-prefix");
    QFile::copy(prefix + "/libwhisper.so.1", elsewhere + "/libwhisper.so.1");
    QFile::copy(prefix + "/libggml.so", elsewhere + "/libggml.so");
    const QString cases[] = {"libwhisper.so.1", elsewhere + "/libwhisper.so.1"};
    for (const QString &library : cases) {
        WhisperTranscriber transcriber = standin.transcriber();
        transcriber.helperPath = PELKO_RELEASE_HELPER;
        transcriber.libraryPath = library;
        const TranscriptionResult result = test::await(transcriber.transcribe(film(), 2.0, {}, {}));
        ASSERT_EQ(result.cues.size(), 1) << library.toStdString();
        EXPECT_EQ(result.cues[0].text, "Hello there.") << library.toStdString();
    }
}

namespace {

// The speech log of `work`, while it runs.
QString speechLogOf(const std::function<void()> &work)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
        if (QLatin1String(context.category) == QLatin1String("pelko.speech"))
            lines << text;
    });
    work();
    qInstallMessageHandler(previous);
    return lines.join('\n');
}

// Sets an environment variable for the helpers this object's life starts.
struct ScopedVariable {
    const char *name;
    ScopedVariable(const char *name, const QString &value) : name(name) { qputenv(name, QFile::encodeName(value)); }
    ~ScopedVariable() { qunsetenv(name); }
};

} // namespace

// The run-time name finds nothing, the build's file loads: nothing to report.
TEST(RecognitionProcess, LogsNoFailedLoadWhenTheBuildsFileLoads)
{
    WhisperStandin standin({{"segments", QJsonArray{QJsonObject{{"text", "Hello there."}, {"t0", 10}, {"t1", 120}}}}});
    WhisperTranscriber transcriber = standin.transcriber();
    transcriber.helperPath = PELKO_RELEASE_HELPER;
    transcriber.libraryPath = "libwhisper.so.1";
    const QString log = speechLogOf([&] { EXPECT_EQ(test::await(transcriber.transcribe(film(), 2.0, {}, {})).cues.size(), 1); });
    EXPECT_FALSE(log.contains("not loaded")) << log.toStdString();

    // Where nothing loads, the loader's reasons are told.
    transcriber.libraryPath = standin.folder + "/no-such-libwhisper.so";
    const QString failed = speechLogOf([&] { EXPECT_EQ(failureOf(transcriber), QStringLiteral("找不到语音识别库 libwhisper，无法使用 whisper 模型。")); });
    EXPECT_TRUE(failed.contains("whisper library not loaded:")) << failed.toStdString();
}

// Another release found first by the run-time name (LD_LIBRARY_PATH, an older install): the
// helper goes on to the file the build found before it refuses.
TEST(RecognitionProcess, OpensTheBuildsLibraryWhenTheLoaderFindsAnotherReleaseFirst)
{
    WhisperStandin standin({{"segments", QJsonArray{QJsonObject{{"text", "Hello there."}, {"t0", 10}, {"t1", 120}}}}});
    const QString older = test::TestEnvironment::makeFolder("older-release");
    ASSERT_TRUE(QFile::copy(PELKO_WHISPER_STANDIN_OLDER, older + "/libwhisper.so.1"));
    const ScopedVariable path("LD_LIBRARY_PATH", older);
    WhisperTranscriber transcriber = standin.transcriber();
    transcriber.helperPath = PELKO_RELEASE_HELPER;
    transcriber.libraryPath = "libwhisper.so.1";
    const TranscriptionResult result = test::await(transcriber.transcribe(film(), 2.0, {}, {}));
    ASSERT_EQ(result.cues.size(), 1);
    EXPECT_EQ(result.cues[0].text, "Hello there.");
}

// A helper ended from outside (not by this program's cancel) says by which signal.
TEST(RecognitionProcess, NamesTheSignalThatEndedTheHelperFromOutside)
{
    WhisperStandin standin(fault("whisper_full", "hang"));
    standin.whenCalled("whisper_full", [&] { ::kill(standin.helper(), SIGTERM); });
    EXPECT_EQ(failureOf(standin.transcriber()), QStringLiteral("识别失败：语音识别程序被外部结束（信号 15，SIGTERM）"));
    EXPECT_TRUE(isGone(standin.helper()));
}

// A build whose release had no whisper_version knows it by the whisper functions it exports.
TEST(RecognitionProcess, KnowsAReleaseWithoutItsVersionByItsFunctions)
{
    WhisperStandin standin;
    struct Case {
        const char *what;
        QString library;
        const char *outcome;
    };
    const Case cases[] = {
        {"the same release", PELKO_WHISPER_STANDIN_UNVERSIONED, "succeeded"},
        {"an older release, which lacks a function", PELKO_WHISPER_STANDIN_OLDER, "已安装的语音识别库与本程序版本不符"},
        {"a newer one without the version, which has one more", PELKO_WHISPER_STANDIN_NEWER, "已安装的语音识别库与本程序版本不符"},
        {"a release that reports another version", PELKO_WHISPER_STANDIN, "已安装的语音识别库与本程序版本不符"},
    };
    int n = 0;
    for (const Case &c : cases) {
        QFile::resize(standin.logPath, 0);
        WhisperTranscriber transcriber = standin.transcriber();
        transcriber.helperPath = PELKO_RELEASE_HELPER;
        transcriber.libraryPath = ownCopy(standin, c.library, QString("libwhisper-%1.so").arg(++n));
        EXPECT_EQ(failureOf(transcriber), QString::fromUtf8(c.outcome)) << c.what;
        if (QString(c.outcome) != "succeeded") {
            const QStringList calls = standin.calls();
            EXPECT_TRUE(calls.isEmpty() || calls == QStringList{"whisper_version"}) << c.what; // nothing else of it ran
        }
    }
}

TEST(RecognitionProcess, RefusesFilesThatAreNoWhisperModelBeforeAnyLibraryCall)
{
    WhisperStandin standin;
    QStringList models;
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(standin.folder + '/' + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        models.append(file.fileName());
    };
    write("truncated.bin", fixtures::whisperModelBytes().chopped(20));
    QByteArray unknownQuantisation = fixtures::whisperModelBytes();
    const int32_t removedWeightType = 5; // Q4_2, which no release reads any more
    std::memcpy(unknownQuantisation.data() + 4 + 4 * 10, &removedWeightType, 4);
    write("unknown-quantisation.bin", unknownQuantisation);
    write("noise.bin", fixtures::noiseAfterMagic());
    write("noise-after-the-vocabulary.bin", fixtures::whisperModelBytes() + fixtures::noiseAfterMagic());
    write("a-tensor-of-64-dimensions.bin", fixtures::whisperVocabularyBytes() + fixtures::tensorRecord("w", QList<int32_t>(64, 1), "data"));
    QByteArray otherStates = fixtures::whisperModelBytes();
    const int32_t audioState = 768;
    std::memcpy(otherStates.data() + 4 + 4 * 2, &audioState, 4);
    write("audio-state-beside-another-text-state.bin", otherStates);
    if (const QString shared = fixtures::sharedFolder(); !shared.isEmpty())
        models.append(shared + "/for-tests-silero-v5.1.2-ggml.bin");
    for (const QString &model : models) {
        WhisperTranscriber transcriber = standin.transcriber();
        transcriber.model = model;
        EXPECT_EQ(failureOf(transcriber), QStringLiteral("无法加载语音模型，文件可能已损坏，请在设置中重新下载。")) << model.toStdString();
        EXPECT_TRUE(standin.calls().isEmpty()) << model.toStdString();
    }
}

// None of these libraries returns by itself: the recognition ends only because the cancel
// reached the helper, which stops the library at its next abort check, or leaves by itself a
// moment after the stop when the library never checks.
TEST(RecognitionProcess, CancellingEndsTheHelperWhereverTheLibraryIs)
{
    struct Case {
        const char *what;
        QJsonObject script;
        const char *cancelAt;
        const char *language;
    };
    const Case cases[] = {
        {"during the main run", {{"waitForAbort", true}}, "whisper_full", "en"},
        // Twelve windows of 400 ms each: the stop is seen before the next window.
        {"between detection windows", {{"detectDelayMs", 400}, {"windows", QJsonArray{QJsonArray{0.5, 0.3, 0.1, 0.1}}}},
         "whisper_lang_auto_detect", "auto"},
        {"in a detection window that hangs", fault("whisper_lang_auto_detect", "hang"), "whisper_lang_auto_detect", "auto"},
        {"in a main run that hangs", fault("whisper_full", "hang"), "whisper_full", "en"},
    };
    const QString video = longFilm();
    for (const Case &c : cases) {
        WhisperStandin standin(c.script);
        const WhisperTranscriber transcriber = standin.transcriber(c.language);
        CancelSource source;
        standin.whenCalled(c.cancelAt, [&] { source.cancel(); });
        EXPECT_THROW(test::await(transcriber.transcribe(video, 600, {}, source.token())), CancelledError) << c.what;
        EXPECT_TRUE(source.isCancelled()) << c.what;
        EXPECT_TRUE(isGone(standin.helper())) << c.what;
        if (QString(c.cancelAt) == "whisper_lang_auto_detect") {
            EXPECT_LT(standin.calls().count("whisper_lang_auto_detect"), 12) << c.what;
            EXPECT_FALSE(standin.calls().contains("whisper_full")) << c.what;
        }
    }
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"Pelko-*"}, QDir::Dirs).isEmpty());
}

// As the program quits: its event loop ends while the helper is inside a library that never
// returns, and quitting stops the helper and waits for it.
TEST(RecognitionProcess, QuittingEndsARunningRecognitionAndWaitsForTheHelper)
{
    WhisperStandin standin(fault("whisper_full", "hang"));
    const WhisperTranscriber transcriber = standin.transcriber();
    QString outcome = "running";
    auto recognition = [](const WhisperTranscriber &transcriber, QString &outcome) -> Task<> {
        try {
            co_await transcriber.transcribe(film(), 2.0, {}, {});
            outcome = "succeeded";
        } catch (const CancelledError &) {
            outcome = "cancelled";
        } catch (const AppError &error) {
            outcome = error.userMessage();
        }
    }(transcriber, outcome);
    standin.whenCalled("whisper_full", [] { QCoreApplication::quit(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(isGone(standin.helper())); // already when the application's loop has ended
    EXPECT_EQ(outcome, "cancelled");
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"Pelko-*"}, QDir::Dirs).isEmpty());
}

TEST(RecognitionProcess, MossRunsInTheHelperAndALibraryItCannotOpenFailsTheJob)
{
    const QString folder = test::TestEnvironment::makeFolder("moss");
    QFile script(folder + "/script.json");
    script.open(QIODevice::WriteOnly);
    script.write(R"({"status": 0, "segments": [{"start_ms": 500, "end_ms": 1800, "text": "Hello there.", "speaker": 1}]})");
    script.close();
    qputenv("PELKO_CTRANSCRIBE_SCRIPT", QFile::encodeName(script.fileName()));
    MossTranscriber moss;
    moss.ffmpeg = ffmpeg();
    moss.model = folder + "/model.gguf";
    moss.language = "en";
    moss.libraryPath = PELKO_CTRANSCRIBE_STANDIN;
    const QString calls = folder + "/calls.jsonl";
    const ScopedVariable log("PELKO_CTRANSCRIBE_LOG", calls);
    const TranscriptionResult result = test::await(moss.transcribe(film(), 2.0, {}, {}));
    ASSERT_EQ(result.cues.size(), 1);
    EXPECT_EQ(result.cues[0].text, "Hello there.");
    // The library read the samples in the extracted file, not a copy of them.
    QFile logged(calls);
    ASSERT_TRUE(logged.open(QIODevice::ReadOnly));
    QString samplesIn;
    for (const QByteArray &line : logged.readAll().split('\n'))
        if (const QJsonObject call = QJsonDocument::fromJson(line).object(); call.value("call") == "run")
            samplesIn = call.value("samplesIn").toString();
    EXPECT_TRUE(samplesIn.startsWith('/')) << samplesIn.toStdString();

    // Any library the helper cannot open as CTranscribe: the job fails, this process goes on.
    moss.libraryPath = PELKO_WHISPER_STANDIN;
    try {
        test::await(moss.transcribe(film(), 2.0, {}, {}));
        FAIL();
    } catch (const AppError &error) {
        EXPECT_EQ(error.userMessage(), QStringLiteral("找不到 MOSS 语音引擎（CTranscribe 库），无法使用 MOSS 模型。"));
    }
}

#ifdef PELKO_REAL_WHISPER_LIBRARY
// Only where the build found a real libwhisper: its helper against the real library.
namespace {

WhisperTranscriber realTranscriber(const QString &folder)
{
    qunsetenv("PELKO_WHISPER_STANDIN_SCRIPT");
    WhisperTranscriber transcriber;
    transcriber.ffmpeg = ffmpeg();
    transcriber.model = folder + "/for-tests-ggml-tiny.bin";
    transcriber.language = "en";
    transcriber.threads = 2;
    transcriber.libraryPath = PELKO_REAL_WHISPER_LIBRARY;
    transcriber.helperPath = PELKO_REAL_WHISPER_HELPER;
    return transcriber;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Runs `transcriber` over ten minutes of sound and calls `stop` on the main thread as soon as
// the library reports its first progress; tells how the recognition ended.
QString stoppedAtFirstProgress(const WhisperTranscriber &transcriber, CancelToken token, std::function<void()> stop)
{
    QString outcome = "running";
    bool stopped = false;
    auto recognition = [](const WhisperTranscriber &transcriber, std::function<void(double)> progress, CancelToken token,
                          QString &outcome) -> Task<> {
        try {
            co_await transcriber.transcribe(longFilm(), 600, progress, std::move(token));
            outcome = "succeeded";
        } catch (const CancelledError &) {
            outcome = "cancelled";
        } catch (const AppError &error) {
            outcome = error.userMessage();
        }
        QCoreApplication::quit();
    };
    auto progress = [&stopped, stop](double fraction) {
        if (fraction <= 0.05)
            return;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [&stopped, stop] {
            if (!std::exchange(stopped, true))
                stop();
        }, Qt::QueuedConnection);
    };
    Task<> running = recognition(transcriber, progress, std::move(token), outcome);
    QCoreApplication::exec();
    return outcome;
}

// The smallest whole model, all zero: the small shape's tensors after the real English
// vocabulary, which the decoder looks words up in. The library loads and runs it.
QString writeWholeModel(const QString &folder, const QString &path)
{
    QByteArray bytes = readFile(folder + "/for-tests-ggml-tiny.en.bin");
    for (int field = 0; field < 11; ++field)
        std::memcpy(bytes.data() + 4 + 4 * field, &fixtures::smallModelFields[field], 4);
    bytes += fixtures::wholeWhisperModelBytes().mid(fixtures::whisperVocabularyBytes(fixtures::smallModelFields).size());
    QFile model(path);
    model.open(QIODevice::WriteOnly);
    model.write(bytes);
    return path;
}

} // namespace

// A model that loads but holds no tensors recognises nothing: the run stops at its first
// chunk saying that the model cannot be used, where the library is opened by each of its names.
TEST(RealWhisperLibrary, AModelWithoutTensorsFailsAtItsFirstChunkAndBadFilesAreRefused)
{
    PELKO_SKIP_WITHOUT_SPEECH_FIXTURES(folder);
    WhisperTranscriber transcriber = realTranscriber(folder);
    const QString unusable = WhisperError::modelUnusable().userMessage();
    double reached = 0;
    auto progress = [&reached](double fraction) { reached = std::max(reached, fraction); };
    try {
        test::await(transcriber.transcribe(longFilm(), 600, progress, {}));
        ADD_FAILURE() << "recognised with a model without tensors";
    } catch (const AppError &error) {
        EXPECT_EQ(error.userMessage(), unusable);
    }
    QCoreApplication::processEvents();
    // Two chunks of five minutes: it stops after the first instead of running to the end.
    EXPECT_LT(reached, 0.6);
    EXPECT_EQ(failureOf(transcriber, folder + "/speech-en-16k.wav"), unusable);

    // By its run-time name, as the program opens it: the file the build saw when the loader
    // does not know the name.
    transcriber.libraryPath = PELKO_REAL_WHISPER_LIBRARY_NAME;
    EXPECT_EQ(failureOf(transcriber, folder + "/speech-en-16k.wav"), unusable);
    // Installed into a prefix off the loader's path and named by PELKO_WHISPER_LIBRARY: its
    // ggml libraries come from beside it.
    const QString prefix = test::TestEnvironment::makeFolder("real-whisper-prefix");
    const QFileInfo built(PELKO_REAL_WHISPER_LIBRARY);
    for (const QFileInfo &file : built.dir().entryInfoList({"libwhisper.so*", "libggml*.so*"}, QDir::Files))
        QFile::copy(file.absoluteFilePath(), prefix + '/' + file.fileName());
    transcriber.libraryPath = prefix + "/" PELKO_REAL_WHISPER_LIBRARY_NAME;
    EXPECT_EQ(failureOf(transcriber, folder + "/speech-en-16k.wav"), unusable);
    transcriber.libraryPath = PELKO_REAL_WHISPER_LIBRARY;
    // A whole model, if of zeros, is used.
    transcriber.model = writeWholeModel(folder, test::TestEnvironment::makeFolder("real-whisper-zero") + "/ggml-zero.bin");
    EXPECT_EQ(failureOf(transcriber, folder + "/speech-en-16k.wav"), "succeeded");

    const QByteArray tiny = readFile(folder + "/for-tests-ggml-tiny.bin");
    const QString work = test::TestEnvironment::makeFolder("real-whisper");
    QStringList models{folder + "/for-tests-silero-v5.1.2-ggml.bin"};
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile file(work + '/' + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        models.append(file.fileName());
    };
    write("truncated.bin", tiny.left(tiny.size() / 2));
    write("noise.bin", fixtures::noiseAfterMagic());
    QByteArray noise;
    for (int i = 0; i < 200 * 1024; ++i)
        noise.append(char((i * 2654435761u) >> 24));
    write("tiny-and-random-bytes.bin", tiny + noise);
    write("a-tensor-of-64-dimensions.bin", tiny + fixtures::tensorRecord("encoder.conv1.bias", QList<int32_t>(64, 1), "data"));
    QByteArray otherStates = tiny;
    const int32_t audioState = 768;
    std::memcpy(otherStates.data() + 4 + 4 * 2, &audioState, 4);
    write("audio-state-beside-another-text-state.bin", otherStates);
    QByteArray shortContext = tiny;
    const int32_t textContext = 1;
    std::memcpy(shortContext.data() + 4 + 4 * 5, &textContext, 4);
    write("text-context-of-one.bin", shortContext);
    // Header values the library aborts on.
    const std::pair<int, int32_t> aborting[] = {{8, 200}, {8, 256}, {0, 50257}};
    for (const auto &[field, value] : aborting) {
        QByteArray bytes = tiny;
        std::memcpy(bytes.data() + 4 + 4 * field, &value, 4);
        write(QString("field-%1-of-%2.bin").arg(field).arg(value), bytes);
    }
    // A whole model without its last tensor: the library refuses it too, but only after
    // the settings had counted it as installed.
    const QByteArray whole = fixtures::wholeWhisperModelBytes();
    write("whole-model-without-its-last-tensor.bin", whole.left(whole.size() - (12 + 4 + 15 + 32 * 4)));
    for (const QString &model : models) {
        transcriber.model = model;
        EXPECT_EQ(failureOf(transcriber, folder + "/speech-en-16k.wav"),
                  QStringLiteral("无法加载语音模型，文件可能已损坏，请在设置中重新下载。")) << model.toStdString();
    }
}

// The tensors the header check expects of a model are those the library loads.
TEST(RealWhisperLibrary, LoadsAWholeModelOfTheLayoutTheCheckExpects)
{
    PELKO_SKIP_WITHOUT_SPEECH_FIXTURES(folder);
    WhisperTranscriber transcriber = realTranscriber(folder);
    const QString work = test::TestEnvironment::makeFolder("real-whisper-whole");
    transcriber.model = work + "/ggml-small-shape.bin";
    // The small shape's tensors after the real English vocabulary, which the decoder looks
    // words up in.
    QByteArray bytes = readFile(folder + "/for-tests-ggml-tiny.en.bin");
    for (int field = 0; field < 11; ++field)
        std::memcpy(bytes.data() + 4 + 4 * field, &fixtures::smallModelFields[field], 4);
    bytes += fixtures::wholeWhisperModelBytes().mid(fixtures::whisperVocabularyBytes(fixtures::smallModelFields).size());
    QFile model(transcriber.model);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(bytes);
    model.close();
    ASSERT_TRUE(WhisperModelHeader::read(transcriber.model));
    EXPECT_EQ(failureOf(transcriber, folder + "/jfk.wav"), "succeeded");
}

// An older release earlier on the loader's path than the one the build found: the helper
// opens the build's own file and does not refuse.
TEST(RealWhisperLibrary, OpensTheBuildsLibraryWhenAnotherReleaseComesFirstOnTheLoadersPath)
{
    PELKO_SKIP_WITHOUT_SPEECH_FIXTURES(folder);
    // The build's release as another one: its files, reporting an older version.
    const QString older = test::TestEnvironment::makeFolder("older-whisper-prefix");
    const QFileInfo built(PELKO_REAL_WHISPER_LIBRARY);
    for (const QFileInfo &file : built.dir().entryInfoList({"libwhisper.so*", "libggml*.so*"}, QDir::Files)) {
        QByteArray bytes = readFile(file.absoluteFilePath());
        if (file.fileName().startsWith("libwhisper")) {
            const QByteArray version = QByteArray(PELKO_REAL_WHISPER_VERSION) + '\0';
            const qsizetype at = bytes.indexOf('\0' + version);
            ASSERT_GE(at, 0) << "no version string in " << file.fileName().toStdString();
            bytes.replace(at + 1, version.size(), QByteArray("0.0.1").leftJustified(version.size() - 1, '\0') + '\0');
        }
        QFile copy(older + '/' + file.fileName());
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(bytes);
    }
    WhisperTranscriber transcriber = realTranscriber(folder);
    transcriber.model = writeWholeModel(folder, older + "/ggml-zero.bin");
    transcriber.libraryPath = older + "/" PELKO_REAL_WHISPER_LIBRARY_NAME;
    EXPECT_EQ(failureOf(transcriber, folder + "/jfk.wav"), QStringLiteral("已安装的语音识别库与本程序版本不符"));
    qputenv("LD_LIBRARY_PATH", QFile::encodeName(older));
    transcriber.libraryPath = PELKO_REAL_WHISPER_LIBRARY_NAME;
    const QString outcome = failureOf(transcriber, folder + "/jfk.wav");
    qunsetenv("LD_LIBRARY_PATH");
    EXPECT_EQ(outcome, "succeeded");
}

TEST(RealWhisperLibrary, CancellingAndQuittingEndTheHelperInsideTheLibrary)
{
    PELKO_SKIP_WITHOUT_SPEECH_FIXTURES(folder);
    WhisperTranscriber transcriber = realTranscriber(folder);
    transcriber.model = writeWholeModel(folder, test::TestEnvironment::makeFolder("real-whisper-stop") + "/ggml-zero.bin");
    transcriber.language = "auto"; // twelve language windows, then the run
    CancelSource source;
    EXPECT_EQ(stoppedAtFirstProgress(transcriber, source.token(), [&] { source.cancel(); }), "cancelled");
    EXPECT_EQ(stoppedAtFirstProgress(transcriber, {}, [] { QCoreApplication::quit(); }), "cancelled");
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"Pelko-*"}, QDir::Dirs).isEmpty());
}
#endif
