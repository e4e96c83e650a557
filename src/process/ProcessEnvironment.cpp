/*
 * Builds a child's environment in layers, each insert replacing what an earlier layer set: the
 * inherited variables, the completed PATH, the fixed Python encoding, a fallback LANG, and last
 * the caller's overrides. The shorter build() feeds the system environment into the longer one,
 * which works only on its arguments and the fixed folder list.
 */
#include "process/ProcessEnvironment.h"

#include <QStringList>

namespace pelko {

const QStringList &ProcessEnvironment::standardFolders()
{
    static const QStringList folders{QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
                                     QStringLiteral("/bin"), QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")};
    return folders;
}

QString ProcessEnvironment::completedPath(const QString &inherited)
{
    QStringList pieces;
    for (const QString &piece : inherited.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // A relative entry would make the child's lookup depend on its working folder.
        if (piece.startsWith(QLatin1Char('/')))
            pieces.append(piece);
    }
    for (const QString &folder : standardFolders()) {
        // Compared as exact text. "/opt/bin:bin:/usr/bin" becomes
        // "/opt/bin:/usr/bin:/usr/local/bin:/bin:/usr/sbin:/sbin".
        if (!pieces.contains(folder))
            pieces.append(folder);
    }
    return pieces.join(QLatin1Char(':'));
}

QProcessEnvironment ProcessEnvironment::build(const EnvironmentOverrides &overrides)
{
    return build(QProcessEnvironment::systemEnvironment(), overrides);
}

QProcessEnvironment ProcessEnvironment::build(const QProcessEnvironment &inherited, const EnvironmentOverrides &overrides)
{
    QProcessEnvironment environment = inherited;
    environment.insert(QStringLiteral("PATH"), completedPath(inherited.value(QStringLiteral("PATH"))));
    environment.insert(QStringLiteral("PYTHONIOENCODING"), QStringLiteral("utf-8"));
    // A LANG that is set but empty counts as present and stays.
    if (!environment.contains(QStringLiteral("LANG")))
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    // An overriding PATH is taken as given, without passing through completedPath().
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        environment.insert(it.key(), it.value());
    return environment;
}

} // namespace pelko
