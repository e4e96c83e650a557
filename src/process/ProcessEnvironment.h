#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>

namespace pelko {

using EnvironmentOverrides = QMap<QString, QString>;

// The environment of every child process: the program's own environment with PATH completed by
// the standard system folders (relative PATH entries dropped, the rest kept in order),
// PYTHONIOENCODING "utf-8", and LANG "C.UTF-8" when it is missing; then `overrides` win,
// PATH, PYTHONIOENCODING and LANG included.
class ProcessEnvironment {
public:
    // Searched after the inherited PATH entries, in this order.
    static const QStringList &standardFolders();

    static QProcessEnvironment build(const EnvironmentOverrides &overrides = {});
    static QProcessEnvironment build(const QProcessEnvironment &inherited,
                                     const EnvironmentOverrides &overrides);

    // PATH as build() completes it, from the inherited text ("" when missing).
    static QString completedPath(const QString &inherited);
};

} // namespace pelko
