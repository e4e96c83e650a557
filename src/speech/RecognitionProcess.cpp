/*
 * Runs the recognition helper as a child process and turns its output lines into a result or an
 * error. Each run registers its cancel source in a shared list for as long as it lasts. When the
 * application quits, endAll() cancels the sources in that list and waits in a local event loop
 * until the last run has left. Libraries refused for their version are remembered separately,
 * under a mutex.
 */
#include "speech/RecognitionProcess.h"

#include "common/Logging.h"
#include "platform/ProgramModule.h"
#include "process/ProcessRunner.h"
#include "speech/HelperFailure.h"
#include "speech/RecognitionProtocol.h"
#include "speech/WhisperError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QSet>
#include <QTimer>

#include <chrono>
#include <memory>

namespace pelko::RecognitionProcess {
namespace {

constexpr std::chrono::milliseconds stopGrace{1500};

// The helpers that run now; main thread.
struct Running {
    // Points into the frames of the running coroutines; each run removes its own entry before its
    // source is destroyed.
    QList<CancelSource *> sources;
    // Set only while endAll() waits; the last run to leave quits this loop.
    QEventLoop *waiting = nullptr;
    bool hooked = false;
};

Running &running()
{
    static Running instance;
    return instance;
}

// Without an application object nothing is connected and the flag stays unset, so a later run
// tries again. The flag keeps the connection to a single one.
void hookQuit()
{
    Running &all = running();
    if (all.hooked || !QCoreApplication::instance())
        return;
    all.hooked = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(), [] { endAll(); });
}

// Guards the set below; both the insertion in run() and the lookup in isRefusedLibrary() take it.
QMutex refusedMutex;
QSet<QString> &refused()
{
    static QSet<QString> paths;
    return paths;
}

// Finds the library path in the helper's own arguments. A missing option, or one without a value
// after it, gives an empty string, and run() then records no refusal.
QString libraryArgument(const QStringList &arguments)
{
    const qsizetype at = arguments.indexOf(QStringLiteral("--library"));
    return at >= 0 && at + 1 < arguments.size() ? arguments[at + 1] : QString();
}

} // namespace

QString helperPath()
{
    return programModulePath(PELKO_TRANSCRIBE_HELPER_INSTALLED, PELKO_TRANSCRIBE_HELPER_BUILT);
}

Task<RecognitionOutput> run(QString helper, QStringList arguments, std::function<void(double)> engineProgress,
                            CancelToken token)
{
    if (helper.isEmpty())
        helper = helperPath();
    const QString library = libraryArgument(arguments);
    // Our own source, so that quitting can stop the helper too.
    CancelSource source(token);
    hookQuit();
    running().sources.append(&source);
    struct Leave {
        CancelSource *source;
        // Runs on return and on exceptions alike. It is declared after the source and so destroyed
        // before it, which keeps dangling pointers out of the list.
        ~Leave()
        {
            Running &all = running();
            all.sources.removeAll(source);
            if (all.sources.isEmpty() && all.waiting)
                all.waiting->quit();
        }
    } leave{&source};

    // Shared with the line callback, which moves into the runner while this coroutine still needs
    // both.
    auto output = std::make_shared<RecognitionOutput>();
    auto failure = std::make_shared<std::optional<RecognitionProtocol::Failure>>();
    ProcessOptions options;
    options.arguments = arguments;
    options.commandName = QStringLiteral("pelko-transcribe");
    options.terminationGrace = stopGrace;
    options.onLine = [output, failure, engineProgress](ProcessStream stream, const QString &line) {
        if (stream == ProcessStream::StandardError) {
            // The helper writes only its libraries' warnings and errors, and its own.
            qCWarning(lcSpeech).noquote() << "recognition helper:" << line;
            return;
        }
        const std::optional<RecognitionProtocol::Message> message = RecognitionProtocol::parse(line);
        // A line that is no protocol message is skipped, so stray output does not break a run.
        if (!message)
            return;
        if (const auto *progress = std::get_if<RecognitionProtocol::Progress>(&*message)) {
            if (engineProgress)
                engineProgress(progress->fraction);
        } else if (const auto *cue = std::get_if<SubtitleCue>(&*message)) {
            output->cues.append(*cue);
            // Parsed cues carry id 0; the size after appending numbers them from 1.
            output->cues.last().id = output->cues.size();
        } else if (const auto *turn = std::get_if<MossTranscriber::Turn>(&*message)) {
            output->turns.append(*turn);
        } else if (const auto *language = std::get_if<RecognitionProtocol::Language>(&*message)) {
            output->language = language->code;
        } else if (const auto *failed = std::get_if<RecognitionProtocol::Failure>(&*message)) {
            *failure = *failed;
        }
    };
    try {
        co_await ProcessRunner::run(helper, std::move(options), source.token());
    } catch (const ProcessError &error) {
        // The helper's own explanation wins over the way the process ended. Only process errors
        // are caught here, so a cancellation passes through unchanged.
        if (*failure) {
            // Only a version mismatch marks the library as refused; after other failures it may be
            // tried again.
            if ((*failure)->reason == QLatin1String("engine_version") && !library.isEmpty()) {
                QMutexLocker lock(&refusedMutex);
                refused().insert(library);
            }
            throw WhisperError((*failure)->message, (*failure)->reason);
        }
        qCWarning(lcSpeech).noquote() << "recognition helper failed:" << error.userMessage();
        throw HelperFailure::describe(error.crashed(), error.exitCode(), error.errorTail());
    }
    co_return std::move(*output);
}

bool isRefusedLibrary(const QString &path)
{
    QMutexLocker lock(&refusedMutex);
    return refused().contains(path);
}

void endAll()
{
    Running &all = running();
    // A set waiting loop means that an outer endAll() is already at work, so a nested call returns
    // at once.
    if (all.sources.isEmpty() || all.waiting)
        return;
    // Goes through a copy, because a run that ends during cancel() removes itself from the list.
    for (CancelSource *source : QList<CancelSource *>(all.sources))
        source->cancel();
    // The runs end through the event loop; the grace of the runner's SIGKILL bounds the wait.
    QEventLoop loop;
    all.waiting = &loop;
    // Twice the grace, 3 s, bounds the wait even if a run never leaves.
    QTimer::singleShot(stopGrace * 2, &loop, &QEventLoop::quit);
    // Runs that left during the cancelling quit no loop, as none was set yet, so with an empty
    // list the wait would last until the timer.
    if (!all.sources.isEmpty())
        loop.exec();
    all.waiting = nullptr;
}

} // namespace pelko::RecognitionProcess
