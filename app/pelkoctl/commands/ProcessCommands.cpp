// Subcommands over the process runner, the file downloader and the tool manager.
#include "CommandRegistry.h"

#include "async/BlockingWait.h"
#include "platform/AppDirectories.h"
#include "process/FileDownloader.h"
#include "process/ProcessRunner.h"
#include "process/ToolDiscovery.h"
#include "process/ToolManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimer>

namespace pelkoctl {
namespace {

using namespace pelko;

// A name with a slash is taken as a path and returned as it is. Other names are searched in the
// completed PATH, and a name that is not found comes back unchanged, which leaves the outcome to
// ProcessRunner::run.
QString findProgram(const QString &name)
{
    if (name.contains(QLatin1Char('/')))
        return name;
    const QStringList folders = ProcessEnvironment::completedPath(qEnvironmentVariable("PATH")).split(QLatin1Char(':'));
    const QString found = QStandardPaths::findExecutable(name, folders);
    return found.isEmpty() ? name : found;
}

// The custom tool paths as the settings store keeps them; read only.
CustomToolPaths storedCustomPaths()
{
    const QString file = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Pelko/settings.json");
    QFile settings(file);
    QJsonObject values;
    // If the file cannot be opened or does not hold a JSON object, values stays empty and each
    // lookup gives an empty string.
    if (settings.open(QIODevice::ReadOnly))
        values = QJsonDocument::fromJson(settings.readAll()).object();
    // The reader holds its own copy of the values, so it stays valid after this function returns.
    // The writer drops what it is given, which keeps this tool from changing the stored settings.
    return {[values](ExternalTool tool) {
                // Whatever is not YtDlp gets the FFmpeg key, QuickJS included, so a caller must
                // not ask for QuickJS here. toolsStatus passes an empty path for it instead.
                const char *key = tool == ExternalTool::YtDlp ? "customYtDlpPath" : "customFFmpegPath";
                return values.value(QLatin1String(key)).toString();
            },
            [](ExternalTool, const QString &) {}};
}

QString statusName(ToolStatus::Kind kind)
{
    // There is no default case, so compilers that check enum switches can warn when a new kind is
    // added. The return below covers a value outside the enum.
    switch (kind) {
    case ToolStatus::Kind::Installed: return QStringLiteral("installed");
    case ToolStatus::Kind::Working: return QStringLiteral("working");
    case ToolStatus::Kind::Failed: return QStringLiteral("failed");
    case ToolStatus::Kind::Checking: return QStringLiteral("checking");
    case ToolStatus::Kind::Missing: return QStringLiteral("missing");
    }
    return {};
}

// Tries the names shown in the usage text first, then the raw values of the enum. An unknown name
// gives an empty optional, which toolsInstall answers with its usage line.
std::optional<ExternalTool> toolNamed(const QString &name)
{
    if (name == QLatin1String("yt-dlp"))
        return ExternalTool::YtDlp;
    if (name == QLatin1String("ffmpeg"))
        return ExternalTool::FFmpeg;
    if (name == QLatin1String("quickjs"))
        return ExternalTool::QuickJS;
    return parseRaw<ExternalTool>(name);
}

const RegisterCommand run({{"run"}, "run [--cancel-after SECONDS] -- PROGRAM ARGS…", AppKind::Core,
    [](CommandContext &context) {
        // Taken before the arguments are copied, because the first one left is run as the program.
        const std::optional<QString> cancelAfter = context.takeOption(QStringLiteral("cancel-after"));
        QStringList command = context.args();
        // Just a leading "--" is dropped; a later one belongs to the program and is passed on to
        // it.
        if (!command.isEmpty() && command.first() == QLatin1String("--"))
            command.removeFirst();
        if (command.isEmpty()) {
            context.printError(QStringLiteral("usage: run [--cancel-after SECONDS] -- PROGRAM ARGS…"));
            return 2;
        }
        // Built on the interrupt token so that the run has one token for both causes, an interrupt
        // and the timer below.
        CancelSource source(context.interruptToken());
        // Seconds may have a fraction: 1.5 becomes 1500 ms. Text that is not a number converts to
        // 0, which makes the timer due at once.
        if (cancelAfter)
            QTimer::singleShot(int(cancelAfter->toDouble() * 1000), [&source] { source.cancel(); });
        ProcessOptions options;
        options.arguments = command.mid(1);
        // Both streams end up in the same output, so the prefix is what tells them apart.
        options.onLine = [&context](ProcessStream stream, const QString &line) {
            context.print((stream == ProcessStream::StandardOutput ? QStringLiteral("out: ") : QStringLiteral("err: ")) + line);
        };
        // The return value tells how the run went, not what the program answered: a program that
        // ends with code 3 prints "exit: 3" and this command still returns 0. A ProcessError gives
        // 1, and a cancelled run gives 130, the shell's usual code for an interrupt (128 + 2).
        try {
            const ProcessResult result = blockingWait(ProcessRunner::run(findProgram(command.first()), options, source.token()));
            context.print(QStringLiteral("exit: %1").arg(result.exitCode));
            return 0;
        } catch (const ProcessError &error) {
            context.print(error.userMessage());
            return 1;
        } catch (const CancelledError &) {
            context.print(QStringLiteral("cancelled"));
            return 130;
        }
    }});

const RegisterCommand download({{"download"}, "download URL DEST", AppKind::Core,
    [](CommandContext &context) {
        // fromUserInput accepts an address typed without a scheme and completes it, so such input
        // can still pass the validity test below.
        const QUrl url = QUrl::fromUserInput(context.arg(0));
        // A relative destination is resolved against the current folder, and the absolute path is
        // also what gets printed at the end.
        const QString destination = QFileInfo(context.arg(1)).absoluteFilePath();
        if (!url.isValid() || context.arg(1).isEmpty()) {
            context.printError(QStringLiteral("usage: download URL DEST"));
            return 2;
        }
        // Errors and cancellation are not caught here, unlike in run; they leave the handler as
        // exceptions, and the destination is then not printed.
        blockingWait(FileDownloader::download(url, destination, [&context](std::int64_t received, std::int64_t expected) {
            // With a known size the line is a fraction, so 512 of 2048 bytes prints 0.250. A size
            // of zero or less counts as unknown; the line then shows the byte count after a
            // question mark, which also avoids a division by zero.
            context.print(expected > 0 ? QString::number(double(received) / double(expected), 'f', 3)
                                       : QStringLiteral("? %1").arg(received));
        }, context.interruptToken()));
        context.print(destination);
        return 0;
    }});

const RegisterCommand toolsStatus({{"tools", "status"}, "tools status", AppKind::Core,
    [](CommandContext &context) {
        const CustomToolPaths paths = storedCustomPaths();
        const QString toolsFolder = AppDirectories::toolsFolder();
        QJsonObject report;
        for (ExternalTool tool : allCases<ExternalTool>()) {
            // QuickJS has no custom path setting, and paths.read would return the FFmpeg one for
            // it.
            const QString custom = tool == ExternalTool::QuickJS ? QString() : paths.read(tool);
            const auto found = ToolDiscovery::resolvePath(tool, custom);
            QJsonObject entry;
            // A tool that is not found gets a status and nothing else, so readers of the report
            // must not expect a path or version there.
            if (!found) {
                entry.insert(QStringLiteral("status"), statusName(ToolStatus::Kind::Missing));
            } else {
                const InstalledTool record = blockingWait(ToolDiscovery::probeTool(*found, tool, toolsFolder, context.interruptToken()));
                entry.insert(QStringLiteral("status"), statusName(ToolStatus::Kind::Installed));
                entry.insert(QStringLiteral("path"), record.path);
                // An unknown version is written as JSON null, so the key is present for each tool
                // that was found.
                entry.insert(QStringLiteral("version"), record.version ? QJsonValue(*record.version) : QJsonValue());
                // Managed is tested first and so wins over a custom path that leads to a managed
                // tool. A custom path made of blanks does not count, and the tool is then reported
                // as a system one.
                entry.insert(QStringLiteral("origin"), record.isManaged ? QStringLiteral("managed")
                                                       : !custom.trimmed().isEmpty() ? QStringLiteral("custom")
                                                                                     : QStringLiteral("system"));
                if (tool == ExternalTool::FFmpeg)
                    entry.insert(QStringLiteral("supportsSubtitleBurnIn"), record.supportsSubtitleBurnIn);
            }
            // QJsonObject sorts its keys, so the printed order follows the raw names and not the
            // order of this loop.
            report.insert(rawValue(tool), entry);
        }
        context.printJson(report);
        return 0;
    }});

const RegisterCommand toolsInstall({{"tools", "install"}, "tools install yt-dlp|ffmpeg|quickjs", AppKind::Core,
    [](CommandContext &context) {
        const std::optional<ExternalTool> tool = toolNamed(context.arg(0));
        if (!tool) {
            context.printError(QStringLiteral("usage: tools install yt-dlp|ffmpeg|quickjs"));
            return 2;
        }
        ToolInstaller installer(AppDirectories::toolsFolder());
        // Holds the line printed before, because rounding makes neighbouring reports equal: 0.501
        // and 0.504 both become "0.50" and, with the same message, print once.
        QString last;
        // The callback captures locals by reference, so this frame has to stay alive until
        // blockingWait returns.
        const QString path = blockingWait(installer.installLatest(*tool, [&](std::optional<double> fraction, const QString &message) {
            // Both texts go into one arg() call, so a "%1" inside the message is not replaced by
            // mistake. Without a fraction the message stands alone.
            const QString line = fraction ? QStringLiteral("%1 %2").arg(QString::number(*fraction, 'f', 2), message) : message;
            if (line != last)
                context.print(line);
            last = line;
        }, context.interruptToken()));
        context.print(path);
        return 0;
    }});

} // namespace
} // namespace pelkoctl
