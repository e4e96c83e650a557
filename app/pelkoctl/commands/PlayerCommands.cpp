// Subcommands over the player engine (libmpv), without picture or sound.
#include "CommandRegistry.h"

#include "MpvEngine.h"
#include "common/AppError.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonObject>
#include <QTimer>

#include <cmath>
#include <functional>

namespace pelkoctl {
namespace {

using namespace pelko;

// Runs the event loop until `done` holds after a report of the engine.
void waitFor(MpvEngine &engine, const std::function<bool()> &done, const char *what)
{
    // The clock starts outside the loop, so the 20 second limit covers the whole wait and steady
    // time reports cannot extend it.
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000)
            throw AppError(QStringLiteral("播放器没有响应：%1").arg(QLatin1String(what)));
        // A fresh loop per round also ends that round's connections, because the loop is their
        // receiver and they go when it is destroyed.
        QEventLoop loop;
        QObject::connect(&engine, &PlaybackEngine::timeReported, &loop, &QEventLoop::quit);
        // Code 1 tells a failed item apart from quit(), which makes exec() return 0.
        QObject::connect(&engine, &PlaybackEngine::itemFailed, &loop, [&loop](const QString &reason) {
            loop.exit(1);
            Q_UNUSED(reason)
        });
        // Wakes the loop even when the engine reports nothing, so the condition and the time limit
        // are tested again about every 200 ms.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        if (loop.exec() == 1)
            throw AppError(QStringLiteral("无法播放这个文件"));
    }
}

const RegisterCommand playerProbe({{"player", "probe"}, "player probe FILE", AppKind::Core, [](CommandContext &context) {
    const QString path = context.arg(0);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw AppError(QStringLiteral("找不到文件：%1").arg(path));
    MpvEngine engine(MpvEngine::Options{false, QStringLiteral("null")});
    engine.load({QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()), {}});
    waitFor(engine, [&] { return !engine.isLoading() && std::isfinite(engine.itemDuration()); }, "load");
    const double duration = engine.itemDuration();
    // A 2 second file gives a target of 2.0, its end. The step then has no later frame to reach,
    // which is why the last wait also accepts endReached().
    const double target = std::min(3.5, duration);
    engine.seekExact(target);
    waitFor(engine, [&] { return std::abs(engine.itemTime() - target) < 0.05; }, "seek");
    // The landing is reported before mpv has settled; the step waits for it inside the engine.
    const double afterSeek = engine.itemTime();
    engine.stepFrames(1);
    // The margin keeps rounding noise from passing as a step; one frame at 25 fps moves the time
    // by 0.04.
    waitFor(engine, [&] { return engine.itemTime() > afterSeek + 1e-4 || engine.endReached(); }, "step");
    context.printJson(QJsonObject{{QStringLiteral("duration"), duration},
                                  {QStringLiteral("afterSeek"), afterSeek},
                                  {QStringLiteral("afterStep"), engine.itemTime()}});
    return 0;
}});

} // namespace
} // namespace pelkoctl
