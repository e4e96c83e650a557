// pelko-transcribe: the recognition helper. Runs one speech engine over a samples file and
// writes its progress and result as JSON lines (speech/RecognitionProtocol.h), so that an
// abort, a crash or a hang of a speech library ends this process and not the program.
//
//   pelko-transcribe whisper --samples F --model M --library L [--language C] [--threads N] [--smart]
//   pelko-transcribe moss --samples F --model M --library L
//
// SIGTERM, SIGINT or SIGHUP (also sent when the parent dies) cancel the run: the engine stops
// at the library's next abort check, and the helper leaves by itself a second later if the
// library never checks. Exit status: 0 done, 2 failed (after an "error" line); stopped by a
// signal, it ends by that signal.
#include "WhisperLibrary.h"

#include "speech/AudioExtraction.h"
#include "speech/CTranscribeLibrary.h"
#include "speech/EngineRun.h"
#include "speech/MossTranscriber.h"
#include "speech/RecognitionProtocol.h"
#include "speech/SampleMapping.h"
#include "speech/WhisperError.h"
#include "speech/WhisperModelHeader.h"
#include "speech/WhisperTranscriber.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

using namespace pelko;

namespace {

constexpr int exitFailed = 2;
constexpr int exitCancelled = 130;
constexpr auto leaveAfterStop = std::chrono::seconds(1);

std::mutex outputMutex;

void emitLine(const QByteArray &line)
{
    std::lock_guard lock(outputMutex);
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

struct Options {
    QString command;
    QHash<QString, QString> values;
    bool smart = false;
    QString value(const char *name) const { return values.value(QString::fromLatin1(name)); }
};

Options parse(const QStringList &arguments)
{
    Options options;
    options.command = arguments.value(1);
    for (qsizetype i = 2; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--smart"))
            options.smart = true;
        else if (argument.startsWith(QLatin1String("--")) && i + 1 < arguments.size())
            options.values.insert(argument.mid(2), arguments[++i]);
    }
    return options;
}

// Ends by `signal` with its default action, so that whoever started this process sees which
// signal ended it, as it would have without our handling.
[[noreturn]] void endBy(int signal)
{
    std::fflush(stdout);
    std::fflush(stderr);
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::kill(::getpid(), signal);
    ::_exit(exitCancelled);
}

// Ends the run on a stop signal; leaves without the engine when the library does not stop.
class Stopper {
public:
    Stopper(EngineRun &run, sigset_t stops)
    {
        std::thread([this, &run, stops] {
            int received = 0;
            if (sigwait(&stops, &received) != 0)
                return;
            m_signal = received;
            run.cancel();
            std::unique_lock lock(m_mutex);
            if (!m_finished.wait_for(lock, leaveAfterStop, [this] { return m_done; }))
                endBy(received);
        }).detach();
    }
    // The stop signal received, 0 for none.
    int received() const { return m_signal; }
    void finish()
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_finished.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    std::atomic<int> m_signal = 0;
};

void runWhisper(const Options &options, EngineRun &run)
{
    // The file is read before the library sees it: the library aborts on a file that is no
    // whisper model and reads past the end of a truncated one.
    const std::optional<WhisperModelHeader> header = WhisperModelHeader::read(options.value("model"));
    if (!header)
        throw WhisperError::modelNotLoaded();
    switch (WhisperLibrary::open(options.value("library"), QStringLiteral(PELKO_WHISPER_BUILD_VERSION))) {
    case WhisperLibrary::Opened::Ready:
        break;
    case WhisperLibrary::Opened::Missing:
        throw WhisperError::whisperLibraryMissing();
    case WhisperLibrary::Opened::OtherVersion:
        throw WhisperError::libraryVersionMismatch();
    }
    const SampleMapping samples(options.value("samples"));
    WhisperEngine::Input input;
    input.modelPath = options.value("model");
    input.language = options.values.value(QStringLiteral("language"), QStringLiteral("auto"));
    input.threads = WhisperTranscriber::threadCount(options.value("threads").toInt(), QThread::idealThreadCount());
    // The word-timing heads follow the file's own shape: a preset for another shape makes the
    // library read outside the model.
    input.alignmentHeadsPreset = options.smart ? header->alignmentHeadsPreset() : std::nullopt;
    input.doneWithSamples = [&samples](qint64 first, qint64 count) { samples.release(first, count); };
    const TranscriptionResult result = WhisperEngine::run(samples.samples(), input, run);
    for (const SubtitleCue &cue : result.cues)
        emitLine(RecognitionProtocol::cueLine(cue));
    if (result.language)
        emitLine(RecognitionProtocol::languageLine(*result.language));
}

void runMoss(const Options &options, EngineRun &run)
{
    const std::shared_ptr<const CTranscribeLibrary> library = CTranscribeLibrary::load(options.value("library"));
    if (!library)
        throw WhisperError::mossUnavailable();
    // In place, as for whisper: the library reads one chunk at a time.
    const SampleMapping samples(options.value("samples"));
    MossEngine::Input input{options.value("model"), 0};
    input.doneWithSamples = [&samples](qint64 first, qint64 count) { samples.release(first, count); };
    const QList<MossTranscriber::Turn> turns = MossEngine::run(*library, samples.samples(), input, run);
    for (const MossTranscriber::Turn &turn : turns)
        emitLine(RecognitionProtocol::turnLine(turn));
}

} // namespace

int main(int argc, char **argv)
{
    // Before any thread starts, so that only the stopper receives them.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, signal);
    pthread_sigmask(SIG_BLOCK, &stops, nullptr);
    const pid_t parent = getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent)
        return exitCancelled;

    QCoreApplication app(argc, argv);
    // Standard error carries the libraries' own words, which the program shows as a crash's reason.
    qSetMessagePattern(QStringLiteral("%{message}"));
    const Options options = parse(app.arguments());
    EngineRun run;
    run.onProgress = [](double fraction) { emitLine(RecognitionProtocol::progressLine(fraction)); };
    Stopper stopper(run, stops);
    int status = 0;
    try {
        if (options.command == QLatin1String("whisper"))
            runWhisper(options, run);
        else if (options.command == QLatin1String("moss"))
            runMoss(options, run);
        else
            throw AppError(QStringLiteral("用法：pelko-transcribe whisper|moss --samples F --model M --library L"));
    } catch (const CancelledError &) {
        status = exitCancelled;
    } catch (const AppError &error) {
        emitLine(RecognitionProtocol::failureLine(error.userMessage(), error.reasonCode()));
        status = exitFailed;
    } catch (const std::exception &error) {
        const WhisperError failed = WhisperError::recognitionFailed(QString::fromUtf8(error.what()));
        emitLine(RecognitionProtocol::failureLine(failed.userMessage(), failed.reasonCode()));
        status = exitFailed;
    }
    stopper.finish();
    if (status == exitCancelled && stopper.received() != 0)
        endBy(stopper.received());
    std::fflush(stdout);
    std::fflush(stderr);
    // The stopper thread may still wait for a signal; nothing is left to tear down.
    ::_exit(status);
}
