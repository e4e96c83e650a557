#include "BlockerProfile.h"

#include "platform/AppDirectories.h"

#include <QFile>

namespace pelko::bench {
namespace {

QString enterFolders(const QString &folder)
{
    for (const char *name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        qputenv(name, (folder + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    return folder + QStringLiteral("/settings.json");
}

} // namespace

BlockerProfile::BlockerProfile(const QString &folder) : defaults(enterFolders(folder)), lists(AppDirectories::filterListsFolder()) {}

bool enterReturningBlockerProfile(const QString &folder)
{
    // The sources a list was fetched from are part of its record: a start names the same ones,
    // or it would fetch the lists again.
    QFile baseFile(folder + QStringLiteral("/lists-base.txt"));
    if (!baseFile.open(QIODevice::ReadOnly))
        return false;
    qputenv("PELKO_FILTER_LISTS_BASE", baseFile.readAll());
    qputenv("PELKO_RELEASE_API_HOST", "http://127.0.0.1:9/");
    return true;
}

} // namespace pelko::bench
