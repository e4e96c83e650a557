#pragma once

#include "async/CancelToken.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace pelkoctl {

// What a subcommand needs of the application object: most run on a plain event loop; some
// need images or fonts (Gui) or the web engine's profile (WebEngine).
enum class AppKind { Core, Gui, WebEngine };

class CommandContext {
public:
    explicit CommandContext(QStringList args);

    const QStringList &args() const { return m_args; }

    // Positional argument `index`, or empty.
    QString arg(int index) const { return m_args.value(index); }
    // Value of "--name VALUE" (removed from the positional list when taken).
    std::optional<QString> takeOption(const QString &name);
    bool takeFlag(const QString &name);

    QByteArray readStandardInput() const;
    void print(const QString &line) const;     // one line to standard output
    void printError(const QString &line) const; // one line to standard error
    void printJson(const QJsonValue &value) const;

    // A token cancelled on SIGINT or SIGTERM, for commands that run long work.
    pelko::CancelToken interruptToken();

private:
    QStringList m_args;
    std::shared_ptr<pelko::CancelSource> m_interrupt;
};

struct Command {
    QStringList path;    // {"srt", "parse"}
    QString usage;       // "srt parse < SRT"
    AppKind app = AppKind::Core;
    std::function<int(CommandContext &)> run;
};

class CommandRegistry {
public:
    static CommandRegistry &instance();
    void add(Command command);
    // The command whose path is the longest prefix of `args`; `consumed` is its length.
    const Command *find(const QStringList &args, int &consumed) const;
    QStringList usages() const;

private:
    std::vector<Command> m_commands;
};

struct RegisterCommand {
    explicit RegisterCommand(Command command) { CommandRegistry::instance().add(std::move(command)); }
};

} // namespace pelkoctl
