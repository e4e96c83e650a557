// CPU of the studio while its clip finder waits for the LLM: `pelko` opens a film in studio
// mode on an X display (Xvfb, software OpenGL), the program's probe presses the clip finder's
// find button, against a loopback chat server that never answers, and the benchmark measures the
// process's CPU time over the next 10 s, while only the busy bar moves. The anchor is one core
// over the same span: the ratio is the share of one core.
#include "Benchmarks.h"

#include "BenchProcess.h"
#include "BenchProfile.h"
#include "BenchStudioFilm.h"
#include "LoopbackChatServer.h"
#include "platform/KeychainStore.h"
#include "settings/AppSettings.h"
#include "settings/TranslationProviderSettings.h"
#include "settings/UserDefaults.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace pelko::bench {
namespace {

constexpr int measuredMs = 10000;

// The studio with the clip finder's provider at `server`.
void chooseProvider(const QString &baseURL)
{
    UserDefaults defaults(UserDefaults::standardFilePath());
    defaults.setValue(QStringLiteral("playerMode"), QStringLiteral("studio"));
    SecretServiceKeychain keychain;
    AppSettings settings(defaults, keychain);
    TranslationProviderSettings &providers = *settings.providers();
    providers.setProviderEnabled(true, LLMProviderID::DeepSeek);
    providers.setBaseURLForProvider(baseURL, LLMProviderID::DeepSeek);
    providers.setAPIKey(QStringLiteral("sk-bench"), LLMProviderID::DeepSeek);
    settings.setClipFinderChoice(AppSettings::ClipFinderChoice{LLMProviderID::DeepSeek, QStringLiteral("deepseek-chat")});
}

// Until the program has pressed the clip finder's find button.
void awaitRequest(QProcess &pelko)
{
    QByteArray output;
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && pelko.state() != QProcess::NotRunning) {
        pelko.waitForReadyRead(500);
        output += pelko.readAllStandardOutput();
        if (output.contains("pelko: clip finder asked"))
            return;
    }
    throw std::runtime_error("pelko did not show the studio's clip finder");
}

struct Spent {
    double cpuMs = 0;
    double wallMs = 0;
};

Spent measureOnce(const QString &program, const QString &link, const LoopbackChatServer &server)
{
    const int before = server.requestCount();
    QProcess pelko;
    pelko.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    pelko.start(program, {link});
    if (!pelko.waitForStarted(30000))
        throw std::runtime_error("pelko did not start");
    Spent spent;
    std::exception_ptr failure;
    try {
        awaitRequest(pelko);
        const QDeadlineTimer asked(20000);
        while (server.requestCount() == before && !asked.hasExpired() && pelko.state() == QProcess::Running)
            pelko.waitForFinished(100);
        if (server.requestCount() == before)
            throw std::runtime_error("the clip finder sent no request");
        pelko.waitForFinished(1000); // the running layout settles
        const double cpuBefore = runningCpuMs(pelko.processId());
        QElapsedTimer wall;
        wall.start();
        pelko.waitForFinished(measuredMs);
        if (pelko.state() != QProcess::Running)
            throw std::runtime_error("pelko ended while the clip finder waited");
        spent = {runningCpuMs(pelko.processId()) - cpuBefore, double(wall.elapsed())};
    } catch (...) {
        failure = std::current_exception();
    }
    pelko.terminate();
    if (!pelko.waitForFinished(10000)) {
        pelko.kill();
        pelko.waitForFinished();
    }
    if (failure)
        std::rethrow_exception(failure);
    return spent;
}

} // namespace

BenchRow clipFinderWaitingCpu(const BenchContext &context)
{
    BenchRow row;
    row.name = QStringLiteral("clip finder waiting CPU");
    row.target = QStringLiteral("≤ 30 % of one core");
    row.maxRatio = 0.3;
    row.failure = missingForWindows(context.pelko);
    if (!row.failure.isEmpty())
        return row;
    try {
        // Ten minutes before it answers: longer than any run.
        LoopbackChatServer server(10 * 60 * 1000);
        const QUuid film = seedStudioFilm(context.workFolder + QStringLiteral("/clip-finder-home"));
        chooseProvider(server.baseURL());
        const QString link = QStringLiteral("pelko://open?id=") + film.toString(QUuid::WithoutBraces);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ::setenv("PELKO_STARTUP_PROBE", "clip-finder", 1);
        ::setenv("PELKO_AUDIO_OUTPUT", "null", 1);
        if (::geteuid() == 0)
            ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
        for (int run = 0; run < context.runs; ++run) {
            const Spent spent = measureOnce(context.pelko, link, server);
            row.oursMs << spent.cpuMs;
            row.anchorMs << spent.wallMs;
        }
    } catch (const std::exception &error) {
        row.failure = QString::fromUtf8(error.what());
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
    ::unsetenv("PELKO_STARTUP_PROBE");
    row.notes << QStringLiteral("CPU ms of pelko over %1 s against the same span's wall time, %2 runs, the studio of a 1280×720 film, software OpenGL")
                     .arg(measuredMs / 1000)
                     .arg(row.oursMs.size());
    return row;
}

} // namespace pelko::bench
