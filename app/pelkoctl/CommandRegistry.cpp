/*
 * Holds the tool's table of subcommands and the context through which a running one reads its
 * arguments and writes its output. RegisterCommand objects fill the single table, and find() picks
 * an entry by the leading words of the arguments. A command takes its options out of the context's
 * list, which leaves the positional arguments behind. Interruption travels from the signal handler
 * through a process-wide pipe to a notifier on the event loop, which cancels the source behind the
 * tokens given out.
 */
#include "CommandRegistry.h"

#include "common/RecordJson.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace pelkoctl {

CommandContext::CommandContext(QStringList args) : m_args(std::move(args)) {}

// Takes the first match only and removes it with its value: {"--request", "r.json", "a"} gives
// "r.json" and leaves {"a"}. A bare flag in last place has no value, stays in the list and gives
// nullopt, as an absent one does.
std::optional<QString> CommandContext::takeOption(const QString &name)
{
    const QString flag = QStringLiteral("--") + name;
    for (int i = 0; i < m_args.size(); ++i) {
        if (m_args[i] == QLatin1String("--"))
            break;
        if (m_args[i] == flag && i + 1 < m_args.size()) {
            QString value = m_args[i + 1];
            m_args.remove(i, 2);
            return value;
        }
        if (m_args[i].startsWith(flag + QLatin1Char('='))) {
            QString value = m_args[i].mid(flag.size() + 1);
            m_args.remove(i);
            return value;
        }
    }
    return std::nullopt;
}

bool CommandContext::takeFlag(const QString &name)
{
    const QString flag = QStringLiteral("--") + name;
    for (int i = 0; i < m_args.size(); ++i) {
        if (m_args[i] == QLatin1String("--"))
            break;
        if (m_args[i] == flag) {
            m_args.remove(i);
            return true;
        }
    }
    return false;
}

QByteArray CommandContext::readStandardInput() const
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

void CommandContext::print(const QString &line) const
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

void CommandContext::printError(const QString &line) const
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void CommandContext::printJson(const QJsonValue &value) const
{
    print(QString::fromUtf8(pelko::RecordJson::encode(value)));
}

namespace {
int interruptPipe[2] = {-1, -1};
void onInterrupt(int)
{
    // A signal handler may call only async-signal-safe functions; write() is one, so the
    // cancelling itself waits for the event loop.
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(interruptPipe[1], &byte, 1);
}
} // namespace

pelko::CancelToken CommandContext::interruptToken()
{
    if (!m_interrupt) {
        m_interrupt = std::make_shared<pelko::CancelSource>();
        if (::pipe(interruptPipe) == 0) {
            // The application owns the notifier, so that it and the source it names end with it.
            auto *notifier = new QSocketNotifier(interruptPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
            // Weak, so that the notifier does not keep the source alive once the context is gone.
            std::weak_ptr<pelko::CancelSource> weak = m_interrupt;
            QObject::connect(notifier, &QSocketNotifier::activated, notifier, [weak] {
                char byte;
                [[maybe_unused]] auto got = ::read(interruptPipe[0], &byte, 1);
                if (auto source = weak.lock())
                    source->cancel();
            });
            struct sigaction action = {};
            action.sa_handler = onInterrupt;
            sigemptyset(&action.sa_mask);
            // Installed only after the pipe is open, so that the handler has a descriptor to write
            // to.
            sigaction(SIGINT, &action, nullptr);
            sigaction(SIGTERM, &action, nullptr);
        }
    }
    return m_interrupt->token();
}

CommandRegistry &CommandRegistry::instance()
{
    // Built on first use, so that registration during static initialisation works in whatever
    // order the source files are initialised.
    static CommandRegistry registry;
    return registry;
}

void CommandRegistry::add(Command command) { m_commands.push_back(std::move(command)); }

const Command *CommandRegistry::find(const QStringList &args, int &consumed) const
{
    const Command *best = nullptr;
    consumed = 0;
    for (const Command &command : m_commands) {
        const int n = int(command.path.size());
        // Only a longer path replaces the best so far, so of two equal paths the first registered
        // wins.
        if (n <= consumed || n > args.size())
            continue;
        if (args.mid(0, n) == command.path) {
            best = &command;
            consumed = n;
        }
    }
    return best;
}

QStringList CommandRegistry::usages() const
{
    QStringList lines;
    for (const Command &command : m_commands)
        lines << command.usage;
    lines.sort();
    return lines;
}

} // namespace pelkoctl
