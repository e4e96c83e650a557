#pragma once

#include <QString>
#include <QStringList>

namespace pelko {

// What the command line asks of a launch. Files, web links and "pelko:" links become the
// requests the running instance carries out (a second launch hands them over); "--help" and
// "--version" are answered on the terminal without the interface; anything else is refused
// with a message, so that nothing on the line is dropped unseen.
struct LaunchArguments {
    enum class Action { Start, ShowUsage, ShowVersion, Refuse };
    Action action = Action::Start;
    // "pelko:" and "http(s):" links as given, files as absolute "file:" URLs.
    QStringList requests;
    // For Refuse: the sentence that says what was not understood.
    QString refusal;

    bool operator==(const LaunchArguments &) const = default;

    // `arguments` without the program's name; relative paths are taken from `workingFolder`.
    static LaunchArguments parse(const QStringList &arguments, const QString &workingFolder);
    // `arguments` less the options the toolkit's application object takes off the command line
    // (-platform xcb, -style Basic, -reverse, …), so that the rest is judged before there is a
    // display.
    static QStringList withoutToolkitOptions(const QStringList &arguments);
    // The text "--help" prints.
    static QString usage();
    // The line "--version" prints.
    static QString versionLine();
};

} // namespace pelko
